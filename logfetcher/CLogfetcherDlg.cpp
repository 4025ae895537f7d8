/*
 * Builds the main window and wires the serial link, the download and the bring-up together.
 * Buttons and the timer call the bring-up, which answers through the IBringUpView methods at the
 * end; other parts reach the window by messages posted to the sink, which the bridge hands to the
 * handlers set in BindMessages. The close event, the cancel command and Escape all lead to
 * OnCancel, which may be refused and otherwise lets the writer finish before the links shut down.
 * Targets and handlers must be in place before the links start, and the threads must end before
 * the objects they use.
 */
#include "logfetcher/CLogfetcherDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <array>

#include "logfetcher/LogfetcherMessages.h"
#include "logfetcher/PortList.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Paths.h"
#include "platform/WindowDismiss.h"
#include "platform/WindowPlacement.h"
#include "stationdesk/core/PumpingWait.h"
#include "stationdesk/core/download/CDownloadFile.h"

namespace {

// Kept in the order of kSpeedChoices, because only the index of the selection goes to the
// bring-up: index 1 is 460800 in both tables, and index 4 keeps the present rate.
constexpr std::array<const char*, 5> kSpeedTexts = {
    "use 921600 baudrate to download(32KB/Second)",
    "use 460800 baudrate to download(32KB/Second)",
    "use 230400 baudrate to download(16KB/Second)",
    "use 115200 baudrate to download(8KB/Second)",
    "use current baudrate(USB:80KB/Second, Serial:8~32KB/Second)",
};

constexpr const char* kNotice =
    "Notice: The software normally retry when failed to download, You also can change the lower "
    "speed or confirm the cpu performance when failed to download.";

// Logfetcher's download window: the same controls as Stationdesk's, with other numbers.
DownloadWindowIds LogfetcherDownloadIds() {
  DownloadWindowIds ids;
  ids.dialog = 132;
  ids.list = 1121;
  ids.refresh = 1123;
  ids.download = 1122;
  ids.stop = 1127;
  ids.deleteFile = 1130;
  ids.select = 1126;
  ids.view = 1132;
  ids.selectAll = 1131;
  ids.downloadBar = 1124;
  ids.medium = 1128;
  ids.freeSpace = 1129;
  ids.folder = 1125;
  ids.autoRinex = 1009;
  ids.conversionText = 1011;
  ids.conversionBar = 1010;
  return ids;
}

// Captions of the boxes that threads ask for; the others carry the program's title.
struct ThreadBoxCaption {
  const char* prefix;
  const char* caption;
};
constexpr ThreadBoxCaption kThreadBoxCaptions[] = {{"DOWNLOAD FAILED: ", "ERROR!"}};

// A prefix counts only at the very start of the text. "DOWNLOAD FAILED: " followed by a reason
// gives "ERROR!", while "Reset OK!" matches no entry and gives an empty caption.
std::string CaptionOfThreadBox(const std::string& text) {
  for (const ThreadBoxCaption& entry : kThreadBoxCaptions)
    if (text.rfind(entry.prefix, 0) == 0) return entry.caption;
  return {};
}

wxString FromUtf8(const std::string& text) {
  return wxString::FromUTF8(text.c_str());
}

}  // namespace

CLogfetcherDlg::CLogfetcherDlg(wxWindow* parent, std::string settingsFile,
                               std::string programFolder)
    : wxDialog(parent, wxID_ANY, "Logfetcher", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX),
      bridge_(*this),
      timer_(this, kTimerId) {
  // The sink gets its window target before the links and the download are built on it.
  sink_.SetTarget(LinkTarget::MainFrame, bridge_.GetTarget());
  links_ = std::make_unique<LogfetcherLinks>(sink_, clock_);
  if (settingsFile.empty()) settingsFile = platform::SettingsFilePath();
  if (programFolder.empty()) programFolder = platform::ProgramFolder();
  // Hooks its line handlers into the links, so it has to be built before links_->Start() below.
  downloads_ = std::make_unique<LogfetcherDownload>(sink_, clock_, *links_, settingsFile);
  sink_.SetWriter(&downloads_->Writer());
  // IBringUpView is a private base, so the conversion works only inside this class; make_unique
  // could not do it from a plain *this.
  IBringUpView& view = *this;
  bringUp_ = std::make_unique<BaudBringUp>(links_->bringUp, *links_, view);
  CreateControls();
  BindMessages();
  ProbeComPorts();
  download_ = new CDownloadFile(this, downloads_->Context(), downloads_->deleteIdle, settingsFile,
                                programFolder, LogfetcherDownloadIds());
  sink_.SetTarget(LinkTarget::DownloadWindow, download_->Bridge().GetTarget());
  // Started only after both windows are registered as targets and the handlers are bound, so the
  // first message of the link thread already has a receiver.
  links_->Start();
  timer_.Start(kTimerPeriodMs);
}

