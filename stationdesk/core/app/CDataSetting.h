#pragma once
// The "Save Option" page: where and what Stationdesk records on the PC (OUTPUT and the
// OUTPUT_TYPE bits).

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <string>

#include "platform/Clock.h"
#include "stationdesk/core/LinkContext.h"

inline constexpr const char* kFolderUnusableText = "Failed to use this folder, Try another folder!";

class CDataSetting : public wxPanel {
 public:
  // Escape goes on to the window that holds the page.
  CDataSetting(wxWindow* parent, RecordingFlags& recording, const platform::Clock& clock,
               std::string settingsFilePath);

  void OnInitDialog();
  void OnBnClickedOutputType();
  void OnBnClickedBrowse();

 private:
  void OnCharHook(wxKeyEvent& event);

  RecordingFlags& recording_;
  const platform::Clock& clock_;
  std::string settingsFilePath_;
  wxTextCtrl* folder_ = nullptr;
};

// The modal run of the page from the main frame's command, with a way to end it.
class CDataSettingDialog : public wxDialog {
 public:
  CDataSettingDialog(wxWindow* parent, RecordingFlags& recording, const platform::Clock& clock,
                     std::string settingsFilePath);
  CDataSetting& Page() { return *page_; }

 private:
  CDataSetting* page_ = nullptr;
};
