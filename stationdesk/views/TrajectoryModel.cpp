#include "stationdesk/views/TrajectoryModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/views/PaneDrawing.h"

using namespace pane_drawing;

namespace {

constexpr double kRad = M_PI / 180;
constexpr const char* kDegreeSign = "\xC2\xB0";

std::string Printf(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Degrees, minutes and seconds with the sign on the degrees, "%4d°%02d'%.5f\"" as wide as the
// whole-degree field; a value between -1 and 0 shows "-0".
std::string PositionDms(double degrees) {
  const double a = std::fabs(degrees);
  int whole = static_cast<int>(a);
  int minutes = static_cast<int>((a - whole) * 60);
  double seconds = ((a - whole) * 60 - minutes) * 60;
  std::string d = (degrees < 0 ? "-" : "") + std::to_string(whole);
  return Printf("%4s%s%02d%s%.5f%s", d.c_str(), kDegreeSign, minutes, "'", seconds, "\"");
}

std::string SignedOffset(char axis, double value) {
  return Printf("%c%c%.3f(m)", value < 0 ? '-' : '+', axis, std::fabs(value));
}

std::array<double, 3> EcefOf(double latitude, double longitude, double ellipsoidalHeight) {
  std::array<double, 3> xyz{};
  GeodeticToEcef(latitude * kRad, longitude * kRad, ellipsoidalHeight, xyz[0], xyz[1], xyz[2]);
  return xyz;
}

struct MarkColour {
  double r, g, b;
};
constexpr MarkColour kMarkColours[4] = {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 0}};

// Positions this far outside the drawing are not drawn: they would only leave cairo's range.
constexpr double kDrawSlack = 64;

bool Inside(double x, double y, double halfW, double halfH) {
  return std::fabs(x) <= halfW + kDrawSlack && std::fabs(y) <= halfH + kDrawSlack;
}

}  // namespace

TrajectorySizes TrajectorySizes::ForScale(double s) {
  return {Scaled(s, 30), Scaled(s, 18), Scaled(s, 20)};
}

DmsLabel FormatDms(int64_t value, int unitsPerDegree) {
  const char* sign = value < 0 ? "-" : "";
  const int64_t v = value < 0 ? -value : value;
  const auto deg = static_cast<long long>(v / std::max(1, unitsPerDegree));
  const int64_t rest = v % std::max(1, unitsPerDegree);
  switch (unitsPerDegree) {
    case 3600: {
      const auto minutes = static_cast<int>(rest / 60), seconds = static_cast<int>(rest % 60);
      return {Printf("%s%lld%s%02d%s%02d%s", sign, deg, kDegreeSign, minutes, "'", seconds, "\""),
              seconds % 5 == 0};
    }
    case 36000: {
      // In whole tenths of the grid value: no fraction can round up to ten tenths.
      const auto minutes = static_cast<int>(rest / 600);
      const auto seconds = static_cast<int>(rest % 600 / 10), tenths = static_cast<int>(rest % 10);
      return {Printf("%s%lld%s%02d%s%02d.%d%s", sign, deg, kDegreeSign, minutes, "'", seconds,
                     tenths, "\""),
              tenths % 5 == 0};
    }
    case 60: {
      const auto minutes = static_cast<int>(rest);
      return {Printf("%s%lld%s%02d%s", sign, deg, kDegreeSign, minutes, "'"), minutes % 5 == 0};
    }
    default:
      return {};
  }
}

bool TrajectoryModel::IsQualityVisible(int filter, int quality) {
  switch (quality) {
    case 1:
      return filter & 0x1;
    case 2:
      return filter & 0x2;
    case 4:
      return filter & 0x4;
    case 5:
      return filter & 0x8;
    default:
      return filter & 0x10;
  }
}

