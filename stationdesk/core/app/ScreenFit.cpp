#include "stationdesk/core/app/ScreenFit.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

// The docking manager's directions, as its layout text numbers them.
constexpr int kDockTop = 1;
constexpr int kDockRight = 2;
constexpr int kDockBottom = 3;
constexpr int kDockLeft = 4;

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += separator;
    text += parts[i];
  }
  return text;
}

bool ParseInt(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "dock_size(D,L,R)=N": the dock's direction and size.
struct DockEntry {
  size_t part;
  int direction;
  int size;
  std::string key;
};

bool ParseDockEntry(const std::string& part, size_t index, DockEntry& entry) {
  constexpr std::string_view kPrefix = "dock_size(";
  const size_t equals = part.find('=');
  if (!part.starts_with(kPrefix) || equals == std::string::npos) return false;
  const size_t comma = part.find(',', kPrefix.size());
  if (comma == std::string::npos || comma > equals) return false;
  int direction = 0;
  int size = 0;
  if (!ParseInt(std::string_view(part).substr(kPrefix.size(), comma - kPrefix.size()), direction) ||
      !ParseInt(std::string_view(part).substr(equals + 1), size))
    return false;
  entry = {index, direction, size, part.substr(0, equals + 1)};
  return true;
}

bool Across(int direction) {
  return direction == kDockLeft || direction == kDockRight;
}

// The docks of one axis (left and right, or top and bottom) together leave the middle at least
// `keep` of `length` pixels.
void ShrinkAlong(std::vector<DockEntry>& docks, bool across, int length, int keep) {
  int total = 0;
  for (const DockEntry& dock : docks)
    if (Across(dock.direction) == across) total += std::max(0, dock.size);
  const int room = std::max(0, length - keep);
  if (total <= room || total == 0) return;
  for (DockEntry& dock : docks)
    if (Across(dock.direction) == across)
      dock.size = static_cast<int>(static_cast<long long>(std::max(0, dock.size)) * room / total);
}

// A docked pane's place and least size, from its entry's fields.
struct DockedPane {
  int direction = 0;
  int layer = 0;
  int row = 0;
  int minWidth = 0;
  int minHeight = 0;
};

constexpr int kPaneFloating = 1 << 0;
constexpr int kPaneHidden = 1 << 1;
// A pane's border, gripper and the sash beside it.
constexpr int kPaneMargin = 20;

bool ParseDockedPane(const std::string& entry, DockedPane& pane) {
  int state = 0;
  bool hasState = false;
  for (const std::string& field : Split(entry, ';')) {
    const size_t equals = field.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view key = std::string_view(field).substr(0, equals);
    const std::string_view value = std::string_view(field).substr(equals + 1);
    if (key == "state") hasState = ParseInt(value, state);
    if (key == "dir") ParseInt(value, pane.direction);
    if (key == "layer") ParseInt(value, pane.layer);
    if (key == "row") ParseInt(value, pane.row);
    if (key == "minw") ParseInt(value, pane.minWidth);
    if (key == "minh") ParseInt(value, pane.minHeight);
  }
  return hasState && (state & (kPaneFloating | kPaneHidden)) == 0 && pane.direction >= kDockTop &&
         pane.direction <= kDockLeft;
}

// What the middle must keep across one axis: the panes side by side in one row of a dock of the
// other axis that lies between this axis's outer docks.
int MiddleNeed(const std::vector<DockedPane>& panes, bool across, int keep) {
  int outerLayer = -1;
  for (const DockedPane& pane : panes)
    if (Across(pane.direction) == across) outerLayer = std::max(outerLayer, pane.layer);
  int need = keep;
  for (const DockedPane& a : panes) {
    if (Across(a.direction) == across || a.layer >= outerLayer) continue;
    int row = 0;
    for (const DockedPane& b : panes)
      if (b.direction == a.direction && b.layer == a.layer && b.row == a.row)
        row += std::max(0, across ? b.minWidth : b.minHeight) + kPaneMargin;
    need = std::max(need, row);
  }
  return need;
}

// One pane's entry: "name=...;...;floatx=X;floaty=Y;floatw=W;floath=H;...".
std::string FittedPaneEntry(const std::string& entry, const ScreenRect& workArea) {
  std::vector<std::string> fields = Split(entry, ';');
  constexpr std::string_view kKeys[] = {"floatx=", "floaty=", "floatw=", "floath="};
  int values[4] = {-1, -1, -1, -1};
  size_t where[4] = {};
  int found = 0;
  for (size_t i = 0; i < fields.size(); ++i)
    for (int k = 0; k < 4; ++k)
      if (fields[i].starts_with(kKeys[k]) &&
          ParseInt(std::string_view(fields[i]).substr(kKeys[k].size()), values[k])) {
        where[k] = i;
        ++found;
      }
  // A pane that never floated keeps -1 in all four.
  if (found != 4 || values[2] <= 0 || values[3] <= 0) return entry;
  const ScreenRect fitted = KeptInside({values[0], values[1], values[2], values[3]}, workArea);
  const int fittedValues[4] = {fitted.x, fitted.y, fitted.width, fitted.height};
  for (int k = 0; k < 4; ++k)
    fields[where[k]] = std::string(kKeys[k]) + std::to_string(fittedValues[k]);
  return Join(fields, ';');
}

}  // namespace

ScreenRect KeptInside(ScreenRect rect, const ScreenRect& area) {
  rect.width = std::min(rect.width, area.width);
  rect.height = std::min(rect.height, area.height);
  rect.x = std::clamp(rect.x, area.x, area.x + area.width - rect.width);
  rect.y = std::clamp(rect.y, area.y, area.y + area.height - rect.height);
  return rect;
}

std::optional<ScreenRect> BesideOf(const ScreenRect& other, int width, int height, int top,
                                   const ScreenRect& area) {
  const int right = other.x + other.width;
  const int left = other.x - width;
  const int y = std::max(other.y, top);
  if (right + width <= area.x + area.width) return KeptInside({right, y, width, height}, area);
  if (left >= area.x) return KeptInside({left, y, width, height}, area);
  return std::nullopt;
}

ScreenRect CentredIn(int width, int height, const ScreenRect& area) {
  width = std::min(width, area.width);
  height = std::min(height, area.height);
  return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

std::string FittedLayout(std::string_view layout, int clientWidth, int clientHeight, int keepMiddle,
                         const ScreenRect& workArea) {
  std::vector<std::string> parts = Split(layout, '|');
  std::vector<DockEntry> docks;
  std::vector<DockedPane> panes;
  for (size_t i = 0; i < parts.size(); ++i) {
    DockEntry dock;
    DockedPane pane;
    if (ParseDockEntry(parts[i], i, dock)) {
      if (dock.direction >= kDockTop && dock.direction <= kDockLeft) docks.push_back(dock);
    } else if (parts[i].starts_with("name=")) {
      if (ParseDockedPane(parts[i], pane)) panes.push_back(pane);
      parts[i] = FittedPaneEntry(parts[i], workArea);
    }
  }
  ShrinkAlong(docks, true, clientWidth, MiddleNeed(panes, true, keepMiddle));
  ShrinkAlong(docks, false, clientHeight, MiddleNeed(panes, false, keepMiddle));
  for (const DockEntry& dock : docks) parts[dock.part] = dock.key + std::to_string(dock.size);
  return Join(parts, '|');
}
