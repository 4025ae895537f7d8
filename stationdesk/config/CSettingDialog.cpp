/*
 * Edits a receiver's configuration on one page and exchanges it as binary command frames over the
 * serial link. SendAwaited sends one command at a time and starts a wait, which a matching reply
 * or the timer ends. A configuration reply is copied to block_ and ShowValues fills the controls
 * from it; saving goes the other way, from Entry() through CheckRtkSave to a packed payload. The
 * position is held in storedPosition_ as ECEF whatever form the edits show, and positionTaken_
 * tells whether their texts have been converted yet. Saving requires a configuration read first.
 */
#include "stationdesk/config/CSettingDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "stationdesk/config/CConnectionSettings.h"
#include "stationdesk/config/StreamDetailText.h"
#include "stationdesk/core/BinaryCommandFrame.h"
#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/CSerialConnection.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/LinkMessages.h"
#include "stationdesk/core/WxLinkSink.h"

namespace {

enum SettingControl : int {
  IDC_GPS = 1001,
  IDC_GLO = 1002,
  IDC_BEIDOU = 1003,
  IDC_MODE = 1005,
  IDC_POS_X = 1006,
  IDC_POS_Y = 1007,
  IDC_POS_Z = 1008,
  IDC_SETTING = 1009,
  IDC_DELTA_E = 1010,
  IDC_DELTA_N = 1011,
  IDC_DELTA_U = 1012,
  IDC_LOG_OFF = 1017,
  IDC_LOG_SD = 1018,
  IDC_LOG_USB = 1019,
  IDC_REFRESH = 1020,
  IDC_FACTORY_RESET = 1021,
  IDC_SAVE = 1022,
  IDC_RESTART = 1023,
  IDC_ELEVATION = 1026,
  IDC_INPUT_TEXT = 2013,
  IDC_INPUT_FORMAT = 2014,
  IDC_OUTPUT_TEXT = 2015,
  IDC_OUTPUT_FORMAT = 2016,
  IDC_INPUT_EDIT = 11017,
  IDC_OUTPUT_EDIT = 11018,
};

// These tables run parallel to the control arrays by index. ShowValues and Entry() rely on 0, 1
// and 2 being GPS, GLO and BeiDou in systems_.
constexpr int kSystemIds[3] = {IDC_GPS, IDC_GLO, IDC_BEIDOU};
constexpr const char* kSystemLabels[3] = {"GPS", "GLO", "BeiDou"};
constexpr int kPositionIds[3] = {IDC_POS_X, IDC_POS_Y, IDC_POS_Z};
constexpr int kDeltaIds[3] = {IDC_DELTA_E, IDC_DELTA_N, IDC_DELTA_U};
// The index is the log option itself: 0 for Off, 1 for SD Card and 2 for USB, as CheckedLogOption
// returns it.
constexpr int kLogIds[3] = {IDC_LOG_OFF, IDC_LOG_SD, IDC_LOG_USB};
constexpr const char* kLogLabels[3] = {"Off", "SD Card", "USB"};
constexpr int kNmeaIds[7] = {1027, 1043, 1044, 1045, 1046, 1047, 1048};
// The buttons a pending command disables; "Refresh" stays.
constexpr int kCommandButtons[3] = {IDC_FACTORY_RESET, IDC_SAVE, IDC_RESTART};

constexpr const char* kCaption = "Stationdesk";
constexpr const char* kBusy = "Programe is busy, Please wait some times.";
constexpr const char* kNoDevice = "Please Connect the zelmor dev and try again.";

std::string Text(const wxTextCtrl* control) {
  return control->GetValue().utf8_string();
}
// ChangeValue sends no text event, so filling the page does not look like typing.
void SetText(wxTextCtrl* control, const std::string& text) {
  control->ChangeValue(wxString::FromUTF8(text));
}

}  // namespace