bool TrajectoryModel::AddPoint(const MapTrackData& p, uint32_t nowTick, int trackLimitHours) {
  ++total_;
  if (p.quality == 1) ++single_;
  if (p.quality == 5) ++floating_;
  if (p.quality == 4) ++fixed_;
  if (IsQualityVisible(qualityFilter_, p.quality)) {
    if (originSet_) {
      const auto elapsed = static_cast<int64_t>(static_cast<uint32_t>(nowTick - originTick_));
      if (elapsed >= int64_t{trackLimitHours} * kHourMs) {
        Clear();
        return false;
      }
      Widen(p);
    } else {
      minLat_ = maxLat_ = p.latitude;
      minLon_ = maxLon_ = p.longitude;
      SetOrigin(p, nowTick);
    }
  }
  Point point;
  point.data = p;
  point.data.east = point.data.north = point.data.up = 0;
  track_.push_back(point);
  return true;
}

void TrajectoryModel::Widen(const MapTrackData& p) {
  minLat_ = std::min(minLat_, p.latitude);
  maxLat_ = std::max(maxLat_, p.latitude);
  minLon_ = std::min(minLon_, p.longitude);
  maxLon_ = std::max(maxLon_, p.longitude);
}

void TrajectoryModel::SetOrigin(const MapTrackData& p, uint32_t nowTick) {
  TakeOrigin(p);
  originSet_ = true;
  originTick_ = nowTick;
}

void TrajectoryModel::Recentre() {
  if (track_.empty() || !originSet_) return;  // the next visible point takes the new choice
  TakeOrigin(track_.front().data);
}

void TrajectoryModel::TakeOrigin(const MapTrackData& p) {
  if (centreChoice_ == 0) {
    origin_ = p;
  } else if (centreChoice_ >= 1 && centreChoice_ <= 4) {
    const TrajectoryMark& mark = marks_[static_cast<size_t>(centreChoice_ - 1)].mark;
    origin_.latitude = mark.latitude;
    origin_.longitude = mark.longitude;
    origin_.height = mark.height != 0 ? mark.height - p.undulation : p.height;
    origin_.undulation = p.undulation;
  }
  originEcef_ = EcefOf(origin_.latitude, origin_.longitude, origin_.height + origin_.undulation);
  InvalidateOffsets();
}

// Offsets computed from an earlier origin would put points and marks in the wrong place.
void TrajectoryModel::InvalidateOffsets() {
  for (Point& p : track_) p.offsetsValid = false;
  for (CachedMark& m : marks_) m.valid = false;
}

void TrajectoryModel::Clear() {
  xScale_ = yScale_ = kStartScale;
  track_.clear();
  track_.shrink_to_fit();
  minLat_ = maxLat_ = minLon_ = maxLon_ = 0;
  originSet_ = false;
  single_ = fixed_ = floating_ = total_ = 0;
  for (CachedMark& m : marks_) m.valid = false;
}

void TrajectoryModel::SetMarks(const std::array<TrajectoryMark, 4>& marks, int centreChoice) {
  for (size_t i = 0; i < marks.size(); ++i) marks_[i] = CachedMark{marks[i], {}, false};
  centreChoice_ = centreChoice;
}

std::array<double, 3> TrajectoryModel::MarkOffsets(int index) const {
  return marks_[static_cast<size_t>(index)].enu;
}

void TrajectoryModel::SetUnit(int unitsPerDegree) {
  struct Unit {
    int units;
    double metres;
  };
  static constexpr Unit kUnits[] = {{36000, 0.1}, {3600, 10}, {60, 1000}};
  for (const Unit& u : kUnits)
    if (u.units == unitsPerDegree) {
      unitsPerDegree_ = u.units;
      metreStep_ = u.metres;
    }
}

void TrajectoryModel::ScaleBoth(int64_t numerator, int64_t denominator) {
  const int64_t x = xScale_ * numerator / denominator, y = yScale_ * numerator / denominator;
  if (x > 10 && y > 10 && x <= kMaxScale && y <= kMaxScale) xScale_ = x, yScale_ = y;
}

void TrajectoryModel::ZoomIn() {
  if (xScale_ * 10 < 99) return;
  ScaleBoth(10, 9);
}

void TrajectoryModel::ZoomOut() {
  if (xScale_ * 9 < 110) return;
  ScaleBoth(9, 10);
}

void TrajectoryModel::Wheel(int delta) {
  if (delta < 0)
    ScaleBoth(9, 10);
  else
    ScaleBoth(10, 9);
}

void TrajectoryModel::ToggleFilter(int bit) {
  qualityFilter_ ^= 1 << bit;
  UpdateExtents();
}