// The threads end before the windows and records they report to.
CLogfetcherDlg::~CLogfetcherDlg() {
  // Has usually run in OnCancel already; it is repeated here for a dialog destroyed without that
  // path.
  EndLinks();
  // Waits at most 10 s, and goes on with the teardown whether or not the writer ended in that
  // time.
  downloads_->QuitWriter(kWriterWaitMs);
  sink_.SetWriter(nullptr);
  sink_.RemoveTarget(LinkTarget::DownloadWindow);
  // Deleted by hand while downloads_ and links_ still exist, since the members go only after this
  // body has run.
  delete download_;
  sink_.RemoveTarget(LinkTarget::MainFrame);
}

void CLogfetcherDlg::EndLinks() {
  // The timer stops first, so no further tick drives the bring-up on links that are shutting down.
  timer_.Stop();
  links_->Shutdown();
}

void CLogfetcherDlg::CreateControls() {
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 8));
  grid->AddGrowableCol(1);
  // An editable box: Start takes its text, so a port that is not in the list can be typed in.
  port_ = new wxComboBox(this, IDC_DOWNLOAD_PORT, "", wxDefaultPosition, wxSize(320, -1));
  speed_ = new wxChoice(this, IDC_DOWNLOAD_SPEED);
  for (const char* text : kSpeedTexts) speed_->Append(text);
  speed_->SetSelection(kCurrentSpeedSelection);
  progress_ = new wxTextCtrl(this, IDC_PROGRESS_INFO, "", wxDefaultPosition, wxSize(320, -1),
                             wxTE_READONLY);
  grid->Add(new wxStaticText(this, wxID_ANY, "DownLoad Port:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(port_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "DownLoad Speed:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(speed_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Progress Info:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(progress_, 1, wxEXPAND);

  start_ = new wxButton(this, IDC_DOWNLOAD_START, "Start");
  auto* notice = new wxStaticText(this, wxID_ANY, kNotice);
  notice->Wrap(420);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 10);
  column->Add(start_, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);
  column->Add(notice, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(column);

  Bind(wxEVT_BUTTON, &CLogfetcherDlg::OnBnClickedStart, this, IDC_DOWNLOAD_START);
  Bind(wxEVT_MENU, &CLogfetcherDlg::OnStopSerial, this, IDC_STOP_SERIAL);
  Bind(wxEVT_MENU, &CLogfetcherDlg::OnShowDownload, this, IDC_SHOW_DOWNLOAD);
  Bind(wxEVT_MENU, &CLogfetcherDlg::OnAbout, this, IDM_ABOUTBOX);
  Bind(wxEVT_CONTEXT_MENU, &CLogfetcherDlg::OnContextMenu, this);
  Bind(wxEVT_BUTTON, &CLogfetcherDlg::OnCancelButton, this, wxID_CANCEL);
  port_->Bind(wxEVT_COMBOBOX_DROPDOWN, &CLogfetcherDlg::OnPortDropDown, this);
  Bind(wxEVT_TIMER, &CLogfetcherDlg::OnTimer, this, kTimerId);
  Bind(wxEVT_CLOSE_WINDOW, &CLogfetcherDlg::OnClose, this);
  // Escape leaves the program as closing the window does; the dialog has no cancel button that
  // the window library could press for it.
  platform::EscapeRuns(*this, [this] { OnCancel(); });
}

void CLogfetcherDlg::BindMessages() {
  bridge_.Register(WM_PORT_STATE, [this](platform::Message& m) { return OnPortState(m); });
  bridge_.Register(WM_PROGRESS_INFO, [this](platform::Message& m) { return OnProgressInfo(m); });
  bridge_.Register(WM_USB_LINK, [this](platform::Message& m) { return OnUsbLink(m); });
  bridge_.Register(WM_THREAD_MESSAGE_BOX,
                   [this](platform::Message& m) { return OnThreadMessageBox(m); });
}

// The port this program holds stays listed, and stays chosen while it is.
void CLogfetcherDlg::ProbeComPorts() {
  // Read before Clear, which empties the text along with the list.
  wxString current = port_->GetValue();
  port_->Clear();
  for (const std::string& port : ListSerialPorts()) port_->Append(FromUtf8(port));
  // With no ports there is nothing to select, and the box stays empty.
  if (port_->GetCount() == 0) return;
  // The search is case-sensitive. A former choice that is no longer listed gives wxNOT_FOUND, and
  // the first port is selected instead.
  int keep = current.empty() ? wxNOT_FOUND : port_->FindString(current, true);
  port_->SetSelection(keep == wxNOT_FOUND ? 0 : keep);
}

void CLogfetcherDlg::OnPortDropDown(wxCommandEvent& event) {
  ProbeComPorts();
  // Lets the box go on with its own handling of the drop-down.
  event.Skip();
}

void CLogfetcherDlg::OnBnClickedStart(wxCommandEvent&) {
  bringUp_->Start(port_->GetValue().utf8_string(), speed_->GetSelection());
}

void CLogfetcherDlg::OnStopSerial(wxCommandEvent&) {
  bringUp_->StopSerial();
}

void CLogfetcherDlg::OnShowDownload(wxCommandEvent&) {
  ShowDownloadWindow(false);
}

void CLogfetcherDlg::OnContextMenu(wxContextMenuEvent&) {
  wxMenu menu;
  menu.Append(IDM_ABOUTBOX, "&About Logfetcher...");
  PopupMenu(&menu);
}

void CLogfetcherDlg::OnAbout(wxCommandEvent&) {
  platform::MessageBox(this, "Logfetcher, Version 1.0", "About Logfetcher", platform::MB_OK);
}

void CLogfetcherDlg::OnTimer(wxTimerEvent&) {
  bringUp_->Tick();
}

void CLogfetcherDlg::OnClose(wxCloseEvent& event) {
  // The dialog is not destroyed by the event itself; OnCancel decides whether it closes. wxWidgets
  // allows Veto only where CanVeto says so.
  if (event.CanVeto()) event.Veto();
  OnCancel();
}

void CLogfetcherDlg::OnCancelButton(wxCommandEvent&) {
  OnCancel();
}

void CLogfetcherDlg::OnCancel() {
  // closing_ is tested first, so a second close request that arrives while WaitForWriter handles
  // messages neither asks the bring-up again nor starts a second shutdown. It is set only after
  // Close() agrees, so a refused close can be tried again later.
  if (closing_ || !bringUp_->Close()) return;
  closing_ = true;
  WaitForWriter();
  EndLinks();
  platform::EndDialog(*this, wxID_CANCEL);
  // Comes last because the program's callback destroys the dialog. It is empty when the dialog was
  // not opened through ShowAsProgram.
  if (ended_) ended_();
}

void CLogfetcherDlg::ShowAsProgram(std::function<void()> ended) {
  ended_ = std::move(ended);
  Show();
  Raise();
}

// The download file is kept as a partial file before the program ends; the window goes on
// handling its messages meanwhile.
void CLogfetcherDlg::WaitForWriter() {
  // A timeout of 0 only queues the closing messages. The actual wait is the pumping one below,
  // since blocking here would freeze the window until the file is saved.
  downloads_->QuitWriter(0);
  WaitPumpingMessages(downloads_->Writer().Finished());
}

intptr_t CLogfetcherDlg::OnPortState(platform::Message& message) {
  // The link thread posts 1 on each cycle that finds or opens the link, which needs no action
  // here. A 0 makes the writer keep the unfinished download as a partial file.
  if (message.wParam == 0) sink_.Post(MakeLinkMessage(LinkTarget::Writer, WM_WRITER_CLOSE_FILES));
  return 0;
}

intptr_t CLogfetcherDlg::OnProgressInfo(platform::Message& message) {
  LinkMessage* link = LinkMessageOf(message);
  const std::string* text = link ? link->PayloadAs<std::string>() : nullptr;
  // A message with a text replaces the field; one without a text adds a dot to what is there, so
  // "abc" becomes "abc.".
  if (text)
    ShowProgress(*text);
  else
    AppendProgressDot();
  return 0;
}

intptr_t CLogfetcherDlg::OnUsbLink(platform::Message&) {
  // Only the display changes here: BringUpReplies has already set the chosen rate to 0 before
  // posting this message.
  speed_->SetSelection(kCurrentSpeedSelection);
  return 0;
}

intptr_t CLogfetcherDlg::OnThreadMessageBox(platform::Message& message) {
  LinkMessage* link = LinkMessageOf(message);
  const std::string* text = link ? link->PayloadAs<std::string>() : nullptr;
  // The insert fails while a box with the same text is open, and the repeat is dropped. Boxes with
  // different texts do not hold each other back.
  if (!text || !threadBoxes_.insert(*text).second) return 0;
  // The copy serves both the box and the erase after it, so neither depends on the message's
  // payload once the box is open.
  std::string shown = *text;
  platform::MessageBox(this, shown, CaptionOfThreadBox(shown), platform::MB_OK);
  // Once the box is closed, the same text may be shown again.
  threadBoxes_.erase(shown);
  return 0;
}

void CLogfetcherDlg::ShowProgress(const std::string& text) {
  progress_->SetValue(FromUtf8(text));
}

void CLogfetcherDlg::AppendProgressDot() {
  progress_->AppendText(".");
}

void CLogfetcherDlg::SetBusy(bool busy) {
  start_->Enable(!busy);
  // wxNullCursor gives the window its default cursor back.
  SetCursor(busy ? wxCursor(wxCURSOR_WAIT) : wxNullCursor);
}

void CLogfetcherDlg::ShowDownloadWindow(bool refresh) {
  platform::ShowOverOwner(*download_);
  // Without refresh the window is only brought up, with the list it already holds.
  if (refresh) download_->Controller().Refresh();
}

void CLogfetcherDlg::HideDownloadWindow() {
  download_->Hide();
}

int CLogfetcherDlg::Message(const std::string& text, const std::string& caption, unsigned type) {
  return platform::MessageBox(this, text, caption, type);
}
