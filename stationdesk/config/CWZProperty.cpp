/*
 * Obtains one position as three texts, which the user types, picks from the history or has
 * averaged from the receiver's fixes. All three ways end in the same edit fields, and OK checks
 * those, keeps them for Kept() and adds them to the history. An averaging run is only started
 * here: its result and progress come back through callbacks set in the constructor, and the
 * question about GGA logging arrives as a link message. The destructor takes these connections
 * down again.
 */
#include "stationdesk/config/CWZProperty.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/ControlIds.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/TextFormat.h"
#include "stationdesk/config/AveragingStart.h"
#include "stationdesk/config/CAntennSet.h"
#include "stationdesk/config/CPosAve.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/core/LinkMessages.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/WxLinkSink.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

enum PositionControl : int {
  IDC_RECENT = 1087,
  IDC_LAT = 1088,
  IDC_LNG = 1089,
  IDC_HEIGHT = platform::WindowId(5010),
  IDC_ANTENNA = 1095,
  IDC_SAMPLES = 2070,
  IDC_DEVIATION = 2066,
  IDC_AVERAGE = 1090,
  IDC_PROGRESS = 2092,
  // The button reads "OK" but has an id of its own, so it ends the dialog through OnSaveHistory
  // and not through wxDialog's handling of wxID_OK.
  IDC_SAVE = 3
};

constexpr int kProgressRange = 1000;
constexpr const char* kAveragingBusy =
    "Position averaging have been running in [Position averaging] dialog!";
constexpr const char* kAskGga =
    "Are you sure to valid [log gpgga]  for position averaging?[Yes] to continue, [No] to quit.";

PositionHistory::Stamp StampOf(const platform::SystemTime& now) {
  return {now.year, now.month, now.day, now.hour, now.minute, now.second};
}

}  // namespace

CWZProperty::CWZProperty(wxWindow* parent, ConfigDialogContext& context, CPosAve& averaging,
                         std::string settingsPath)
    : wxDialog(parent, 314, "Position "),
      context_(context),
      averaging_(averaging),
      settingsPath_(std::move(settingsPath)) {
  recent_ = new wxChoice(this, IDC_RECENT, wxDefaultPosition, wxSize(360, -1));
  latitude_ = new wxTextCtrl(this, IDC_LAT);
  longitude_ = new wxTextCtrl(this, IDC_LNG);
  height_ = new wxTextCtrl(this, IDC_HEIGHT);
  samples_ = new wxChoice(this, IDC_SAMPLES);
  for (const char* count : {"100", "500", "1000", "3000", "6000", "10000"}) samples_->Append(count);
  deviation_ = new wxTextCtrl(this, IDC_DEVIATION);
  progress_ = new wxGauge(this, IDC_PROGRESS, kProgressRange);
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->AddGrowableCol(1);
  for (auto [label, control] : {std::pair<const char*, wxWindow*>{"Recent Position", recent_},
                                {"Latitude:", latitude_},
                                {"Longitude:", longitude_},
                                {"Ellipsoidal Height:", height_},
                                {"Min Sampler Number(100~10000)", samples_},
                                {"Max distance deviation(1~10m)", deviation_}}) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
  }
  auto* averageRow = new wxBoxSizer(wxHORIZONTAL);
  averageRow->Add(new wxButton(this, IDC_AVERAGE, "Avarage Position"), 0, wxRIGHT, 8);
  averageRow->Add(progress_, 1, wxALIGN_CENTER_VERTICAL);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_ANTENNA, "Antennal Height fix"));
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, IDC_SAVE, "OK"), 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "discard"), 0, wxLEFT, 6);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 8);
  column->Add(averageRow, 0, wxEXPAND | wxALL, 8);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);

  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { Fill(); });
  Bind(
      wxEVT_CHOICE, [this](wxCommandEvent&) { OnHistorySelected(); }, IDC_RECENT);
  // SetValue raises wxEVT_TEXT too, so positions from the history or the averaging pass through
  // KeepNumber just like typed ones.
  for (wxTextCtrl* edit : {latitude_, longitude_, height_})
    edit->Bind(wxEVT_TEXT, [this, edit](wxCommandEvent&) { KeepNumber(*edit); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveHistory(); }, IDC_SAVE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { platform::EndDialog(*this, wxID_CANCEL); },
      wxID_CANCEL);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnAveragePosition(); }, IDC_AVERAGE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnAntennaHeightFix(); }, IDC_ANTENNA);

  // While this dialog is open the averaging reports here, and so does the GGA watchdog.
  averaging_.SetResultTarget([this](const AveragedPosition& result) {
    latitude_->SetValue(platform::Format("%.12f", result.latitude));
    longitude_->SetValue(platform::Format("%.12f", result.longitude));
    height_->SetValue(platform::Format("%.12f", result.height));
    // OnAveragePosition disabled the button for the run; the result makes a new run possible.
    FindWindow(IDC_AVERAGE)->Enable(true);
    progress_->SetValue(999);
  });
  // A gauge must not be set beyond its range, so a larger value is cut: 1200 shows as 1000.
  averaging_.SetProgressTarget(
      [this](int value) { progress_->SetValue(std::min(value, kProgressRange)); });
  bridge_ = std::make_unique<platform::MessageBridge>(*this);
  bridge_->Register(WM_ASK_ENABLE_GGA, [this](platform::Message&) -> intptr_t {
    OnAskEnableGga();
    return 0;
  });
  // The target is set last, when the handler for WM_ASK_ENABLE_GGA is already registered.
  context_.sink.SetTarget(LinkTarget::WizardPosition, bridge_->GetTarget());
}

