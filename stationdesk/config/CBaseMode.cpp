#include "stationdesk/config/CBaseMode.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "platform/ControlIds.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/TextFormat.h"
#include "platform/WindowDismiss.h"
#include "stationdesk/config/CBaseCMR.h"
#include "stationdesk/config/CBaseRTCM2.h"
#include "stationdesk/config/CBaseRTCM3.h"
#include "stationdesk/config/CLogDetail.h"
#include "stationdesk/config/ConfigSave.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/core/LinkMessages.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/WxLinkSink.h"

namespace {

using Kind = CBaseMessagePage::Kind;

enum BaseModeControl : int {
  IDC_LAT = 1088,
  IDC_LNG = 1089,
  IDC_HEIGHT = platform::WindowId(5010),
  IDC_TYPE = 1149,
  IDC_USE_FIX = 1186,
  IDC_POSAVE_ON = 1187,
  IDC_TIMEOUT = 1203,
  IDC_RECORD_AUTO = 1153,
  IDC_RECORD_MANUAL = 1154,
  IDC_RECORD_DETAIL = 1160,
  IDC_ANTENNA = 1155,
  IDC_READ_REFRESH = 1156,
  IDC_CONFIG_SAVE = 1157,
};

// Radio ids None, RTCM2, RTCM3, CMR and the Detail button of each port.
constexpr int kPortIds[3][5] = {{1118, 1141, 1142, 1143, 1159},
                                {1119, 1144, 1145, 1146, 11019},
                                {1120, 1147, 1148, 1152, 11020}};
constexpr const char* kPortNames[3] = {"COM1", "COM2", "USB"};

std::string Text(wxTextCtrl* control) {
  return control->GetValue().utf8_string();
}
void SetText(wxTextCtrl* control, const std::string& text) {
  control->ChangeValue(wxString::FromUTF8(text));
}

}  // namespace

CBaseMode::CBaseMode(wxWindow* parent, ConfigDialogContext& context)
    : wxDialog(parent, wxID_ANY, "Base Mode"), context_(context), wait_(*this, IDC_CONFIG_SAVE) {
  ResetPageFlags();
  Build();
  type_->SetSelection(0);
  bridge_ = std::make_unique<platform::MessageBridge>(*this);
  bridge_->Register(WM_CONFIG_REPLIES_PARSED, [this](platform::Message&) -> intptr_t {
    OnReplyParsed();
    return 0;
  });
  context_.sink.SetTarget(LinkTarget::BaseMode, bridge_->GetTarget());
  // Nothing reaches the receiver but by Config&Save, and the next showing follows a read-back.
  platform::DismissRuns(*this, [this] { Hide(); });
}

CBaseMode::~CBaseMode() {
  context_.sink.RemoveTarget(LinkTarget::BaseMode);
}

