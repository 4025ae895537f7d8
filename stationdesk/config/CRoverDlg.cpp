/*
 * Shows the logs of four ports on tabs, reads them from the receiver and sends the edits back.
 * Read&Refresh starts a read-back, whose end arrives through the message bridge as
 * OnLogListChanged and refills the pages. Config&Save gathers the boxes of the four pages and
 * passes them to RoverConfigSave. The wait object follows both paths and tells the save whether
 * the settings have been read.
 */
#include "stationdesk/config/CRoverDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "platform/WindowDismiss.h"
#include "stationdesk/config/ConfigSave.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/core/LinkMessages.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/WxLinkSink.h"

namespace {

enum RoverControl : int {
  IDC_TABS = 11000,
  IDC_READ_REFRESH = 1156,
  IDC_CONFIG_SAVE = 1157,
  IDC_DEFAULT = 1201,
  IDC_AUTO = 1153,
  IDC_MANUAL = 1154,
};

// In the order of pages_; the first two names are also compared with the port named in a reply.
constexpr const char* kTabNames[4] = {"COM1", "COM2", "USB", "FILE"};

}  // namespace

CRoverDlg::CRoverDlg(wxWindow* parent, ConfigDialogContext& context)
    : wxDialog(parent, wxID_ANY, "Rovel Mode"), context_(context), wait_(*this, IDC_CONFIG_SAVE) {
  tabs_ = new wxNotebook(this, IDC_TABS);
  for (size_t i = 0; i < pages_.size(); ++i) {
    pages_[i] = new CRovelTabLog(tabs_);
    tabs_->AddPage(pages_[i], kTabNames[i]);
  }
  auto* log = new wxStaticBoxSizer(wxHORIZONTAL, this, "Log Config");
  recordAuto_ = new wxRadioButton(log->GetStaticBox(), IDC_AUTO, "AUTO", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
  recordManual_ = new wxRadioButton(log->GetStaticBox(), IDC_MANUAL, "MANUAL");
  log->Add(recordAuto_, 0, wxALL, 4);
  log->Add(recordManual_, 0, wxALL, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(log, 0, wxRIGHT, 6);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, IDC_DEFAULT, "Default"), 0, wxLEFT, 6);
  // A doubled ampersand shows as one; a single one would mark a shortcut key.
  buttons->Add(new wxButton(this, IDC_READ_REFRESH, "Read&&Refresh"), 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, IDC_CONFIG_SAVE, "Config&&Save"), 0, wxLEFT, 6);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(tabs_, 1, wxEXPAND | wxALL, 6);
  column->Add(buttons, 0, wxEXPAND | wxALL, 6);
  SetSizerAndFit(column);

  bridge_ = std::make_unique<platform::MessageBridge>(*this);
  bridge_->Register(WM_CONFIG_REPLIES_PARSED, [this](platform::Message&) -> intptr_t {
    OnLogListChanged();
    return 0;
  });
  // The target is set after the handler is registered, so a message can't arrive before there is
  // something to take it.
  context_.sink.SetTarget(LinkTarget::RoverDlg, bridge_->GetTarget());
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedReadRefresh(); }, IDC_READ_REFRESH);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedConfigSave(); }, IDC_CONFIG_SAVE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedDefault(); }, IDC_DEFAULT);
  // Nothing reaches the receiver but by its buttons, and the next showing follows a read-back.
  platform::DismissRuns(*this, [this] { Hide(); });
}

CRoverDlg::~CRoverDlg() {
  context_.sink.RemoveTarget(LinkTarget::RoverDlg);
}

void CRoverDlg::OnBnClickedReadRefresh() {
  StartReadback(ConfigDialog::Rover, context_.state, context_.sender);
  // The wait starts just with an open link, since without one no reply would come to end it.
  if (context_.sender.LinkOpen()) wait_.Started();
}

// Fills the selected tab alone and sends nothing; the values reach the receiver with the next
// Config&Save. The selection is -1 when no tab is chosen, which must not become an index.
void CRoverDlg::OnBnClickedDefault() {
  int tab = tabs_->GetSelection();
  if (tab >= 0) pages_[static_cast<size_t>(tab)]->SetBoxes(DefaultRoverPage());
}

void CRoverDlg::OnBnClickedConfigSave() {
  // From here on a reply no longer moves the user to another tab.
  tabSelect_ = false;
  std::array<RoverPage, 4> boxes;
  for (size_t i = 0; i < pages_.size(); ++i) boxes[i] = pages_[i]->Boxes();
  // Judged against the edited maps, which hold what the pages were filled from: a log left as
  // the receiver reported it is not judged, and a refused page stores and sends nothing.
  ConfigSaveResult result =
      RoverConfigSave(boxes, context_.state, context_.logs, context_.sender, wait_.SettingsRead());
  wait_.TakeSaveResult(result);
}

void CRoverDlg::OnLogListChanged() {
  wait_.Completed();
  CompleteReadback(context_.state, context_.logs);
  LogConfigBlock& received = context_.state.receivedLogConfig;
  // Held to the end of the method, so the received block is read under the lock throughout.
  platform::ReaderWriterLock::Shared lock(context_.state.receiverStateLock);
  if (platform::EqualsNoCase(received.logFileMode, "MANUAL")) recordManual_->SetValue(true);
  if (platform::EqualsNoCase(received.logFileMode, "AUTO")) recordAuto_->SetValue(true);
  SetTitle(wxString::FromUTF8("Rover Mode(" + received.logListText + ")"));
  if (tabSelect_) {
    // A reply for "com2" selects tab 1. FILE is not compared, and ChangeSelection sends no page
    // events.
    for (int tab = 0; tab < 3; ++tab)
      if (platform::EqualsNoCase(received.logListText, tab == 2 ? "usb" : kTabNames[tab]))
        tabs_->ChangeSelection(static_cast<size_t>(tab));
  }
  for (size_t p = 0; p < pages_.size(); ++p) {
    RoverPage page = pages_[p]->Boxes();
    // Filling starts from the boxes as they stand. Tab p takes the logs of kDiffPorts[p].port, so
    // that table must keep the order of the tabs.
    FillRoverPage(context_.logs.shown[kDiffPorts[p].port], page);
    pages_[p]->SetBoxes(page);
  }
  ShowModeDialog(context_, *this);
}