// The sink and the averaging are only referenced and can outlive this dialog. Their callbacks use
// its controls, so they are detached here, before the base class destroys the child windows.
CWZProperty::~CWZProperty() {
  context_.sink.RemoveTarget(LinkTarget::WizardPosition);
  averaging_.SetResultTarget(nullptr);
  averaging_.SetProgressTarget(nullptr);
}

void CWZProperty::Fill() {
  history_.Load(settingsPath_);
  recent_->Clear();
  for (const std::string& entry : history_.Entries()) recent_->Append(wxString::FromUTF8(entry));
  // Index 3 of 100, 500, 1000, 3000, 6000 and 10000 selects 3000 samples; a change to that list in
  // the constructor moves this default.
  samples_->SetSelection(3);
  deviation_->SetValue("3");
  progress_->SetRange(kProgressRange);
}

WizardPosition CWZProperty::Typed() const {
  return {latitude_->GetValue().utf8_string(), longitude_->GetValue().utf8_string(),
          height_->GetValue().utf8_string()};
}

// Removes one unwanted character per call. In "1x2" the x at index 1 goes, "12" is set and the
// caret stands at 1, where the x was.
void CWZProperty::KeepNumber(wxTextCtrl& edit) {
  wxString text = edit.GetValue();
  long at = FirstNonNumberCharacter(text.ToStdWstring());
  if (at < 0) return;
  text.Remove(static_cast<size_t>(at), 1);
  // Setting the text comes back here, until no other character is left.
  edit.SetValue(text);
  // With several unwanted characters the outermost call gets here last, so the caret ends at the
  // first one removed: "1x2y" becomes "12" with the caret at 1, not at 2.
  edit.SetInsertionPoint(at);
}

void CWZProperty::OnHistorySelected() {
  std::optional<WizardPosition> position =
      PositionHistory::PositionOf(recent_->GetStringSelection().utf8_string());
  // A selection that gives no position leaves the fields as they are.
  if (!position) return;
  latitude_->SetValue(wxString::FromUTF8(position->latitude));
  longitude_->SetValue(wxString::FromUTF8(position->longitude));
  height_->SetValue(wxString::FromUTF8(position->height));
}

void CWZProperty::OnSaveHistory() {
  WizardPosition typed = Typed();
  std::string refusal = PositionEntryRefusal(typed);
  // A refused position leaves the dialog open and changes neither kept_ nor the history.
  if (!refusal.empty()) {
    platform::MessageBox(this, refusal, "", platform::MB_OK);
    return;
  }
  kept_ = typed;
  // A position too long for the history still goes out; it is only not remembered.
  if (history_.Put(StampOf(context_.clock.LocalTime()), typed)) history_.Save(settingsPath_);
  platform::EndDialog(*this, wxID_OK);
}

void CWZProperty::OnAveragePosition() {
  // Not while a run is armed or its worker still computes: a new run starts with no samples.
  AveragingStart start = StartAveraging(averaging_.Averager(), context_.state.averagingIdleCycles,
                                        samples_->GetStringSelection().utf8_string(),
                                        deviation_->GetValue().utf8_string(), WhileArmed::Refuse);
  // Starting has three outcomes: a refusal with its own text, a run that was not armed because
  // another one holds the averager, and an armed run. Only the last one touches the progress bar
  // and the button.
  if (!start.refusal.empty()) {
    platform::MessageBox(this, start.refusal, "", platform::MB_OK);
    return;
  }
  if (!start.armed) {
    platform::MessageBox(this, kAveragingBusy, "", platform::MB_OK);
    return;
  }
  progress_->SetValue(0);
  // The button stays disabled until a result arrives or the user answers No in OnAskEnableGga.
  FindWindow(IDC_AVERAGE)->Enable(false);
}

void CWZProperty::OnAskEnableGga() {
  // No gives back the averaging button and sends nothing; Yes leaves it disabled, because the
  // averaging goes on.
  if (platform::MessageBox(this, kAskGga, "Stationdesk", platform::MB_YESNO) != platform::IDYES) {
    FindWindow(IDC_AVERAGE)->Enable(true);
    return;
  }
  if (context_.sender.LinkOpen()) context_.sender.SendText("log gpgga ontime 1\r\n");
  // The idle count restarts and averaging is requested even when the link is closed and no command
  // was sent.
  context_.state.averagingIdleCycles = 0;
  context_.state.averagingRequested = true;
}

void CWZProperty::OnAntennaHeightFix() {
  // This writes kept_ before any check and without OK, so Kept() stands for an accepted position
  // only after the dialog ended with wxID_OK.
  kept_ = Typed();
  if (kept_.latitude.empty() || kept_.longitude.empty() || kept_.height.empty()) {
    platform::MessageBox(this, "Please inut the data.", "", platform::MB_OK);
    return;
  }
  // The fix starts from the typed position only when it is one: no text becomes 0 degrees.
  if (const std::string refusal = PositionEntryRefusal(kept_); !refusal.empty()) {
    platform::MessageBox(this, refusal, "", platform::MB_OK);
    return;
  }
  // FieldNumber's results are dereferenced without a test, so the refusal check above has to stay
  // in front of this.
  CAntennSet antenna(this, *FieldNumber(kept_.latitude, kLatitudeDegreesField),
                     *FieldNumber(kept_.longitude, kLongitudeDegreesField),
                     *FieldNumber(kept_.height, kEllipsoidalHeightField));
  platform::RunModal(antenna);
}