CSettingDialog::CSettingDialog(wxWindow* parent, ReceiverPagesContext& context)
    : wxPanel(parent, 315), context_(context), replyTimer_(this) {
  // Build comes first, because BindHandlers walks the position edits and they must exist by then.
  Build();
  BindHandlers();
  // EditStream opens the connection dialog through this function alone and does nothing if it is
  // empty.
  streamEditor_ = [this](int kind, const StreamSetting& current) {
    return RunConnectionSettings(kind, current);
  };
  bridge_ = std::make_unique<platform::MessageBridge>(*this);
  bridge_->Register(WM_BINARY_REPLY_DATA, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      OnBinaryReplyData(static_cast<uint16_t>(link->wParam), link->PayloadAs<ConfigReplyBlock>());
    return 0;
  });
  // Here lParam carries the result code, and zero means success.
  bridge_->Register(WM_BINARY_REPLY_RESULT, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      OnCommandResult(static_cast<uint16_t>(link->wParam), link->lParam == 0);
    return 0;
  });
  context_.sink.SetTarget(LinkTarget::SettingDialog, bridge_->GetTarget());
}

CSettingDialog::~CSettingDialog() {
  // Taken out of the sink before the bridge and the controls are destroyed, so no further reply is
  // directed at a dying panel.
  context_.sink.RemoveTarget(LinkTarget::SettingDialog);
  replyTimer_.Stop();
}

void CSettingDialog::Build() {
  // Four columns, used as two pairs of label and control. Each row must fill its four cells, or
  // the controls after it shift sideways.
  auto* grid = new wxFlexGridSizer(4, wxSize(8, 4));
  auto label = [&](const char* text) {
    grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
  };
  auto edit = [&](int id, long style = 0) {
    auto* control = new wxTextCtrl(this, id, "", wxDefaultPosition, wxDefaultSize, style);
    grid->Add(control, 1, wxEXPAND);
    return control;
  };

  label("Position Mode");
  mode_ = new wxChoice(this, IDC_MODE);
  mode_->Append("Rover");
  mode_->Append("Base");
  grid->Add(mode_, 1, wxEXPAND);
  label("Elevation Mask");
  elevation_ = edit(IDC_ELEVATION);

  auto* systems = new wxBoxSizer(wxHORIZONTAL);
  for (size_t i = 0; i < 3; ++i) {
    systems_[i] = new wxCheckBox(this, kSystemIds[i], kSystemLabels[i]);
    systems->Add(systems_[i], 0, wxRIGHT, 8);
  }
  label("Navigation System");
  grid->Add(systems);
  label("Position Setting");
  setting_ = new wxChoice(this, IDC_SETTING);
  // The index of an entry is used as the setting value, for instance in SetSelection(SettingEcef),
  // so the order here must match those constants.
  for (const char* entry : {"Lat/Lon/Height (deg/m)", "Lat/Lon/Height (dms/m)", "X/Y/Z-ECEF (m)",
                            "RTCM Antenna Position"})
    setting_->Append(entry);
  grid->Add(setting_, 1, wxEXPAND);

  for (size_t i = 0; i < 3; ++i) {
    // Rows two and three get an empty label, which still takes up its cell and keeps the columns
    // in line.
    label(i == 0 ? "Position" : "");
    position_[i] = edit(kPositionIds[i]);
    label(i == 0 ? "Delta E/N/U" : "");
    delta_[i] = edit(kDeltaIds[i]);
  }

  label("Input/Output");
  inputText_ = edit(IDC_INPUT_TEXT, wxTE_READONLY);
  inputFormat_ = edit(IDC_INPUT_FORMAT, wxTE_READONLY);
  grid->Add(new wxButton(this, IDC_INPUT_EDIT, "...", wxDefaultPosition, wxSize(40, -1)));
  label("Solution Output");
  outputText_ = edit(IDC_OUTPUT_TEXT, wxTE_READONLY);
  outputFormat_ = edit(IDC_OUTPUT_FORMAT, wxTE_READONLY);
  grid->Add(new wxButton(this, IDC_OUTPUT_EDIT, "...", wxDefaultPosition, wxSize(40, -1)));
  grid->AddGrowableCol(1);
  grid->AddGrowableCol(3);

  // One group, one choice; a hidden fourth button stands for none, as before a read.
  auto* logs = new wxBoxSizer(wxHORIZONTAL);
  logs->Add(new wxStaticText(this, wxID_ANY, "Log File"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  for (size_t i = 0; i < 3; ++i) {
    logOptions_[i] = new wxRadioButton(this, kLogIds[i], kLogLabels[i], wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    logs->Add(logOptions_[i], 0, wxRIGHT, 8);
  }
  noLogOption_ = new wxRadioButton(this, wxID_ANY, "");
  noLogOption_->Hide();
  noLogOption_->SetValue(true);

  auto* rates = new wxFlexGridSizer(7, wxSize(6, 2));
  // Seven names fill the first row and the seven boxes the second, so each name stands above its
  // box as long as both lists have the same order.
  for (const char* name : kNmeaRateNames) rates->Add(new wxStaticText(this, wxID_ANY, name));
  const wxString choices[] = {"off", "5"};
  for (size_t i = 0; i < 7; ++i) {
    nmea_[i] = new wxComboBox(this, kNmeaIds[i], "", wxDefaultPosition, wxSize(70, -1), 2, choices);
    rates->Add(nmea_[i]);
  }

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  for (auto [id, text] : {std::pair<int, const char*>{IDC_FACTORY_RESET, "Factory Reset"},
                          {IDC_REFRESH, "Refresh"},
                          {IDC_SAVE, "Save"},
                          {IDC_RESTART, "Restart"}})
    buttons->Add(new wxButton(this, id, text), 0, wxRIGHT, 6);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 8);
  column->Add(logs, 0, wxALL, 8);
  column->Add(new wxStaticText(this, wxID_ANY, "NMEA (Hz)"), 0, wxLEFT | wxTOP, 8);
  column->Add(rates, 0, wxALL, 8);
  column->Add(buttons, 0, wxALL, 8);
  SetSizer(column);
  // Factory Reset, Save and Restart stay off until a reply enables them; Refresh is left on to
  // fetch the first one.
  EnableButtons(false);
}

void CSettingDialog::BindHandlers() {
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, IDC_REFRESH);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetFactory(); }, IDC_FACTORY_RESET);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, IDC_SAVE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnRestart(); }, IDC_RESTART);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedInputConnection(); }, IDC_INPUT_EDIT);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedSolutionOutput(); }, IDC_OUTPUT_EDIT);
  Bind(
      wxEVT_CHOICE, [this](wxCommandEvent&) { OnPositionModeChanged(); }, IDC_MODE);
  Bind(
      wxEVT_CHOICE, [this](wxCommandEvent&) { OnPositionSettingChanged(); }, IDC_SETTING);
  for (wxTextCtrl* edit : position_)
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
      OnPositionKillFocus();
      // Skip passes the event on, as the text control needs it for its own handling of the lost
      // focus.
      event.Skip();
    });
  for (size_t i = 0; i < 3; ++i)
    Bind(
        wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { CheckLogOption(static_cast<int>(i)); },
        kLogIds[i]);
  Bind(
      wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); }, replyTimer_.GetId());
}

