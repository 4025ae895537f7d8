#include "stationdesk/config/MarkSettingsFile.h"

#include <cmath>

#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

constexpr std::size_t kBuffer = 260;
constexpr const char* kCentreSection = "CENTERPOINT";

std::string Section(std::size_t index) {
  return platform::Format("MARKS%zu", index + 1);
}

// A typed or stored coordinate counts only within its range: the trajectory's grid and offsets
// are whole numbers of its units.
bool Coordinate(const std::string& text, double limit) {
  if (TrimBlanks(text).empty()) return false;
  const double value = LeadingDouble(text);
  return std::isfinite(value) && std::fabs(value) <= limit;
}
constexpr double kLatitudeLimit = 90, kLongitudeLimit = 180;

}  // namespace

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
    if (Coordinate(row.latitude, kLatitudeLimit)) mark.latitude = LeadingDouble(row.latitude);
    if (Coordinate(row.longitude, kLongitudeLimit)) mark.longitude = LeadingDouble(row.longitude);
    mark.height = row.height.empty() ? 0 : LeadingDouble(row.height);
    row.enabled =
        platform::GetPrivateProfileString(section, "ENABLE", "FALSE", kBuffer, path_) == "TRUE";
    mark.enabled = row.enabled;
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
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const MarkForm::Row& row = form.rows[i];
    TrajectoryMark& mark = marks_[i];
    const int number = static_cast<int>(i) + 1;
    const bool hasLatitude = Coordinate(row.latitude, kLatitudeLimit);
    const bool hasLongitude = Coordinate(row.longitude, kLongitudeLimit);
    // Typed but out of range: said like a missing one, and not taken.
    if ((!hasLatitude && !TrimBlanks(row.latitude).empty()) ||
        (!hasLongitude && !TrimBlanks(row.longitude).empty()))
      result.positionMissing = true;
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
      mark.latitude = LeadingDouble(row.latitude);
    }
    if (hasLongitude) {
      write(section, "LNG", row.longitude);
      mark.longitude = LeadingDouble(row.longitude);
    }
    // An emptied height is stored empty too: the next start must not bring the old one back
    // while this run centres on the first point's height.
    const bool hasHeight = !TrimBlanks(row.height).empty();
    write(section, "HEIGHT", hasHeight ? row.height : "");
    if (hasHeight) mark.height = LeadingDouble(row.height);
  }
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    marks_[i].enabled = form.rows[i].enabled;
    write(Section(i), "ENABLE", form.rows[i].enabled ? "TRUE" : "FALSE");
  }
  result.centreChanged = centreType_ != before;
  return result;
}
