/*
 * Runs a position averaging dialog from start to result. Starting arms the averager with the
 * chosen sample count and deviation, OnPositionFix feeds it fixes, and the fix that completes the
 * set starts the worker. The worker's result is queued back to the window thread, where
 * OnAverageDone joins the worker, stores the result and either shows it or hands it to the result
 * target. The output box doubles as the sign that a result exists: changing the format and sending
 * the fixed position both check that it is not empty.
 */
#include "stationdesk/config/CPosAve.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "platform/MessageBox.h"
#include "platform/TextFormat.h"
#include "platform/WindowDismiss.h"
#include "stationdesk/config/AveragingStart.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

enum PosAveControl : int {
  IDC_SAMPLES = 2070,
  IDC_DEVIATION = 2066,
  IDC_START = 1067,
  IDC_STOP = 2071,
  IDC_OUTPUT = 1068,
  IDC_FIX_POSITION = 1069,
  IDC_DEGREE = 2074,
  IDC_DDMM = 2075,
  IDC_DMS = 4076,
  IDC_BEGIN = 2072,
  IDC_END = 2073,
};

// Appends the local time with two digits for each part, so "End: " at five past nine and seven
// seconds gives "End: 09:05:07".
std::string ClockText(const char* prefix, const platform::Clock& clock) {
  const platform::SystemTime now = clock.LocalTime();
  return platform::Format("%s%02d:%02d:%02d", prefix, now.hour, now.minute, now.second);
}

}  // namespace

CPosAve::CPosAve(wxWindow* parent, ConfigDialogContext& context)
    : wxDialog(parent, 312, "Position averaging for base stations"),
      context_(context),
      averager_(context.state.averagingRequested) {
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  samples_ = new wxChoice(this, IDC_SAMPLES);
  for (const char* count : {"100", "500", "1000", "3000", "6000", "10000"}) samples_->Append(count);
  // Index 3 is the fourth entry, "3000"; reordering the list above changes the default.
  samples_->SetSelection(3);
  deviation_ = new wxTextCtrl(this, IDC_DEVIATION, "3");
  grid->Add(new wxStaticText(this, wxID_ANY, "Min Sampler Number(100~10000)"), 0,
            wxALIGN_CENTER_VERTICAL);
  grid->Add(samples_);
  grid->Add(new wxStaticText(this, wxID_ANY, "Max distance deviation(1~10m)"), 0,
            wxALIGN_CENTER_VERTICAL);
  grid->Add(deviation_);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_START, "Start"), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, IDC_STOP, "Stop"), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 6);
  FindWindow(IDC_STOP)->Enable(false);
  begin_ = new wxStaticText(this, IDC_BEGIN, "Averaging Begin: ");
  end_ = new wxStaticText(this, IDC_END, "End:");
  output_ = new wxTextCtrl(this, IDC_OUTPUT, "", wxDefaultPosition, wxSize(420, -1), wxTE_READONLY);
  auto* formats = new wxBoxSizer(wxHORIZONTAL);
  // wxRB_GROUP opens the group, and the next two buttons join it because they lack the flag.
  formats->Add(
      new wxRadioButton(this, IDC_DEGREE, "Degree", wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
      0, wxRIGHT, 6);
  formats->Add(new wxRadioButton(this, IDC_DDMM, "DDmm.mm"), 0, wxRIGHT, 6);
  formats->Add(new wxRadioButton(this, IDC_DMS, wxString::FromUTF8("DD\xC2\xB0mm\xE2\x80\x99ss\"")),
               0, wxRIGHT, 6);
  formats->Add(new wxButton(this, IDC_FIX_POSITION, "fix position"), 0, wxLEFT, 12);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxALL, 8);
  column->Add(buttons, 0, wxALL, 8);
  column->Add(begin_, 0, wxLEFT | wxRIGHT, 8);
  column->Add(end_, 0, wxLEFT | wxRIGHT, 8);
  column->Add(output_, 0, wxEXPAND | wxALL, 8);
  column->Add(formats, 0, wxALL, 8);
  SetSizerAndFit(column);

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnStartStop(); }, IDC_START);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedStop(); }, IDC_STOP);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnFixPosition(); }, IDC_FIX_POSITION);
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnFormat(0); }, IDC_DEGREE);
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnFormat(1); }, IDC_DDMM);
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnFormat(2); }, IDC_DMS);
  // A running average goes on while the window is hidden.
  platform::DismissRuns(*this, [this] { Hide(); });
}

