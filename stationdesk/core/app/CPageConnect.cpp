#include "stationdesk/core/app/CPageConnect.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <filesystem>

#include "platform/ControlIds.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/SerialPort.h"
#include "stationdesk/config/CBaseMode.h"
#include "stationdesk/config/CRoverDlg.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/LinkControl.h"

namespace {

constexpr int kMinReplaySpeed = 64;
constexpr int kMaxReplaySpeed = 14400;
constexpr const char* kSerialText = "Serial";
constexpr const char* kDemoFileText = "Demo File";

}  // namespace

CPageConnect::CPageConnect(wxWindow* parent, LinkControl& links, std::function<void()> hideDialog,
                           std::function<void()> cancelDialog, std::string demoFile)
    : wxPanel(parent, platform::WindowId(5014)),
      links_(links),
      hideDialog_(std::move(hideDialog)),
      cancelDialog_(std::move(cancelDialog)),
      demoFile_(std::move(demoFile)),
      choice_(links, {[this](std::string_view question) {
                        return platform::MessageBox(this, std::string(question), "",
                                                    platform::MB_YESNO) == platform::IDYES;
                      },
                      [this](std::string_view text) {
                        platform::MessageBox(this, std::string(text), "", platform::MB_OK);
                      }}) {
  Build();
  Bind(wxEVT_CHAR_HOOK, &CPageConnect::OnCharHook, this);
  OnInitDialog();
}

void CPageConnect::Build() {
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  type_ = new wxComboBox(this, IDC_CONNECTION_TYPE, "", wxDefaultPosition, wxDefaultSize, 0,
                         nullptr, wxCB_READONLY);
  port_ = new wxComboBox(this, IDC_PORT);
  baud_ = new wxComboBox(this, IDC_BAUD, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                         wxCB_READONLY);
  grid->Add(new wxStaticText(this, wxID_ANY, "Connection Type:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(type_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Port:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(port_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Baud Rate:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(baud_, 1, wxEXPAND);

  auto* save = new wxStaticBoxSizer(wxHORIZONTAL, this, "Save Received Data");
  recordOn_ = new wxRadioButton(save->GetStaticBox(), IDC_RECORD_ON, "ON", wxDefaultPosition,
                                wxDefaultSize, wxRB_GROUP);
  recordOff_ = new wxRadioButton(save->GetStaticBox(), IDC_RECORD_OFF, "OFF");
  save->Add(recordOn_, 0, wxALL, 4);
  save->Add(recordOff_, 0, wxALL, 4);

  auto* demo = new wxStaticBoxSizer(wxVERTICAL, this, "Demo File Setting");
  wxWindow* demoBox = demo->GetStaticBox();
  demoBox->SetId(IDC_REPLAY_GROUP);
  auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
  auto* pathLabel = new wxStaticText(demoBox, IDC_REPLAY_PATH_LABEL, "Input File :");
  path_ = new wxTextCtrl(demoBox, IDC_REPLAY_PATH);
  browse_ = new wxButton(demoBox, IDC_REPLAY_BROWSE, "...", wxDefaultPosition, wxSize(40, -1));
  pathRow->Add(pathLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  pathRow->Add(path_, 1, wxEXPAND);
  pathRow->Add(browse_, 0, wxLEFT, 4);
  auto* speedRow = new wxBoxSizer(wxHORIZONTAL);
  auto* speedLabel = new wxStaticText(demoBox, IDC_REPLAY_SPEED_LABEL, "Play Speed");
  speed_ = new wxSlider(demoBox, IDC_REPLAY_SPEED, links_.replay.speed.load(), kMinReplaySpeed,
                        kMaxReplaySpeed);
  loop_ = new wxToggleButton(demoBox, IDC_REPLAY_LOOP, "Loop");
  speedRow->Add(speedLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  speedRow->Add(speed_, 1, wxEXPAND);
  speedRow->Add(loop_, 0, wxLEFT, 4);
  demo->Add(pathRow, 0, wxEXPAND | wxALL, 4);
  demo->Add(speedRow, 0, wxEXPAND | wxALL, 4);
  replayControls_ = {demoBox, pathLabel, path_, browse_, speedLabel, speed_, loop_};

  auto* mode = new wxStaticBoxSizer(wxVERTICAL, this, "Working Mode");
  wxWindow* modeBox = mode->GetStaticBox();
  modeBox->SetId(IDC_WORKING_MODE_GROUP);
  auto* console = new wxRadioButton(modeBox, IDC_MODE_CONSOLE, "Command Console Working Mode",
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  auto* base = new wxRadioButton(modeBox, IDC_MODE_BASE, "Base Station Config Mode");
  auto* rover = new wxRadioButton(modeBox, IDC_MODE_ROVER, "Rovel Station Mode");
  auto* custom = new wxRadioButton(modeBox, IDC_MODE_CUSTOM, "Custom Mode");
  for (wxWindow* radio : {static_cast<wxWindow*>(console), static_cast<wxWindow*>(base),
                          static_cast<wxWindow*>(rover), static_cast<wxWindow*>(custom)})
    mode->Add(radio, 0, wxALL, 3);
  workingModeControls_ = {modeBox, console, base, rover, custom};

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, IDC_APPLY, "Apply"), 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, IDC_OK, "Ok"), 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, IDC_CANCEL, "Cancel"), 0, wxLEFT, 6);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 8);
  column->Add(save, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  column->Add(demo, 0, wxEXPAND | wxALL, 8);
  column->Add(mode, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  column->AddStretchSpacer();
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizer(column);

  type_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnConnectionTypeChanged(); });
  port_->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent&) { ProbeComPorts(); });
  browse_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseReplayFile(); });
  speed_->Bind(wxEVT_SCROLL_THUMBRELEASE, [this](wxScrollEvent&) { OnReplaySpeedChanged(); });
  speed_->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent&) { OnReplaySpeedChanged(); });
  loop_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnLoop(); });
  recordOn_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnRecordingSwitch(true); });
  recordOff_->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnRecordingSwitch(false); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, IDC_APPLY);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        if (OnApply() != ApplyOutcome::Declined) hideDialog_();
      },
      IDC_OK);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { cancelDialog_(); }, IDC_CANCEL);
}