void CBaseMode::Build() {
  auto* position = new wxStaticBoxSizer(wxVERTICAL, this, "Position");
  wxWindow* box = position->GetStaticBox();
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  auto row = [&](const char* label, wxWindow* control) {
    grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
  };
  latitude_ = new wxTextCtrl(box, IDC_LAT);
  longitude_ = new wxTextCtrl(box, IDC_LNG);
  height_ = new wxTextCtrl(box, IDC_HEIGHT);
  type_ = new wxChoice(box, IDC_TYPE);
  for (const char* item : {"Degree", "DDmm.mm", "DD,mm,ss"}) type_->Append(item);
  row("Lat", latitude_);
  row("Lng", longitude_);
  row("Height(MSL)", height_);
  row("Type", type_);
  position->Add(grid, 0, wxEXPAND | wxALL, 4);
  useFix_ = new wxRadioButton(box, IDC_USE_FIX, "Use fix positon", wxDefaultPosition, wxDefaultSize,
                              wxRB_GROUP);
  posaveOn_ = new wxRadioButton(box, IDC_POSAVE_ON, "Posave on");
  // A radio group always has one checked: this hidden one stands for neither source, as after
  // reading a receiver that has none.
  noSource_ = new wxRadioButton(box, wxID_ANY, "");
  noSource_->Hide();
  timeout_ = new wxTextCtrl(box, IDC_TIMEOUT);
  auto* sourceRow = new wxBoxSizer(wxHORIZONTAL);
  sourceRow->Add(useFix_, 0, wxALL, 4);
  sourceRow->Add(new wxStaticText(box, wxID_ANY, "Auto Base"), 0, wxALL, 4);
  sourceRow->Add(posaveOn_, 0, wxALL, 4);
  sourceRow->Add(timeout_, 0, wxALL, 4);
  position->Add(sourceRow, 0, wxALL, 0);

  auto* output = new wxBoxSizer(wxHORIZONTAL);
  for (int p = 0; p < 3; ++p) {
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, kPortNames[p]);
    wxWindow* g = group->GetStaticBox();
    PortRadios& radios = ports_[static_cast<size_t>(p)];
    radios.none =
        new wxRadioButton(g, kPortIds[p][0], "None", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    radios.rtcm2 = new wxRadioButton(g, kPortIds[p][1], "RTCM2");
    radios.rtcm3 = new wxRadioButton(g, kPortIds[p][2], "RTCM3");
    radios.cmr = new wxRadioButton(g, kPortIds[p][3], "CMR");
    chosen_[static_cast<size_t>(p)] = radios.none;
    for (wxWindow* w : {static_cast<wxWindow*>(radios.none), static_cast<wxWindow*>(radios.rtcm2),
                        static_cast<wxWindow*>(radios.rtcm3), static_cast<wxWindow*>(radios.cmr),
                        static_cast<wxWindow*>(new wxButton(g, kPortIds[p][4], "Detail"))})
      group->Add(w, 0, wxALL, 2);
    output->Add(group, 1, wxEXPAND | wxALL, 4);
    Bind(
        wxEVT_RADIOBUTTON, [this, p](wxCommandEvent&) { OnNone(p); }, kPortIds[p][0]);
    Bind(
        wxEVT_RADIOBUTTON, [this, p](wxCommandEvent&) { OnKindRadio(p, Kind::Rtcm2); },
        kPortIds[p][1]);
    Bind(
        wxEVT_RADIOBUTTON, [this, p](wxCommandEvent&) { OnKindRadio(p, Kind::Rtcm3); },
        kPortIds[p][2]);
    Bind(
        wxEVT_RADIOBUTTON, [this, p](wxCommandEvent&) { OnKindRadio(p, Kind::Cmr); },
        kPortIds[p][3]);
    Bind(
        wxEVT_BUTTON, [this, p](wxCommandEvent&) { OnDetail(p); }, kPortIds[p][4]);
  }

  auto* recording = new wxStaticBoxSizer(wxHORIZONTAL, this, "Data Recording Mode");
  wxWindow* r = recording->GetStaticBox();
  recordAuto_ =
      new wxRadioButton(r, IDC_RECORD_AUTO, "Auto", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  recordManual_ = new wxRadioButton(r, IDC_RECORD_MANUAL, "Manual");
  recording->Add(recordAuto_, 0, wxALL, 4);
  recording->Add(recordManual_, 0, wxALL, 4);
  recording->Add(new wxButton(r, IDC_RECORD_DETAIL, "Detail"), 0, wxALL, 4);

  auto* antennaRow = new wxBoxSizer(wxHORIZONTAL);
  antenna_ = new wxTextCtrl(this, IDC_ANTENNA);
  antennaRow->Add(new wxStaticText(this, wxID_ANY, "Antenna Height"), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 4);
  antennaRow->Add(antenna_, 0, wxALL, 4);
  antennaRow->Add(new wxStaticText(this, wxID_ANY, "Metre"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, IDC_READ_REFRESH, "Read&&Refresh"), 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, IDC_CONFIG_SAVE, "Config&&Save"), 0, wxLEFT, 6);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(position, 0, wxEXPAND | wxALL, 6);
  column->Add(output, 0, wxEXPAND | wxALL, 2);
  column->Add(recording, 0, wxEXPAND | wxALL, 6);
  column->Add(antennaRow, 0, wxALL, 2);
  column->Add(buttons, 0, wxEXPAND | wxALL, 6);
  SetSizerAndFit(column);

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedReadRefresh(); }, IDC_READ_REFRESH);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedConfigSave(); }, IDC_CONFIG_SAVE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnRecordingDetail(); }, IDC_RECORD_DETAIL);
  Bind(
      wxEVT_CHOICE, [this](wxCommandEvent&) { OnTypeChanged(); }, IDC_TYPE);
}