void TrajectoryModel::UpdateExtents() {
  bool any = false;
  minLat_ = maxLat_ = minLon_ = maxLon_ = 0;
  for (const Point& p : track_) {
    if (!IsQualityVisible(qualityFilter_, p.data.quality)) continue;
    if (!any) {
      minLat_ = maxLat_ = p.data.latitude;
      minLon_ = maxLon_ = p.data.longitude;
      any = true;
    }
    Widen(p.data);
  }
}

void TrajectoryModel::ToggleDrag() {
  dragMode_ = !dragMode_;
  dragLat_ = dragMode_ ? CentreLatitude() : 0;
  dragLon_ = dragMode_ ? CentreLongitude() : 0;
}

void TrajectoryModel::ToggleMetreMode() {
  enuMode_ = !enuMode_;
  if (xScale_ == kStartScale || yScale_ == kStartScale) return;
  const double factor = unitsPerDegree_ == 36000 ? 30 : unitsPerDegree_ == 3600 ? 3 : 1.8;
  if (!enuMode_) {
    xScale_ = std::min<int64_t>(kMaxScale, static_cast<int64_t>(xScale_ * factor));
    yScale_ = std::min<int64_t>(kMaxScale, static_cast<int64_t>(yScale_ * factor));
    return;
  }
  const auto x = static_cast<int64_t>(xScale_ / factor), y = static_cast<int64_t>(yScale_ / factor);
  if (x > 10 && y > 10) xScale_ = x, yScale_ = y;
}

void TrajectoryModel::Drag(int startX, int startY, int x, int y) {
  const double lon = dragLon_ != 0 ? dragLon_ : CentreLongitude();
  const double lat = dragLat_ != 0 ? dragLat_ : CentreLatitude();
  dragLon_ = lon - static_cast<double>(x - startX) / static_cast<double>(xScale_) / unitsPerDegree_;
  dragLat_ = lat + static_cast<double>(y - startY) / static_cast<double>(yScale_) / unitsPerDegree_;
}

std::array<double, 3> TrajectoryModel::EnuOf(double latitude, double longitude,
                                             double ellipsoidalHeight) const {
  std::array<double, 3> xyz = EcefOf(latitude, longitude, ellipsoidalHeight);
  const double diff[3] = {xyz[0] - originEcef_[0], xyz[1] - originEcef_[1],
                          xyz[2] - originEcef_[2]};
  std::array<double, 3> enu{};
  EcefToEnu(latitude * kRad, longitude * kRad, diff, enu.data());
  return enu;
}

bool TrajectoryModel::Offsets(Point& point) {
  if (!originSet_) return false;
  if (!point.offsetsValid) {
    MapTrackData& d = point.data;
    std::array<double, 3> enu = EnuOf(d.latitude, d.longitude, d.height + d.undulation);
    d.east = enu[0], d.north = enu[1], d.up = enu[2];
    point.offsetsValid = true;
  }
  return true;
}

bool TrajectoryModel::MarkOffsets(CachedMark& m) {
  if (!originSet_) return false;
  if (!m.valid) {
    const double h = m.mark.height != 0 ? m.mark.height : origin_.height + origin_.undulation;
    m.enu = EnuOf(m.mark.latitude, m.mark.longitude, h);
    m.valid = true;
  }
  return true;
}

