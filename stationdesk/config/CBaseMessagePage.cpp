#include "stationdesk/config/CBaseMessagePage.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/ControlIds.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "stationdesk/config/CRovelTabLog.h"
#include "stationdesk/config/MessagePageLogic.h"
#include "stationdesk/core/ReceiverState.h"

namespace {

constexpr int kDefaultButton = 1158;

}  // namespace

LogPort MessagePort(int portIndex) {
  static constexpr LogPort kPorts[] = {PortCom1, PortCom2, PortUsb};
  return portIndex >= 0 && portIndex < 3 ? kPorts[portIndex] : PortCom1;
}

const char* CBaseMessagePage::Caption(Kind kind) {
  switch (kind) {
    case Kind::Rtcm3:
      return "Select Option For RTCM3";
    case Kind::Rtcm2:
      return "Select Option For RTCM2";
    case Kind::Cmr:
      return "Select Option For CMR";
    case Kind::FileLogging:
      return "Select option for output emmc/sd file";
  }
  return "";
}

int CBaseMessagePage::FinishId(Kind kind) {
  switch (kind) {
    case Kind::Rtcm2:
      return 3;
    case Kind::FileLogging:
      return 1185;
    default:
      return 1174;
  }
}

std::span<const MessageRow> CBaseMessagePage::Rows(Kind kind) {
  switch (kind) {
    case Kind::Rtcm3:
      return Rtcm3Messages();
    case Kind::Rtcm2:
      return Rtcm2Messages();
    case Kind::Cmr:
      return CmrMessages();
    case Kind::FileLogging:
      return FileLogMessages();
  }
  return {};
}

int CBaseMessagePage::DiffKind(Kind kind) {
  switch (kind) {
    case Kind::Rtcm2:
      return KindRtcm2;
    case Kind::Rtcm3:
      return KindRtcm3;
    case Kind::Cmr:
      return KindCmr;
    case Kind::FileLogging:
      return KindReceived;
  }
  return KindReceived;
}

CBaseMessagePage::CBaseMessagePage(wxWindow* parent, Kind kind, ConfigDialogContext& context,
                                   MessagePageFlags& flags, int portIndex)
    : wxDialog(parent, wxID_ANY, Caption(kind)),
      kind_(kind),
      context_(context),
      flags_(flags),
      portIndex_(portIndex) {
  std::span<const MessageRow> rows = Rows(kind);
  const int columns = rows.size() > 12 ? 3 : 1;
  auto* grid = new wxFlexGridSizer(columns * 2, 4, 8);
  for (const MessageRow& row : rows) {
    wxArrayString choices;
    for (std::string_view choice : row.choices)
      choices.Add(wxString::FromUTF8(std::string(choice)));
    auto* box = new wxComboBox(this, platform::WindowId(row.box), wxEmptyString, wxDefaultPosition,
                               wxSize(120, -1), choices);
    CRovelTabLog::FitTriggerBox(*box);
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(std::string(row.label))), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(box, 0);
    boxes_.push_back(box);
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, FinishId(kind), "Finish"), 0, wxLEFT, 6);
  if (kind != Kind::FileLogging)
    buttons->Add(new wxButton(this, kDefaultButton, "Default Setting"), 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxLEFT, 6);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 1, wxEXPAND | wxALL, 8);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  // Enter on a button runs that button; elsewhere it closes the page like OK, storing nothing.
  SetAffirmativeId(wxID_OK);
  SetEscapeId(wxID_CANCEL);

  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { ShowConfiguration(); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnFinish(); }, FinishId(kind));
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefault(); }, kDefaultButton);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
}

PortLogMap& CBaseMessagePage::Map(PortLogMaps& maps) const {
  return maps[kind_ == Kind::FileLogging ? PortFile : MessagePort(portIndex_)];
}

void CBaseMessagePage::ShowConfiguration() {
  bool received = flags_.reload[Slot()];
  flags_.reload[Slot()] = false;
  // What the base dialog showed of the receiver, not a list that came in since.
  const PortLogMap& map = Map(received ? context_.logs.shown : context_.logs.edited);
  shown_ = ShowPage(Rows(kind_), map, kind_ == Kind::FileLogging);
  for (size_t i = 0; i < boxes_.size(); ++i)
    boxes_[i]->SetValue(wxString::FromUTF8(shown_.texts[i]));
}

void CBaseMessagePage::OnDefault() {
  std::span<const MessageRow> rows = Rows(kind_);
  for (size_t i = 0; i < rows.size(); ++i)
    boxes_[i]->SetValue(wxString::FromUTF8(std::string(rows[i].defaultText)));
}

void CBaseMessagePage::OnFinish() {
  std::vector<std::string> texts;
  for (wxComboBox* box : boxes_) texts.push_back(box->GetValue().utf8_string());
  PortLogMap& edited = Map(context_.logs.edited);
  PageRefusal refusal = kind_ == Kind::FileLogging
                            ? FinishFilePage(texts, edited, shown_)
                            : FinishBasePage(Rows(kind_), texts, DiffKind(kind_), edited, shown_);
  if (!refusal.empty()) {
    platform::MessageBox(this, refusal, "", platform::MB_OK);
    return;
  }
  flags_.finished[Slot()] = true;
  stored_ = true;
  platform::EndDialog(*this, wxID_OK);
}

void CBaseMessagePage::OnCancel() {
  if (!flags_.finished[Slot()]) flags_.reload[Slot()] = true;
  platform::EndDialog(*this, wxID_CANCEL);
}
