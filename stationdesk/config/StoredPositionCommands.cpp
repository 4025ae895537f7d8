#include "stationdesk/config/StoredPositionCommands.h"

#include <optional>

#include "platform/TextFormat.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

constexpr const char* kControlCharacter =
    "The input must not hold line breaks or control characters.";

}  // namespace

RowPlacement PlaceFixedPositionRow(const std::vector<int>& ids, int n) {
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == n) return {true, 0};
  for (size_t i = 0; i < ids.size(); ++i)
    if (n < ids[i]) return {false, i};
  return {false, ids.size()};
}

std::string PosaveText(const PosaveRecord& record) {
  double time = record.averagingTime, h = record.horizontalLimit, v = record.verticalLimit;
  std::string text = h == 0 && v == 0 ? platform::Format("%.4f", time)
                                      : platform::Format("%.4f %.4f %.4f", time, h, v);
  if (record.rtk) text += " RTK";
  return text;
}

std::string DeleteFixedPositionCommand(const std::string& markId) {
  return platform::Format("delfixpos %s\r\n", markId.c_str());
}

RangeCommand BuildRangeCommand(bool posaveOn, int range, const std::string& timeout,
                               bool timeoutTouched) {
  if (!posaveOn)
    return {{}, platform::Format("posave off\r\nfixposrange %d 0\r\nsaveconfig\r\n", range)};
  std::string_view t = TrimBlanks(timeout);
  if (HasControlCharacter(t)) return {kControlCharacter, {}};
  if (t.empty() || (timeoutTouched && LeadingDouble(t) < 0.0001))
    return {"MaxTimeOut by hour must be inputed. Try input 0.01", {}};
  if (timeoutTouched && !IsPosaveArgument(t)) return {kPosaveRefusal, {}};
  return {{},
          platform::Format("posave on %s\r\nfixposrange %d 0\r\nsaveconfig\r\n",
                           std::string(t).c_str(), range)};
}

RangeCommand BuildAddPositionCommand(AngleForm type, const std::string& latitude,
                                     const std::string& longitude, const std::string& height) {
  std::string lat(TrimBlanks(latitude)), lng(TrimBlanks(longitude)), h(TrimBlanks(height));
  if (lat.empty() || lng.empty() || h.empty()) return {"Please input the value", {}};
  if (HasControlCharacter(lat) || HasControlCharacter(lng) || HasControlCharacter(h))
    return {kControlCharacter, {}};
  std::optional<double> latDegrees = AngleDegrees(type, lat, kLatitudeField);
  if (!latDegrees) return {AngleRefusal(type, kLatitudeField), {}};
  std::optional<double> lngDegrees = AngleDegrees(type, lng, kLongitudeField);
  if (!lngDegrees) return {AngleRefusal(type, kLongitudeField), {}};
  if (!FieldNumber(h, kHeightField)) return {NumberRefusal(kHeightField), {}};
  if (type == AngleForm::Degrees)
    return {{},
            platform::Format("addfixpos %s %s %s\r\nlistfixpos\r\n", lat.c_str(), lng.c_str(),
                             h.c_str())};
  return {{},
          platform::Format("addfixpos %.12f %.12f %s\r\nlistfixpos\r\n", *latDegrees, *lngDegrees,
                           h.c_str())};
}