void CBaseMode::ResetPageFlags() {
  for (MessagePageFlags* flags : {&rtcm3Flags_, &rtcm2Flags_, &cmrFlags_, &fileFlags_})
    flags->Reset();
}

MessagePageFlags& CBaseMode::FlagsOf(Kind kind) {
  switch (kind) {
    case Kind::Rtcm3:
      return rtcm3Flags_;
    case Kind::Rtcm2:
      return rtcm2Flags_;
    case Kind::Cmr:
      return cmrFlags_;
    case Kind::FileLogging:
      return fileFlags_;
  }
  return fileFlags_;
}

namespace {

template <class Page>
bool RunPageOf(wxWindow* parent, ConfigDialogContext& context, MessagePageFlags& flags, int port) {
  Page page(parent, context, flags, port);
  platform::RunModal(page);
  return page.Stored();
}

using PageRunner = bool (*)(wxWindow*, ConfigDialogContext&, MessagePageFlags&, int);
constexpr std::pair<Kind, PageRunner> kPageRunners[] = {{Kind::Rtcm3, RunPageOf<CBaseRTCM3>},
                                                        {Kind::Rtcm2, RunPageOf<CBaseRTCM2>},
                                                        {Kind::Cmr, RunPageOf<CBaseCMR>},
                                                        {Kind::FileLogging, RunPageOf<CLogDetail>}};

}  // namespace

bool CBaseMode::RunPage(Kind kind, int portIndex) {
  for (const auto& [pageKind, run] : kPageRunners)
    if (pageKind == kind) return run(this, context_, FlagsOf(kind), portIndex);
  return false;
}

wxRadioButton* CBaseMode::RadioOf(const PortRadios& radios, Kind kind) const {
  switch (kind) {
    case Kind::Rtcm3:
      return radios.rtcm3;
    case Kind::Rtcm2:
      return radios.rtcm2;
    case Kind::Cmr:
      return radios.cmr;
    case Kind::FileLogging:
      break;
  }
  return radios.none;
}

void CBaseMode::OnBnClickedReadRefresh() {
  rtcm3Flags_.reload.fill(true);
  StartReadback(ConfigDialog::Base, context_.state, context_.sender);
  if (context_.sender.LinkOpen()) wait_.Started();
}

BasePositionSource CBaseMode::ShownSource() const {
  return useFix_->GetValue()     ? BasePositionSource::Fixed
         : posaveOn_->GetValue() ? BasePositionSource::Averaging
                                 : BasePositionSource::None;
}

void CBaseMode::OnBnClickedConfigSave() {
  BaseSaveForm form;
  form.type = static_cast<AngleForm>(std::max(type_->GetSelection(), 0));
  form.source = ShownSource();
  form.latitude = Text(latitude_);
  form.longitude = Text(longitude_);
  form.height = Text(height_);
  form.posaveTimeout = Text(timeout_);
  form.antennaHeight = Text(antenna_);
  // Until a read-back's end the fields stand for what the receiver held before.
  if (shown_) shown_->current = wait_.SettingsRead();
  ConfigSaveResult result =
      BaseConfigSave(form, context_.state, context_.logs, context_.sender, shown_);
  if (wait_.TakeSaveResult(result)) rtcm3Flags_.reload.fill(true);
}

