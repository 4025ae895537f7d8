#pragma once
// The "Config" dialog: a tab control with the Connection and Save Option pages; the RTK and
// NETWORK pages belong to one receiver model only. Cancel, Escape and the close box hide it with
// the Connection page's choices as they were at opening.

#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/timer.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/Clock.h"

class CDataSetting;
class CPageConnect;
class CPageNetwork;
class CSettingDialog;
struct ReceiverPagesContext;
class LinkControl;

class CQZV_configDlg : public wxDialog {
 public:
  static constexpr int kPageSlots = 5;
  static constexpr int kWifiStatusMs = 1000;

  CQZV_configDlg(wxWindow* parent, LinkControl& links, const platform::Clock& clock,
                 std::string settingsFilePath, std::string demoFile);

  void OnInitDialog();
  // The RTK and NETWORK tabs, for the one model that has them (kConfigTabsModel).
  void CreateModelPages(std::string_view builtInModel, ReceiverPagesContext& context);
  int ShowSelectedPage();
  void OnTcnSelchangeTab();

  CPageConnect& PageConnect() { return *pageConnect_; }
  CDataSetting& PageSaveOption() { return *pageSaveOption_; }
  wxNotebook& Tabs() { return *tabs_; }
  // Null when this build's model has no such page.
  CSettingDialog* PageRtk() { return pageRtk_; }
  CPageNetwork* PageNetwork() { return pageNetwork_; }
  bool WifiStatusTimerRunning() const { return wifiStatusTimer_.IsRunning(); }
  int CurrentTab() const { return currentTab_; }
  void Cancel();

 private:
  void StartWifiStatusTimer();
  void StopWifiStatusTimer();

  LinkControl& links_;
  wxNotebook* tabs_ = nullptr;
  CPageConnect* pageConnect_ = nullptr;
  CDataSetting* pageSaveOption_ = nullptr;
  CSettingDialog* pageRtk_ = nullptr;
  CPageNetwork* pageNetwork_ = nullptr;
  wxTimer wifiStatusTimer_;
  std::array<wxWindow*, kPageSlots> pages_{};
  int currentTab_ = 0;
  bool rtkHidden_ = false;  // hidden on the RTK tab: the next showing reads the receiver again
};