void CSettingDialog::EnableButtons(bool enable) {
  for (int id : kCommandButtons) FindWindow(id)->Enable(enable);
  // Disabling leaves Refresh alone, so this line just makes sure that it is usable along with the
  // others.
  if (enable) FindWindow(IDC_REFRESH)->Enable();
}

// An empty frame means that none could be built; nothing is written then and the result is false.
bool CSettingDialog::SendFrame(uint16_t id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame = BuildCommandFrame(id, payload);
  return !frame.empty() && context_.serial.SendBytes(frame);
}

// Checks in turn for a pending command, an open serial link and, for a save, a configuration
// already read. Each refusal shows its message and returns before the wait, the buttons or
// configRead_ change.
void CSettingDialog::SendAwaited(uint16_t id, const std::vector<uint8_t>& payload) {
  if (wait_.Busy()) {
    platform::MessageBox(this, kBusy, "", platform::MB_OK);
    return;
  }
  // A running replay is no link: a frame written into the recording would corrupt it.
  if (ChooseFrameRoute(context_.serial.IsOpen()) != FrameRoute::Serial) {
    platform::MessageBox(this, id == SetConfig ? "Failed to connect!" : kNoDevice, "",
                         platform::MB_OK);
    return;
  }
  if (id == SetConfig && !configRead_) {
    platform::MessageBox(this, kRtkNotRead, "", platform::MB_OK);
    return;
  }
  // Until its data comes the page stands for the configuration before.
  if (id == GetConfig || id == FactoryReset) configRead_ = false;
  // The wait starts before the frame goes out, so that a reply finds the wait it is meant to end.
  wait_.Start(id);
  EnableButtons(false);
  // A timer still running from an earlier command is kept, as OnTimer serves whichever wait is
  // current.
  if (!replyTimer_.IsRunning()) replyTimer_.Start(kReplyTimerMs);
  SendFrame(id, payload);
}