void CPageConnect::OnInitDialog() {
  type_->Append(kSerialText);
  type_->Append(kDemoFileText);
  type_->SetSelection(0);
  choice_.SetMode(SourceMode::Serial);
  ProbeComPorts();
  for (int baud : platform::SerialPort::kBaudRates) baud_->Append(wxString::Format("%d", baud));
  baud_->SetSelection(kDefaultBaudIndex);
  recordOn_->SetValue(true);
  path_->Enable(false);
  if (!demoFile_.empty()) path_->ChangeValue(wxString::FromUTF8(demoFile_));
  speed_->SetValue(links_.replay.speed.load());
  ShowReplayControls(false);
  FindWindow(IDC_MODE_CUSTOM)->Enable(false);
  static_cast<wxRadioButton*>(FindWindow(IDC_MODE_CONSOLE))->SetValue(true);
}

void CPageConnect::ShowReplayControls(bool replay) {
  for (wxWindow* control : replayControls_) control->Show(replay);
  for (wxWindow* control : workingModeControls_) control->Show(!replay);
  Layout();
}

void CPageConnect::ProbeComPorts() {
  wxString typed = port_->GetValue();
  port_->Clear();
  for (const std::string& port : platform::SerialPort::ListPorts())
    port_->Append(wxString::FromUTF8(port));
  if (port_->GetCount() > 0) {
    port_->SetSelection(0);
    choice_.SetMode(SourceMode::Serial);
  } else {
    // A device path typed by hand (any path is a port here) is kept.
    port_->ChangeValue(typed);
  }
}

