#pragma once
// The trajectory pane's four reference marks and its centre choice as the "Mark Setting" dialog
// keeps them in the settings file: the texts as typed, and the marks as the pane reads them.

#include <array>
#include <string>
#include <vector>

#include "stationdesk/core/TrajectoryMark.h"

// What the dialog's controls hold.
struct MarkForm {
  struct Row {
    std::string latitude, longitude, height;
    bool enabled = false;
  };
  std::array<Row, 4> rows;
  // The checked centre radio: 0 "First Point", 1 to 4 "Mark1" to "Mark4", -1 none.
  int centre = -1;
  // Stored texts that are no value of their field ("MARKS2 HEIGHT=17a"): their marks are not
  // drawn until a good value is saved.
  std::vector<std::string> unreadable;
};

struct MarkSaveResult {
  bool centreChanged = false;
  // A mark was chosen as centre without its latitude or longitude: the centre stays.
  bool positionMissing = false;
  // False when a key did not reach the settings file.
  bool written = true;
};

// What the dialog says of the stored texts that are no value.
std::string UnreadableMarksText(const std::vector<std::string>& unreadable);

class MarkSettingsFile {
 public:
  explicit MarkSettingsFile(std::string settingsFilePath);

  // The dialog's start: the stored texts for the controls, and the marks and centre taken in.
  MarkForm Load();
  // "OK": the typed texts stored and taken in.
  MarkSaveResult Save(const MarkForm& form);

  const std::array<TrajectoryMark, 4>& Marks() const { return marks_; }
  // 0 the first track point, 1 to 4 mark 1 to 4.
  int CentreType() const { return centreType_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::array<TrajectoryMark, 4> marks_{};
  int centreType_ = 0;
};