void CSettingDialog::OnRefresh() {
  SendAwaited(GetConfig, {});
}

void CSettingDialog::OnResetFactory() {
  SendAwaited(FactoryReset, {});
}

// Restart goes out without a wait, so no time-out message follows it. The user is told to
// reconnect and refresh instead.
void CSettingDialog::OnRestart() {
  if (wait_.Busy()) {
    platform::MessageBox(this, kBusy, "", platform::MB_OK);
    return;
  }
  EnableButtons(false);
  if (!context_.serial.IsOpen()) {
    platform::MessageBox(this, kNoDevice, "", platform::MB_OK);
    return;
  }
  SendFrame(Restart, {});
  platform::MessageBox(this, "Please reconnect the board and refresh after some minute.", "",
                       platform::MB_OK);
}

void CSettingDialog::OnApply() {
  if (wait_.Busy()) {
    platform::MessageBox(this, kBusy, "", platform::MB_OK);
    return;
  }
  // Save can be reached before an edit has lost the focus, so new texts are converted here.
  // Unchanged texts are skipped, which keeps the stored position from being replaced by one parsed
  // from its displayed form.
  if (PositionEditTexts() != positionTaken_) OnPositionKillFocus();
  RtkSaveCheck check = CheckRtkSave(Entry());
  if (!check.refusal.empty()) {
    platform::MessageBox(this, check.refusal, "", platform::MB_OK);
    return;
  }
  SendAwaited(SetConfig, PackSetConfigPayload(check.config));
}

// The first tick after an answered wait just stops the timer. While a wait is pending each tick
// counts towards its time-out, and when Tick reports that it has run out, the buttons come back
// before the message is shown.
void CSettingDialog::OnTimer() {
  if (!wait_.Busy()) {
    replyTimer_.Stop();
    return;
  }
  if (!wait_.Tick()) return;
  replyTimer_.Stop();
  EnableButtons(true);
  platform::MessageBox(this, kRtkNoAnswer, "", platform::MB_OK);
}

void CSettingDialog::OnBinaryReplyData(uint16_t id, const ConfigReplyBlock* block) {
  // A late or foreign reply ends no other command's wait.
  if (!wait_.Answer(id)) return;
  replyTimer_.Stop();
  if (id != GetConfig || !block) return;
  // The block belongs to the message, so the page keeps a copy, from which DiscardEdits can fill
  // the controls again later.
  block_ = *block;
  ShowConfig();
}

// The buttons come back on any result, even one that leaves the wait open. A command pressed in
// that gap is met by the busy message in SendAwaited.
void CSettingDialog::OnCommandResult(uint16_t id, bool success) {
  EnableButtons(true);
  RtkResultOutcome outcome = RtkResult(id, success);
  // A result that does not end the wait (a successful reset or read) leaves the time-out running,
  // so a data reply that never comes cannot keep the page busy.
  if (outcome.endsWait && wait_.Answer(id)) replyTimer_.Stop();
  if (!outcome.text.empty()) platform::MessageBox(this, outcome.text, kCaption, platform::MB_OK);
}

void CSettingDialog::ShowConfig() {
  EnableButtons(true);
  // The two flags differ: a new read or a factory reset clears configRead_ and so blocks saving,
  // but leaves configShown_ set, so DiscardEdits can still return to the last block.
  configShown_ = true;
  configRead_ = true;
  ShowValues();
}

void CSettingDialog::DiscardEdits() {
  if (configShown_)
    ShowValues();
  else
    ClearValues();
}

