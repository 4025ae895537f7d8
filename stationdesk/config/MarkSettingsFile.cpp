#include "stationdesk/config/MarkSettingsFile.h"

#include <cmath>
#include <optional>
#include <tuple>

#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

constexpr std::size_t kBuffer = 260;
constexpr const char* kCentreSection = "CENTERPOINT";

std::string Section(std::size_t index) {
  return platform::Format("MARKS%zu", index + 1);
}

// A typed or stored coordinate counts only as one number within its range: the trajectory's
// grid and offsets are whole numbers of its units, and "abc" is no 0.
std::optional<double> Coordinate(const std::string& text, double limit) {
  const std::optional<double> value = PlainNumber(text);
  if (!value || std::fabs(*value) > limit) return std::nullopt;
  return value;
}
constexpr double kLatitudeLimit = 90, kLongitudeLimit = 180;

}  // namespace

std::string UnreadableMarksText(const std::vector<std::string>& unreadable) {
  std::string text =
      "These stored mark values are no number in their range, so their marks are not drawn:";
  for (const std::string& entry : unreadable) text += "\n" + entry;
  return text;
}

MarkSettingsFile::MarkSettingsFile(std::string settingsFilePath)
    : path_(std::move(settingsFilePath)) {}

MarkForm MarkSettingsFile::Load() {
  MarkForm form;
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const std::string section = Section(i);
    MarkForm::Row& row = form.rows[i];
    TrajectoryMark& mark = marks_[i];
    mark.enabled = false;
    row.latitude = platform::GetPrivateProfileString(section, "LAT", "", kBuffer, path_);
    row.longitude = platform::GetPrivateProfileString(section, "LNG", "", kBuffer, path_);
    row.height = platform::GetPrivateProfileString(section, "HEIGHT", "", kBuffer, path_);
    const std::optional<double> latitude = Coordinate(row.latitude, kLatitudeLimit);
    const std::optional<double> longitude = Coordinate(row.longitude, kLongitudeLimit);
    const std::optional<double> height = PlainNumber(row.height);
    if (latitude) mark.latitude = *latitude;
    if (longitude) mark.longitude = *longitude;
    mark.height = height.value_or(0);  // none given: 0
    // A stored text that is no value is named, and its mark not drawn at a place it never said.
    bool readable = true;
    for (const auto& [key, text, read] : {std::tuple{"LAT", &row.latitude, latitude.has_value()},
                                          std::tuple{"LNG", &row.longitude, longitude.has_value()},
                                          std::tuple{"HEIGHT", &row.height, height.has_value()}}) {
      if (read || TrimBlanks(*text).empty()) continue;
      form.unreadable.push_back(section + " " + key + "=" + *text);
      readable = false;
    }
    row.enabled =
        platform::GetPrivateProfileString(section, "ENABLE", "FALSE", kBuffer, path_) == "TRUE";
    mark.enabled = row.enabled && readable;
  }
  const std::string type =
      platform::GetPrivateProfileString(kCentreSection, "TYPE", "0", kBuffer, path_);
  if (std::optional<int64_t> choice = platform::ParseInteger(type, 0, 4);
      choice && type.size() == 1) {
    form.centre = static_cast<int>(*choice);
    centreType_ = form.centre;
  }
  return form;
}

MarkSaveResult MarkSettingsFile::Save(const MarkForm& form) {
  MarkSaveResult result;
  const int before = centreType_;
  auto write = [&](const std::string& section, const char* key, const std::string& value) {
    result.written =
        platform::WritePrivateProfileString(section, key, value, path_) && result.written;
  };
  if (form.centre == 0) {
    centreType_ = 0;
    write(kCentreSection, "TYPE", "0");
  }
  std::array<bool, 4> readable{};
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const MarkForm::Row& row = form.rows[i];
    TrajectoryMark& mark = marks_[i];
    const int number = static_cast<int>(i) + 1;
    const std::optional<double> latitude = Coordinate(row.latitude, kLatitudeLimit);
    const std::optional<double> longitude = Coordinate(row.longitude, kLongitudeLimit);
    const bool hasLatitude = latitude.has_value();
    const bool hasLongitude = longitude.has_value();
    // Typed but out of range: said like a missing one, and not taken.
    // The height that is no number is stored empty below; a coordinate is not stored, so its
    // mark stays undrawn as at the start.
    readable[i] = (hasLatitude || TrimBlanks(row.latitude).empty()) &&
                  (hasLongitude || TrimBlanks(row.longitude).empty());
    if (!readable[i]) result.positionMissing = true;
    if (form.centre == number) {
      if (hasLatitude && hasLongitude) {
        centreType_ = number;
        write(kCentreSection, "TYPE", std::to_string(number));
      } else {
        result.positionMissing = true;
      }
    }
    mark.height = 0;
    const std::string section = Section(i);
    if (hasLatitude) {
      write(section, "LAT", row.latitude);
      mark.latitude = *latitude;
    }
    if (hasLongitude) {
      write(section, "LNG", row.longitude);
      mark.longitude = *longitude;
    }
    // An emptied height is stored empty too: the next start must not bring the old one back
    // while this run centres on the first point's height. A height that is no number is said
    // like a missing position and not taken.
    const std::optional<double> height = PlainNumber(row.height);
    if (!height && !TrimBlanks(row.height).empty()) result.positionMissing = true;
    write(section, "HEIGHT", height ? row.height : "");
    if (height) mark.height = *height;
  }
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    marks_[i].enabled = form.rows[i].enabled && readable[i];
    write(Section(i), "ENABLE", form.rows[i].enabled ? "TRUE" : "FALSE");
  }
  result.centreChanged = centreType_ != before;
  return result;
}
