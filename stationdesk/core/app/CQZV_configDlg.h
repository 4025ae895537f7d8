#pragma once
// The "Config" dialog: a tab control with the Connection and Save Option pages; the RTK and
// NETWORK pages belong to one receiver model only. Closing only hides it.

#include <wx/dialog.h>
#include <wx/notebook.h>

#include <array>
#include <string>

#include "platform/Clock.h"

class CDataSetting;
class CPageConnect;
class LinkControl;

class CQZV_configDlg : public wxDialog {
 public:
  static constexpr int kPageSlots = 5;
  // The model this build is for; the RTK and NETWORK pages exist only for "210".
  static constexpr const char* kBuiltInModel = "230";

  CQZV_configDlg(wxWindow* parent, LinkControl& links, const platform::Clock& clock,
                 std::string settingsFilePath, std::string demoFile);

  void OnInitDialog();
  int ShowSelectedPage();
  void OnTcnSelchangeTab();

  CPageConnect& PageConnect() { return *pageConnect_; }
  CDataSetting& PageSaveOption() { return *pageSaveOption_; }
  wxNotebook& Tabs() { return *tabs_; }
  int CurrentTab() const { return currentTab_; }

 private:
  LinkControl& links_;
  wxNotebook* tabs_ = nullptr;
  CPageConnect* pageConnect_ = nullptr;
  CDataSetting* pageSaveOption_ = nullptr;
  std::array<wxWindow*, kPageSlots> pages_{};
  int currentTab_ = 0;
};