// Returns the page to its state before any read. The received periods, delta and mask become
// empty, so Entry() passes on that there are no receiver values.
void CSettingDialog::ClearValues() {
  mode_->SetSelection(wxNOT_FOUND);
  setting_->SetSelection(wxNOT_FOUND);
  for (wxCheckBox* system : systems_) system->SetValue(false);
  SetPositionEdits({});
  EnablePositionEdits(true);
  storedPosition_ = {};
  for (wxTextCtrl* edit : delta_) SetText(edit, "");
  SetText(elevation_, "");
  CheckLogOption(-1);
  for (wxComboBox* rate : nmea_) rate->SetValue("");
  input_ = output_ = {};
  receivedPeriods_.reset();
  receivedDelta_.reset();
  receivedMask_.reset();
  for (wxTextCtrl* text : {inputText_, inputFormat_, outputText_, outputFormat_}) SetText(text, "");
}

// Decodes block_ anew on each call, so the fields it writes lose their edits and take the
// receiver's values again.
void CSettingDialog::ShowValues() {
  RtkConfig config = ReadConfigBlock(block_);
  RtkShownConfig shown = ShowRtkConfig(config);
  mode_->SetSelection(shown.positionMode);
  systems_[0]->SetValue(shown.gps);
  systems_[1]->SetValue(shown.glonass);
  systems_[2]->SetValue(shown.beidou);
  if (shown.fromRtcm) {
    setting_->SetSelection(SettingFromRtcm);
    EnablePositionEdits(false);
  } else {
    // The block's position is taken as ECEF, so the setting changes to that form whichever one the
    // user had chosen before.
    setting_->SetSelection(SettingEcef);
    storedPosition_ = config.position;
    SetPositionEdits(shown.position);
    EnablePositionEdits(true);
  }
  for (size_t i = 0; i < 3; ++i) SetText(delta_[i], shown.delta[i]);
  SetText(elevation_, shown.elevation);
  CheckLogOption(shown.logOption);
  for (size_t i = 0; i < nmea_.size(); ++i) nmea_[i]->SetValue(shown.nmeaRates[i]);
  // Kept beside the displayed texts and handed back in Entry(), so the save check sees what the
  // receiver reported as well as what the page shows.
  receivedPeriods_ = config.nmeaPeriods;
  receivedDelta_ = config.delta;
  receivedMask_ = config.constellationMask;
  // The full streams, including the detail, live here; the read-only boxes show just a text and a
  // format made from them.
  input_ = config.input;
  output_ = config.output;
  SetText(inputText_, shown.input.text);
  SetText(inputFormat_, shown.input.format);
  SetText(outputText_, shown.output.text);
  SetText(outputFormat_, shown.output.format);
}

PositionTexts CSettingDialog::PositionEditTexts() const {
  return {Text(position_[0]), Text(position_[1]), Text(position_[2])};
}

void CSettingDialog::SetPositionEdits(const PositionTexts& texts) {
  for (size_t i = 0; i < 3; ++i) SetText(position_[i], texts[i]);
  // Texts written by the program count as taken, so OnApply does not convert them unless the user
  // edits them.
  positionTaken_ = texts;
}

void CSettingDialog::EnablePositionEdits(bool enable) {
  for (wxTextCtrl* edit : position_) edit->Enable(enable);
}

// Empties what depends on the mode: the position, its setting, the deltas and the input stream,
// whose kind is the mode itself. The solution output, log option and rates stay.
void CSettingDialog::OnPositionModeChanged() {
  setting_->SetSelection(wxNOT_FOUND);
  SetPositionEdits({});
  for (wxTextCtrl* edit : delta_) SetText(edit, "");
  SetText(inputText_, "");
  SetText(inputFormat_, "");
  input_ = {};
  storedPosition_ = {};
}

void CSettingDialog::OnPositionSettingChanged() {
  int setting = setting_->GetSelection();
  // Filled edits are rewritten in the new form from storedPosition_, not by parsing what they
  // show. Where PositionTextsFor gives nothing, the texts remain as they are.
  if (PositionTextsFilled(PositionEditTexts()))
    if (std::optional<PositionTexts> texts = PositionTextsFor(setting, storedPosition_))
      SetPositionEdits(*texts);
  EnablePositionEdits(setting != SettingFromRtcm);
}