// The worker's callback captures this dialog, so the worker must have ended before the window and
// its members go.
CPosAve::~CPosAve() {
  averager_.Join();
}

// The choices go to StartAveraging as text. A refusal or an unarmed start returns before any
// label, button or earlier result is touched.
void CPosAve::OnStartStop() {
  AveragingStart start = StartAveraging(averager_, context_.state.averagingIdleCycles,
                                        samples_->GetStringSelection().utf8_string(),
                                        deviation_->GetValue().utf8_string(), WhileArmed::Rearm);
  if (!start.refusal.empty()) {
    platform::MessageBox(this, start.refusal, "", platform::MB_OK);
    return;
  }
  if (!start.armed) return;
  begin_->SetLabel(wxString::FromUTF8(ClockText("Averaging Begin: ", context_.clock)));
  averager_.ResetFixCounter();
  // The run is armed with or without a link; without one this command is just left out.
  if (context_.sender.LinkOpen()) context_.sender.SendText("fix none\r\n");
  FindWindow(IDC_START)->Enable(false);
  FindWindow(IDC_STOP)->Enable(true);
  end_->SetLabel("End:");
  // Clearing the result and the box together keeps OnFormat and OnFixPosition from using the
  // previous run's position.
  result_ = {};
  output_->Clear();
}

void CPosAve::OnBnClickedStop() {
  averager_.Stop();
  // A worker still busy after Stop keeps the buttons as they are, so no new run can be started
  // from here until it has delivered.
  if (averager_.WorkerRunning()) {
    begin_->SetLabel("Averaging Begin: ");
    end_->SetLabel("End:");
    return;
  }
  FindWindow(IDC_START)->Enable(true);
  FindWindow(IDC_STOP)->Enable(false);
  if (workerStarted_) {
    begin_->SetLabel("Averaging Begin: ");
    end_->SetLabel("End:");
  }
}

void CPosAve::OnPositionFix(double latitude, double longitude, double height, double undulation) {
  PositionAverager::FixOutcome outcome = averager_.AddFix(latitude, longitude, height, undulation);
  // The samples are the window thread's only while they are being collected: a running worker
  // owns and empties them.
  if (outcome == PositionAverager::FixOutcome::Collected && progressTarget_ &&
      averager_.Target() > 0) {
    // Multiplying before dividing keeps the share in whole numbers: with a target of 3000, sample
    // 10 gives 10000 / 3000 = 3 and sample 1500 gives 500, while sample 1505 reports nothing. The
    // completing fix has another outcome and reports no progress.
    size_t count = averager_.SampleCount();
    if (count % 10 == 0)
      progressTarget_(static_cast<int>(count * 1000 / static_cast<size_t>(averager_.Target())));
  }
  if (outcome != PositionAverager::FixOutcome::Complete) return;
  workerStarted_ = true;
  // CallAfter moves the result to the window thread, since controls may not be touched from a
  // worker. The lambda holds its own copy, which outlives the worker's reference.
  averager_.StartWorker([this](const AveragedPosition& result) {
    CallAfter([this, result] { OnAverageDone(result); });
  });
}

void CPosAve::OnAverageDone(const AveragedPosition& result) {
  // The worker has handed over its result, so this wait is short, and the thread is finished
  // before another run can begin.
  averager_.Join();
  result_ = result;
  // With a target set, this dialog's box, buttons and end time stay as they are, but result_ is
  // stored for Result() all the same.
  if (resultTarget_) {
    resultTarget_(result);
    return;
  }
  ShowResult();
  FindWindow(IDC_START)->Enable(true);
  FindWindow(IDC_STOP)->Enable(false);
  end_->SetLabel(wxString::FromUTF8(ClockText("End: ", context_.clock)));
}

void CPosAve::ShowResult() {
  output_->ChangeValue(wxString::FromUTF8(AveragedPositionText(format_, result_)));
}

void CPosAve::OnFormat(int format) {
  // The choice is kept even with no result yet, so the next one appears in this format.
  format_ = format;
  if (!output_->IsEmpty()) ShowResult();
}

void CPosAve::OnFixPosition() {
  if (output_->IsEmpty() || !context_.sender.LinkOpen()) return;
  // The command is built from result_, not from the text in the box, so the display format has no
  // effect on it.
  std::string command = FixPositionCommand(result_);
  context_.sender.SendText(command);
  platform::MessageBox(this, "Command sended:" + command, "", platform::MB_OK);
}