void TrajectoryModel::DrawDegreeGrid(cairo_t* cr, double halfW, double halfH, double cLat,
                                     double cLon, const TrajectorySizes& sizes) {
  const double upd = unitsPerDegree_;
  struct Line {
    double at;
    bool vertical;
    DmsLabel label;
  };
  std::vector<Line> lines;
  const auto lonUnit = static_cast<int64_t>(cLon * upd);
  const int64_t lonCount = static_cast<int64_t>(halfW / static_cast<double>(xScale_)) + 1;
  for (int64_t u = lonUnit - lonCount; u <= lonUnit + lonCount; ++u)
    lines.push_back({(static_cast<double>(u) - cLon * upd) * static_cast<double>(xScale_), true,
                     FormatDms(u, unitsPerDegree_)});
  const auto latUnit = static_cast<int64_t>(cLat * upd);
  const int64_t latCount = static_cast<int64_t>(halfH / static_cast<double>(yScale_)) + 1;
  for (int64_t u = latUnit - latCount; u <= latUnit + latCount; ++u)
    lines.push_back({-(static_cast<double>(u) - cLat * upd) * static_cast<double>(yScale_), false,
                     FormatDms(u, unitsPerDegree_)});
  // Minor lines in one stroke, major ones in another: one dash pass each.
  const double dash[] = {5, 2};
  cairo_set_line_width(cr, 0.5);
  cairo_set_dash(cr, dash, 2, 0);
  for (bool major : {false, true}) {
    cairo_new_path(cr);
    for (const Line& line : lines) {
      if (line.label.major != major) continue;
      if (line.vertical) {
        cairo_move_to(cr, line.at, -halfH);
        cairo_line_to(cr, line.at, halfH);
      } else {
        cairo_move_to(cr, -halfW, line.at);
        cairo_line_to(cr, halfW, line.at);
      }
    }
    if (major)
      cairo_set_source_rgba(cr, 1, 1, 0, 1);
    else
      cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 1);
    cairo_stroke(cr);
  }
  cairo_set_dash(cr, nullptr, 0, 0);
  SelectPaneFont(cr, sizes.gridFont);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  for (const Line& line : lines) {
    if (!line.label.major) continue;
    TextBox box = MeasureText(cr, line.label.text);
    if (line.vertical)
      ShowTextAt(cr, line.at - box.width / 2, halfH - 20 - (box.height / 2 + box.yBearing),
                 line.label.text);
    else
      ShowTextAt(cr, -halfW + 20, line.at, line.label.text);
  }
}

void TrajectoryModel::DrawPoints(cairo_t* cr, const ColourTable& colours, double cLat, double cLon,
                                 double mx, double my) {
  double halfW = 0, halfH = 0;
  {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    halfW = std::max(std::fabs(x1), std::fabs(x2));
    halfH = std::max(std::fabs(y1), std::fabs(y2));
  }
  auto where = [&](Point& p, double& x, double& y) {
    if (enuMode_) {
      if (!Offsets(p)) return false;
      x = p.data.east * mx, y = -p.data.north * my;
    } else {
      x = (p.data.longitude - cLon) * mx, y = -(p.data.latitude - cLat) * my;
    }
    return true;
  };
  static constexpr size_t kColourOf[] = {14, 10, 11, 14, 12, 13, 14, 14, 14, 14};
  // One path per colour, and a dot that would cover the previous one of its colour is left
  // out: an 8-hour track draws in a few fills.
  std::array<std::vector<std::pair<double, double>>, kColourCount> dots;
  for (size_t i = 0; i + 1 < track_.size(); ++i) {
    Point& p = track_[i];
    if (!IsQualityVisible(qualityFilter_, p.data.quality)) continue;
    double x, y;
    if (!where(p, x, y) || !Inside(x, y, halfW, halfH)) continue;
    const int q = p.data.quality;
    auto& list = dots[q >= 0 && q <= 9 ? kColourOf[q] : 14];
    if (!list.empty() && std::fabs(list.back().first - x) < 0.5 &&
        std::fabs(list.back().second - y) < 0.5)
      continue;
    list.emplace_back(x, y);
  }
  for (size_t colour = 0; colour < dots.size(); ++colour) {
    if (dots[colour].empty()) continue;
    cairo_new_path(cr);
    for (auto [x, y] : dots[colour]) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, 2, 0, 2 * M_PI);
    }
    SetColour(cr, colours[colour]);
    cairo_fill(cr);
  }
  if (track_.empty()) return;
  double x = 0, y = 0;
  if (!where(track_.back(), x, y) || !Inside(x, y, halfW, halfH)) return;
  cairo_set_line_width(cr, 0.5);
  cairo_set_source_rgba(cr, 0, 1, 0, 1);
  FillDisc(cr, x, y, 8);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  cairo_move_to(cr, x - 8, y);
  cairo_line_to(cr, x + 8, y);
  cairo_move_to(cr, x, y - 8);
  cairo_line_to(cr, x, y + 8);
  cairo_stroke(cr);
}