void CSettingDialog::OnPositionKillFocus() {
  PositionTexts texts = PositionEditTexts();
  // Texts that don't convert under the current setting leave both fields untouched. They then
  // still differ from positionTaken_, so OnApply tries them once more.
  if (std::optional<EcefPosition> ecef = EcefFromPositionTexts(setting_->GetSelection(), texts)) {
    storedPosition_ = *ecef;
    positionTaken_ = texts;
  }
}

int CSettingDialog::CheckedLogOption() const {
  for (size_t i = 0; i < 3; ++i)
    if (logOptions_[i]->GetValue()) return static_cast<int>(i);
  // Reached when the hidden button holds the choice, meaning that no log option is known.
  return -1;
}

void CSettingDialog::CheckLogOption(int option) {
  if (option >= 0 && option < 3)
    logOptions_[static_cast<size_t>(option)]->SetValue(true);
  else
    noLogOption_->SetValue(true);
}

// Gathers the page without judging it: an empty choice goes in as -1 and texts go in as typed, for
// CheckRtkSave to accept or refuse.
RtkPageEntry CSettingDialog::Entry() {
  RtkPageEntry entry;
  entry.positionMode = mode_->GetSelection();
  entry.positionSetting = setting_->GetSelection();
  entry.position = PositionEditTexts();
  entry.storedPosition = storedPosition_;
  for (size_t i = 0; i < 3; ++i) entry.delta[i] = Text(delta_[i]);
  entry.gps = systems_[0]->GetValue();
  entry.glonass = systems_[1]->GetValue();
  entry.beidou = systems_[2]->GetValue();
  entry.elevation = Text(elevation_);
  entry.input = input_;
  entry.output = output_;
  entry.inputShown = Text(inputText_);
  entry.outputShown = Text(outputText_);
  entry.logOption = CheckedLogOption();
  for (size_t i = 0; i < nmea_.size(); ++i) entry.nmeaRates[i] = nmea_[i]->GetValue().utf8_string();
  entry.receivedPeriods = receivedPeriods_;
  entry.receivedDelta = receivedDelta_;
  entry.receivedMask = receivedMask_;
  return entry;
}

std::optional<StreamSetting> CSettingDialog::RunConnectionSettings(int kind,
                                                                   const StreamSetting& current) {
  CConnectionSettings settings(this, kind, current.type, current.format, current.detail,
                               context_.settingsFilePath);
  // Leaving the dialog other than by OK gives no value, which EditStream takes as no change.
  if (platform::RunModal(settings) != wxID_OK) return std::nullopt;
  return StreamSetting{settings.Type(), settings.Format(), settings.Detail()};
}

// The stream parameter refers to input_ or output_ itself, so it is replaced just once the edit
// has been accepted, and both boxes are then rewritten to match it.
void CSettingDialog::EditStream(int kind, StreamSetting& stream, wxTextCtrl* text,
                                wxTextCtrl* format, bool solution) {
  if (!streamEditor_) return;
  std::optional<StreamSetting> edited = streamEditor_(kind, stream);
  if (!edited) return;
  // A refused detail takes nothing: a new type with the old detail would send a wrong stream.
  if (!DetailFits(edited->detail)) {
    platform::MessageBox(this, kDetailTooLong, "", platform::MB_OK);
    return;
  }
  stream = *edited;
  StreamShown shown = solution ? ShownSolutionOutput(stream) : ShownInputStream(stream);
  SetText(text, shown.text);
  SetText(format, shown.format);
}

void CSettingDialog::OnBnClickedInputConnection() {
  int mode = mode_->GetSelection();
  // The mode index doubles as the kind of input stream, 0 for Rover and 1 for Base. With nothing
  // selected it is -1, which names no kind.
  if (mode != 0 && mode != 1) {
    platform::MessageBox(this, "Please select the Position Mode!", "", platform::MB_OK);
    return;
  }
  EditStream(mode, input_, inputText_, inputFormat_, false);
}

void CSettingDialog::OnBnClickedSolutionOutput() {
  // The solution output has a kind of its own, so it can be edited before a position mode is
  // chosen.
  EditStream(KindSolutionOutput, output_, outputText_, outputFormat_, true);
}