void CBaseMode::OnReplyParsed() {
  wait_.Completed();
  CompleteReadback(context_.state, context_.logs);
  ResetPageFlags();
  LogConfigBlock& received = context_.state.receivedLogConfig;
  std::array<unsigned, 3> families{};
  {
    platform::ReaderWriterLock::Shared lock(context_.state.receiverStateLock);
    // The receiver reports degrees: the type shows them as such, so an unchanged save sends the
    // same position.
    type_->SetSelection(static_cast<int>(AngleForm::Degrees));
    shownType_ = AngleForm::Degrees;
    SetText(latitude_, received.fixedLatitude);
    SetText(longitude_, received.fixedLongitude);
    SetText(height_, MarkerHeightText(received.fixedHeight, received.antenna));
    noSource_->SetValue(true);
    recordAuto_->SetValue(false);
    recordManual_->SetValue(false);
    if (received.positionAveragingOn) {
      SetText(timeout_, received.positionAveragingText);
      posaveOn_->SetValue(true);
    } else if (!received.fixedLatitude.empty()) {
      useFix_->SetValue(true);
    }
    SetText(antenna_, received.antenna);
    shown_ = BaseShownTexts{Text(latitude_), Text(longitude_), Text(height_), Text(timeout_),
                            Text(antenna_),  ShownSource(),    true};
    if (platform::EqualsNoCase(received.logFileMode, "MANUAL")) recordManual_->SetValue(true);
    if (platform::EqualsNoCase(received.logFileMode, "AUTO")) recordAuto_->SetValue(true);
    SetTitle(wxString::FromUTF8("Base Mode(" + received.logListText + ")"));
    for (int p = 0; p < 3; ++p)
      families[static_cast<size_t>(p)] = FamiliesOn(received.portLogMaps[MessagePort(p)]);
  }
  std::string warning = FamilyWarningText(families[0]);
  if (!warning.empty()) platform::MessageBox(this, warning, "", platform::MB_OK);
  for (size_t p = 0; p < 3; ++p) {
    unsigned highest = HighestFamily(families[p]);
    PortRadios& radios = ports_[p];
    radios.rtcm3->SetValue(highest == FamilyRtcm3);
    radios.rtcm2->SetValue(highest == FamilyRtcm2);
    radios.cmr->SetValue(highest == FamilyCmr);
    radios.none->SetValue(highest == 0);
    for (wxRadioButton* radio : {radios.none, radios.rtcm2, radios.rtcm3, radios.cmr})
      if (radio->GetValue()) chosen_[p] = radio;
  }
  ShowModeDialog(context_, *this);
}

// The kind radios and "None" switch the differential messages of the pages only: the port's
// other logs, which this dialog does not show, stay as the receiver reported them, and so does a
// message no page has a row for. A page left without Finish
// takes the radio back, and with it the kinds it turned off, so the dialog shows what a save
// sends.
void CBaseMode::OnKindRadio(int portIndex, Kind kind) {
  const auto port = static_cast<size_t>(portIndex);
  PortLogMap& edited = context_.logs.edited[MessagePort(portIndex)];
  PortLogMap before = CopyPortLogMap(edited);
  int keep = CBaseMessagePage::DiffKind(kind);
  for (auto& [name, entry] : edited)
    if (entry && entry->kind != keep && IsBaseOwnedName(name)) entry->trigger = "OFF";
  if (RunPage(kind, portIndex)) {
    chosen_[port] = RadioOf(ports_[port], kind);
    return;
  }
  edited = std::move(before);
  if (chosen_[port]) chosen_[port]->SetValue(true);
}

void CBaseMode::OnNone(int portIndex) {
  for (auto& [name, entry] : context_.logs.edited[MessagePort(portIndex)])
    if (entry && IsBaseOwnedName(name)) entry->trigger = "OFF";
  chosen_[static_cast<size_t>(portIndex)] = ports_[static_cast<size_t>(portIndex)].none;
}

void CBaseMode::OnDetail(int portIndex) {
  const PortRadios& radios = ports_[static_cast<size_t>(portIndex)];
  if (radios.rtcm3->GetValue())
    OnKindRadio(portIndex, Kind::Rtcm3);
  else if (radios.rtcm2->GetValue())
    OnKindRadio(portIndex, Kind::Rtcm2);
  else if (radios.cmr->GetValue())
    OnKindRadio(portIndex, Kind::Cmr);
}

void CBaseMode::OnTypeChanged() {
  auto type = static_cast<AngleForm>(std::max(type_->GetSelection(), 0));
  for (auto [edit, field] : {std::pair{latitude_, &kLatitudeField}, {longitude_, &kLongitudeField}})
    if (auto converted = ConvertAngleText(shownType_, type, Text(edit), *field))
      SetText(edit, *converted);
  shownType_ = type;
}

void CBaseMode::OnRecordingDetail() {
  RunPage(Kind::FileLogging, 0);
}
