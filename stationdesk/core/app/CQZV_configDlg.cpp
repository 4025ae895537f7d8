#include "stationdesk/core/app/CQZV_configDlg.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cctype>

#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CDataSetting.h"
#include "stationdesk/core/app/CPageConnect.h"
#include "stationdesk/core/app/LinkControl.h"

CQZV_configDlg::CQZV_configDlg(wxWindow* parent, LinkControl& links,
                               const platform::Clock& clock, std::string settingsFilePath,
                               std::string demoFile)
    : wxDialog(parent, 1102, "Config", wxDefaultPosition, wxSize(520, 560),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      links_(links) {
  tabs_ = new wxNotebook(this, IDW_CONFIG_TABS);
  auto hide = [this] { Hide(); };
  pageConnect_ = new CPageConnect(tabs_, links, hide, std::move(demoFile));
  pageSaveOption_ = new CDataSetting(tabs_, links.recording, clock, std::move(settingsFilePath), hide);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(tabs_, 1, wxEXPAND | wxALL, 4);
  SetSizer(column);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
  tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
    if (event.GetEventObject() == tabs_) OnTcnSelchangeTab();
  });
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

// Only this build's two pages exist, so no tab is ever refused here; the tab control itself shows
// the page of its tab.
int CQZV_configDlg::ShowSelectedPage() {
  ReceiverIdentity identity = links_.state.Identity();
  std::transform(identity[0].begin(), identity[0].end(), identity[0].begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  links_.state.SetIdentity(identity);
  if (tabs_->GetSelection() != currentTab_ && pages_[static_cast<size_t>(currentTab_)])
    tabs_->ChangeSelection(static_cast<size_t>(currentTab_));
  return 0;
}

void CQZV_configDlg::OnTcnSelchangeTab() {
  currentTab_ = std::max(0, tabs_->GetSelection());
  ShowSelectedPage();
}