namespace {

// A text on a dark backing, so that the marker or the track under it never hides a figure.
void ShowBackedText(cairo_t* cr, double x, double y, const std::string& text) {
  const TextBox box = MeasureText(cr, text);
  cairo_save(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
  cairo_rectangle(cr, x + box.xBearing - 1, y + box.yBearing - 1, box.width + 2, box.height + 2);
  cairo_fill(cr);
  cairo_restore(cr);
  ShowTextAt(cr, x, y, text);
}

// The height of a line of the selected font, as a text extent gives it: the ink of "34°26'"
// is lower than the line, and lines spaced by it touch.
double LineHeight(cairo_t* cr) {
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  return extents.height;
}

// The font size at which the widest of the texts fits the pane's width.
double FittingFontSize(cairo_t* cr, double size, double width,
                       std::initializer_list<const std::string*> texts) {
  constexpr double kSmallest = 6;
  SelectPaneFont(cr, size);
  double widest = 0;
  for (const std::string* text : texts) {
    if (text->empty()) continue;
    const TextBox box = MeasureText(cr, *text);
    widest = std::max(widest, box.xBearing + box.width);
  }
  if (widest <= width) return size;
  return std::max(kSmallest, std::floor(size * width / widest));
}

}  // namespace

// The position's three lines on the right, the statistics and the scale on the left; on a
// pane too narrow for both side by side the left ones go below the position, and on a pane too
// narrow for the widest of them all of them are drawn smaller.
void TrajectoryModel::DrawTexts(cairo_t* cr, double halfW, double halfH,
                                const TrajectorySizes& sizes) {
  constexpr double kGap = 8;
  const double top = -halfH + sizes.textTop;
  std::string left[2];
  if (showStatistics_ && total_ != 0) {
    const double t = static_cast<double>(total_);
    left[0] = Printf(" SIN:%.1f%% FIX:%.1f%% FLT:%.1f%%", single_ * 100 / t, fixed_ * 100 / t,
                     floating_ * 100 / t);
  }
  left[1] = ScaleText();
  std::array<std::string, 3> lines;
  if (!track_.empty()) lines = PositionLines();
  SelectPaneFont(cr, FittingFontSize(cr, sizes.textFont, 2 * halfW - 2,
                                     {&left[0], &left[1], &lines[0], &lines[1], &lines[2]}));
  double leftEnd = -halfW;
  for (const std::string& text : left)
    if (!text.empty()) {
      const TextBox box = MeasureText(cr, text);
      leftEnd = std::max(leftEnd, -halfW + box.xBearing + box.width);
    }
  double leftTop = top;
  const double lineHeight = LineHeight(cr);
  if (!track_.empty()) {
    const TextBox first = MeasureText(cr, lines[0]);
    const double x = halfW - first.width - first.xBearing;
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    for (int k = 0; k < 3; ++k) ShowBackedText(cr, x, top + (k + 1) * lineHeight, lines[k]);
    if (leftEnd + kGap > x) leftTop = top + 3 * lineHeight + kGap;
  }
  cairo_set_source_rgba(cr, 1, 1, 0, 1);
  for (int k = 0; k < 2; ++k)
    if (!left[k].empty()) ShowBackedText(cr, -halfW, leftTop + (k + 1) * lineHeight, left[k]);
}

std::array<std::string, 3> TrajectoryModel::PositionLines() const {
  const MapTrackData& last = track_.back().data;
  if (enuMode_ && originSet_)
    return {PositionDms(origin_.latitude) + SignedOffset('E', last.east),
            PositionDms(origin_.longitude) + SignedOffset('N', last.north),
            Printf(" %.3f(m)", origin_.height) + SignedOffset('U', last.up)};
  return {PositionDms(last.latitude), PositionDms(last.longitude), Printf(" %.3f(m)", last.height)};
}

std::string TrajectoryModel::ScaleText() const {
  if (enuMode_) return Printf(" Scale: x(%.1fm) y(%.1fm)", metreStep_, metreStep_);
  const double phi = origin_.latitude * kRad, h = origin_.height + origin_.undulation;
  const double delta = (1.0 / unitsPerDegree_) * kRad;
  const double w = 1 - kWgs84E2 * std::sin(phi) * std::sin(phi);
  const double x = std::fabs((kWgs84A / std::sqrt(w) + h) * std::cos(phi) * delta);
  const double y = std::fabs((6335439.3272928195 / std::pow(w, 1.5) + h) * delta);
  return Printf(" Scale: about x(%.1fm) y(%.1fm)", x, y);
}

void TrajectoryModel::DrawMarks(cairo_t* cr, double cLat, double cLon, double mx, double my) {
  cairo_set_line_width(cr, 1);
  for (size_t i = 0; i < marks_.size(); ++i) {
    CachedMark& m = marks_[i];
    if (!m.mark.enabled) continue;
    double x, y;
    if (enuMode_) {
      if (!MarkOffsets(m)) continue;
      x = m.enu[0] * mx, y = -m.enu[1] * my;
    } else {
      x = (m.mark.longitude - cLon) * mx, y = -(m.mark.latitude - cLat) * my;
    }
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
      continue;
    cairo_set_source_rgba(cr, kMarkColours[i].r, kMarkColours[i].g, kMarkColours[i].b, 1);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y - 32);
    cairo_stroke(cr);
    cairo_move_to(cr, x, y - 28);
    cairo_line_to(cr, x + 12, y - 20);
    cairo_line_to(cr, x, y - 12);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void TrajectoryModel::Draw(cairo_t* cr, int width, int height, const ColourTable& colours,
                           const TrajectorySizes& sizes) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  const double halfW = width / 2.0, halfH = height / 2.0;
  cairo_save(cr);
  cairo_translate(cr, halfW, halfH);
  const double cLat = CentreLatitude(), cLon = CentreLongitude();
  const double upd = unitsPerDegree_;
  if (!enuMode_) {
    const double vLat = dragMode_ ? dragLat_ : cLat, vLon = dragMode_ ? dragLon_ : cLon;
    if (!dragMode_) {
      const double spanLon = upd * std::max(cLon - minLon_, maxLon_ - cLon);
      const double spanLat = upd * std::max(cLat - minLat_, maxLat_ - cLat);
      if (halfW <= static_cast<double>(xScale_) * spanLon ||
          halfH <= static_cast<double>(yScale_) * spanLat) {
        const int64_t x = xScale_ * 9 / 10, y = yScale_ * 9 / 10;
        if (x > 10 && y > 10) xScale_ = x, yScale_ = y;
      }
    }
    DrawDegreeGrid(cr, halfW, halfH, vLat, vLon, sizes);
    const double mx = upd * static_cast<double>(xScale_), my = upd * static_cast<double>(yScale_);
    DrawPoints(cr, colours, vLat, vLon, mx, my);
    DrawMarks(cr, vLat, vLon, mx, my);
  } else {
    cairo_save(cr);
    if (dragMode_)
      cairo_translate(cr, -(dragLon_ - cLon) * static_cast<double>(xScale_) * upd,
                      (dragLat_ - cLat) * static_cast<double>(yScale_) * upd);
    const double base = std::min(halfW / 500, halfH / 500) / metreStep_;
    const double mx = base * static_cast<double>(xScale_), my = base * static_cast<double>(yScale_);
    const auto n = static_cast<int64_t>(std::sqrt(500000.0) / static_cast<double>(xScale_) + 1);
    const double spacing = metreStep_ * mx;
    cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 1);
    cairo_set_line_width(cr, 0.5);
    if (n <= 4) {
      const double dash[] = {0.09 * spacing, 0.01 * spacing};
      cairo_set_dash(cr, dash, 2, 0);
    }
    cairo_new_path(cr);
    for (int64_t k = 1; k <= n + 1; ++k) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, spacing * static_cast<double>(k), 0, 2 * M_PI);
    }
    const double far = 4 * (halfW + halfH);
    const double ends[4][2] = {{far, 0}, {-far, 0}, {0, far}, {0, -far}};
    for (const auto& e : ends) {
      cairo_move_to(cr, 0, 0);
      cairo_line_to(cr, e[0], e[1]);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    DrawPoints(cr, colours, cLat, cLon, mx, my);
    DrawMarks(cr, cLat, cLon, mx, my);
    cairo_restore(cr);
  }
  DrawTexts(cr, halfW, halfH, sizes);
  cairo_restore(cr);
}
