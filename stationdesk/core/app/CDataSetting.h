#pragma once
// The "Save Option" page: where and what Stationdesk records on the PC (OUTPUT and the
// OUTPUT_TYPE bits).

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>

#include "platform/Clock.h"
#include "stationdesk/core/LinkContext.h"

inline constexpr const char* kFolderUnusableText = "Failed to use this folder, Try another folder!";

class CDataSetting : public wxPanel {
 public:
  // hidePage runs on Escape.
  CDataSetting(wxWindow* parent, RecordingFlags& recording, const platform::Clock& clock,
               std::string settingsFilePath, std::function<void()> hidePage);

  void OnInitDialog();
  void OnBnClickedOutputType();
  void OnBnClickedBrowse();

 private:
  void OnCharHook(wxKeyEvent& event);

  RecordingFlags& recording_;
  const platform::Clock& clock_;
  std::string settingsFilePath_;
  std::function<void()> hidePage_;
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