void CPageConnect::EnableSourceControls(bool serial) {
  path_->Enable(!serial);
  browse_->Enable(!serial);
  port_->Enable(serial);
  baud_->Enable(serial);
}

void CPageConnect::OnConnectionTypeChanged() {
  bool serial = type_->GetSelection() == 0;
  EnableSourceControls(serial);
  choice_.ChooseSource(serial ? SourceMode::Serial : SourceMode::ReplayFile);
  recordOn_->SetValue(serial);
  recordOff_->SetValue(!serial);
  ShowReplayControls(!serial);
  if (serial)
    ProbeComPorts();
  else
    ChooseReplayFile();
}

void CPageConnect::ChooseReplayFile() {
  std::filesystem::path current(path_->GetValue().utf8_string());
  std::string chosen =
      platform::ChooseFileToOpen(this, "Open", current.parent_path().string(),
                                 current.filename().string(), "All Files (*.*)|*.*");
  if (chosen.empty()) return;
  links_.SetChosenReplayPath(chosen);
  path_->ChangeValue(wxString::FromUTF8(chosen));
}

void CPageConnect::OnReplaySpeedChanged() {
  links_.replay.speed = speed_->GetValue();
}

// A link requested is what a later Cancel keeps.
ApplyOutcome CPageConnect::OnApply() {
  ApplyRequest request;
  request.mode = choice_.Mode();
  request.portText = port_->GetValue().utf8_string();
  request.baudText = baud_->GetValue().utf8_string();
  request.replayPath = path_->GetValue().utf8_string();
  ApplyOutcome outcome = choice_.Apply(request);
  if (outcome == ApplyOutcome::SerialRequested || outcome == ApplyOutcome::ReplayRequested)
    TakeOpeningState();
  return outcome;
}

void CPageConnect::TakeOpeningState() {
  opening_.Take(*this);
  openingMode_ = choice_.Mode();
  openingReplayPath_ = links_.ChosenReplayPath();
}

// The controls first, then what the page had already handed on from them: the source, the
// recording switch, the replay's speed, loop and file.
void CPageConnect::GiveBackOpeningState() {
  opening_.Restore();
  const bool serial = type_->GetSelection() == 0;
  EnableSourceControls(serial);
  ShowReplayControls(!serial);
  choice_.SetMode(openingMode_);
  links_.recording.enabled = recordOn_->GetValue();
  links_.replay.speed = speed_->GetValue();
  links_.replay.loop = loop_->GetValue();
  links_.SetChosenReplayPath(openingReplayPath_);
}

void CPageConnect::OnRecordingSwitch(bool on) {
  choice_.SetRecording(on);
}

void CPageConnect::OnLoop() {
  links_.replay.loop = loop_->GetValue();
}

void CPageConnect::CreateModeDialogs(ConfigDialogContext& context) {
  baseMode_ = new CBaseMode(this, context);
  roverDlg_ = new CRoverDlg(this, context);
}

void CPageConnect::OnLinkConnected() {
  if (!links_.SerialLinkOpen()) return;
  // Perhaps another receiver: what the mode dialogs show was read from the one before.
  if (baseMode_) baseMode_->MarkSettingsUnread();
  if (roverDlg_) roverDlg_->MarkSettingsUnread();
  auto checked = [this](int id) {
    auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id));
    return radio && radio->GetValue();
  };
  if (baseMode_ && checked(IDC_MODE_BASE)) {
    baseMode_->OnBnClickedReadRefresh();
  } else if (roverDlg_ && checked(IDC_MODE_ROVER)) {
    roverDlg_->SetTabSelect(true);
    roverDlg_->OnBnClickedReadRefresh();
  }
}

// Escape goes on to the dialog, which leaves as Cancel does; Enter never reaches its buttons.
void CPageConnect::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) return;
  event.Skip();
}
