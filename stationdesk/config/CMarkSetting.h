#pragma once
// "Mark Setting": the trajectory pane's four reference marks and its centre point, kept in the
// settings file. Modeless; OK and CANCEL only hide it.

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <array>
#include <functional>
#include <string>

#include "platform/OpeningState.h"
#include "stationdesk/config/MarkSettingsFile.h"

class CMarkSetting : public wxDialog {
 public:
  // The pane takes the marks at once and after every OK; centreChanged asks it to recentre.
  using MarksChanged = std::function<void(const MarkSettingsFile& marks, bool centreChanged)>;

  CMarkSetting(wxWindow* parent, const std::string& settingsFilePath, MarksChanged onChange);

  void OnSaveMarks();

  wxTextCtrl& Latitude(int mark) { return *rows_[static_cast<size_t>(mark - 1)].latitude; }
  wxTextCtrl& Longitude(int mark) { return *rows_[static_cast<size_t>(mark - 1)].longitude; }
  wxTextCtrl& Height(int mark) { return *rows_[static_cast<size_t>(mark - 1)].height; }
  wxCheckBox& MarkBox(int mark) { return *rows_[static_cast<size_t>(mark - 1)].enable; }
  // 0 "First Point", 1 to 4 "Mark1" to "Mark4".
  wxRadioButton& Centre(int choice) { return *centres_[static_cast<size_t>(choice)]; }
  const MarkSettingsFile& Marks() const { return file_; }

 private:
  struct Row {
    wxCheckBox* enable = nullptr;
    wxTextCtrl* latitude = nullptr;
    wxTextCtrl* longitude = nullptr;
    wxTextCtrl* height = nullptr;
  };

  void OnInitDialog();
  void Cancel();
  MarkForm ReadForm() const;

  MarkSettingsFile file_;
  MarksChanged onChange_;
  std::array<Row, 4> rows_{};
  std::array<wxRadioButton*, 5> centres_{};
  platform::OpeningState opening_;
};
