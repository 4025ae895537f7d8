#include "stationdesk/core/app/CQZV_configDlg.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/MessageBox.h"
#include "platform/WindowDismiss.h"
#include "stationdesk/config/CPageNetwork.h"
#include "stationdesk/config/CSettingDialog.h"
#include "stationdesk/config/ConfigPageRules.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CDataSetting.h"
#include "stationdesk/core/app/CPageConnect.h"
#include "stationdesk/core/app/LinkControl.h"

CQZV_configDlg::CQZV_configDlg(wxWindow* parent, LinkControl& links, const platform::Clock& clock,
                               std::string settingsFilePath, std::string demoFile)
    : wxDialog(parent, 1102, "Config", wxDefaultPosition, wxSize(520, 560),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      links_(links),
      wifiStatusTimer_(this) {
  tabs_ = new wxNotebook(this, IDW_CONFIG_TABS);
  pageConnect_ = new CPageConnect(
      tabs_, links, [this] { Hide(); }, [this] { Cancel(); }, std::move(demoFile));
  pageSaveOption_ = new CDataSetting(tabs_, links.recording, clock, std::move(settingsFilePath));
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(tabs_, 1, wxEXPAND | wxALL, 4);
  SetSizer(column);
  platform::DismissRuns(*this, [this] { Cancel(); });
  tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
    if (event.GetEventObject() == tabs_) OnTcnSelchangeTab();
  });
  // The status poll belongs to the shown NETWORK page, not to a hidden dialog.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    if (!event.IsShown())
      StopWifiStatusTimer();
    else if (currentTab_ == 3 && pageNetwork_)
      StartWifiStatusTimer();
    if (event.IsShown()) pageConnect_->TakeOpeningState();
    // Reopened on the RTK tab: the page reads the receiver again, as a selection of the tab does.
    if (event.IsShown() && std::exchange(rtkHidden_, false) && currentTab_ == 2 &&
        ShowSelectedPage() == -1)
      currentTab_ = 0;
    if (!event.IsShown()) rtkHidden_ = currentTab_ == 2 && pageRtk_;
    event.Skip();
  });
  Bind(
      wxEVT_TIMER,
      [this](wxTimerEvent&) {
        if (pageNetwork_) pageNetwork_->OnTimer();
      },
      wifiStatusTimer_.GetId());
  OnInitDialog();
}

void CQZV_configDlg::OnInitDialog() {
  tabs_->AddPage(pageConnect_, "Connection");
  tabs_->AddPage(pageSaveOption_, "Save Option");
  pages_[0] = pageConnect_;
  pages_[1] = pageSaveOption_;
  currentTab_ = 0;
  ShowSelectedPage();
}

void CQZV_configDlg::CreateModelPages(std::string_view builtInModel,
                                      ReceiverPagesContext& context) {
  if (!ConfigTabsBuilt(builtInModel) || pageRtk_) return;
  pageRtk_ = new CSettingDialog(tabs_, context);
  pageNetwork_ = new CPageNetwork(tabs_, context);
  tabs_->AddPage(pageRtk_, "RTK");
  tabs_->AddPage(pageNetwork_, "NETWORK");
  pages_[2] = pageRtk_;
  pages_[3] = pageNetwork_;
  // The RTK page is taller and wider than the others: the dialog opens large enough to show it
  // whole.
  wxSize fit = GetSizer()->ComputeFittingWindowSize(this);
  SetSize(wxSize(std::max(GetSize().GetWidth(), fit.GetWidth()),
                 std::max(GetSize().GetHeight(), fit.GetHeight())));
}

// The tab control itself shows the page of its tab. A refused tab returns to the Connection page
// before the message, so that the refused page is never shown and its timer never runs.
int CQZV_configDlg::ShowSelectedPage() {
  ReceiverIdentity identity = links_.state.Identity();
  std::transform(identity[0].begin(), identity[0].end(), identity[0].begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  links_.state.SetIdentity(identity);
  const size_t slot = static_cast<size_t>(currentTab_);
  if (currentTab_ >= 2 && pages_[slot] && !ConfigTabAllowed(links_.SerialLinkOpen(), identity[0])) {
    StopWifiStatusTimer();
    tabs_->ChangeSelection(0);
    platform::MessageBox(this, kConfigTabRefused, "Stationdesk", platform::MB_OK);
    return -1;
  }
  if (tabs_->GetSelection() != currentTab_ && pages_[slot]) tabs_->ChangeSelection(slot);
  if (currentTab_ == 2 && pageRtk_) pageRtk_->OnRefresh();
  if (currentTab_ == 3 && pageNetwork_)
    StartWifiStatusTimer();
  else
    StopWifiStatusTimer();
  return 0;
}

void CQZV_configDlg::OnTcnSelchangeTab() {
  currentTab_ = std::max(0, tabs_->GetSelection());
  if (ShowSelectedPage() == -1) {
    currentTab_ = 0;
    tabs_->ChangeSelection(0);
  }
}

// The Save Option page keeps its choices as they are made (they are written at once); the
// Connection page's go back to what they were at opening, and the RTK page's edits are dropped.
void CQZV_configDlg::Cancel() {
  pageConnect_->GiveBackOpeningState();
  if (pageRtk_) pageRtk_->DiscardEdits();
  Hide();
}

void CQZV_configDlg::StartWifiStatusTimer() {
  if (!wifiStatusTimer_.IsRunning()) wifiStatusTimer_.Start(kWifiStatusMs);
}

void CQZV_configDlg::StopWifiStatusTimer() {
  if (wifiStatusTimer_.IsRunning()) wifiStatusTimer_.Stop();
}
