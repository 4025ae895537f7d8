#include "stationdesk/config/PositionHistory.h"

#include <algorithm>
#include <functional>

#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

constexpr const char* kSection = "Position History";

std::string KeyOf(size_t slot) {
  return platform::Format("T%d", static_cast<int>(slot));
}

std::string_view PositionPart(std::string_view entry) {
  return entry.size() > PositionHistory::kStampChars ? entry.substr(PositionHistory::kStampChars)
                                                     : std::string_view{};
}

bool SameWithoutCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// A key's text as the load reads it: a shorter read could cut a text that is no whole UTF-8
// character to nothing.
std::string PositionHistory::StoredEntry(size_t slot, const std::string& settingsPath) {
  return platform::GetPrivateProfileString(kSection, KeyOf(slot), "", kSlotChars + 1, settingsPath);
}

void PositionHistory::Load(const std::string& settingsPath) {
  for (size_t slot = 0; slot < kSlots; ++slot) {
    slots_[slot] = StoredEntry(slot, settingsPath);
    // An entry edited in the file, or kept before positions were checked, is no position to
    // offer: it is dropped, and the next save empties its key.
    std::optional<WizardPosition> position = PositionOf(slots_[slot]);
    if (!position || !PositionEntryRefusal(*position).empty()) slots_[slot].clear();
  }
  Sort();
}

bool PositionHistory::Save(const std::string& settingsPath) const {
  bool written = true;
  for (size_t slot = 0; slot < kSlots; ++slot) {
    // The load sorts the entries to the front, so a key behind a gap in the file is emptied:
    // else its entry would come back a second time.
    const bool stale = slots_[slot].empty() && !StoredEntry(slot, settingsPath).empty();
    if (slots_[slot].empty() && !stale) continue;
    written =
        platform::WritePrivateProfileString(kSection, KeyOf(slot), slots_[slot], settingsPath) &&
        written;
  }
  return written;
}

std::vector<std::string> PositionHistory::Entries() const {
  std::vector<std::string> entries;
  for (const std::string& slot : slots_)
    if (!slot.empty()) entries.push_back(slot);
  return entries;
}

std::string PositionHistory::EntryText(const Stamp& s, const WizardPosition& p) {
  return platform::Format("%02d/%02d/%02d %02d:%02d:%02d %s %s %s", s.year, s.month, s.day, s.hour,
                          s.minute, s.second, p.latitude.c_str(), p.longitude.c_str(),
                          p.height.c_str());
}

bool PositionHistory::Put(const Stamp& stamp, const WizardPosition& position) {
  std::string entry = EntryText(stamp, position);
  if (entry.size() > kSlotChars) return false;
  std::string_view part = PositionPart(entry);
  auto slot = std::find_if(slots_.begin(), slots_.end(), [&](const std::string& s) {
    return !s.empty() && SameWithoutCase(PositionPart(s), part);
  });
  if (slot == slots_.end()) slot = std::find(slots_.begin(), slots_.end(), std::string());
  if (slot == slots_.end()) slot = slots_.end() - 1;
  *slot = entry;
  Sort();
  return true;
}

std::optional<WizardPosition> PositionHistory::PositionOf(std::string_view entry) {
  std::string_view part = PositionPart(entry);
  if (part.empty()) return std::nullopt;
  WizardPosition position;
  std::string* fields[] = {&position.latitude, &position.longitude, &position.height};
  size_t at = 0;
  for (std::string* field : fields) {
    at = part.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    size_t end = std::min(part.find_first_of(" \t", at), part.size());
    *field = part.substr(at, end - at);
    at = end;
  }
  return position;
}

void PositionHistory::Sort() {
  std::sort(slots_.begin(), slots_.end(), std::greater<std::string>());
}

std::string PositionEntryRefusal(const WizardPosition& p) {
  if (p.latitude.empty() || p.longitude.empty() || p.height.empty()) return "Invalid input.";
  if (HasControlCharacter(p.latitude) || HasControlCharacter(p.longitude) ||
      HasControlCharacter(p.height))
    return "The input must not hold line breaks or control characters.";
  // Each goes into "fix position" as typed: one number in its range, so nothing else can.
  for (auto [text, field] : {std::pair{&p.latitude, &kLatitudeDegreesField},
                             {&p.longitude, &kLongitudeDegreesField},
                             {&p.height, &kEllipsoidalHeightField}})
    if (!FieldNumber(*text, *field)) return NumberRefusal(*field);
  return {};
}
