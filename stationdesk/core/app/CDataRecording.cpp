#include "stationdesk/core/app/CDataRecording.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/ControlIds.h"
#include "platform/WindowDismiss.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/LinkControl.h"

CDataRecording::CDataRecording(wxWindow* parent, LinkControl& links)
    : wxDialog(parent, platform::WindowId(5021), "Data Recording Status"),
      links_(links),
      timer_(this, kTimerId) {
  auto* grid = new wxFlexGridSizer(2, 6, 10);
  grid->AddGrowableCol(1);
  struct Row {
    const char* label;
    int id;
    const char* initial;
  };
  for (Row row : {Row{"FileName:", IDC_DATALOG_FILE, ""},
                  Row{"Data Recording Status:", IDC_DATALOG_STATE, ""},
                  Row{"File Size(KByte):", IDC_DATALOG_SIZE, "0"},
                  Row{"Rest Space(KByte):", IDC_DATALOG_FREE, "0"}}) {
    grid->Add(new wxStaticText(this, wxID_ANY, row.label));
    grid->Add(new wxStaticText(this, row.id, row.initial, wxDefaultPosition, wxSize(220, -1)), 1,
              wxEXPAND);
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_DATALOG_START, "Start Recording"), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, IDC_DATALOG_END, "End Recording"), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Close Window"));
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 10);
  column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(column);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedOpen(); }, IDC_DATALOG_START);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedClose(); }, IDC_DATALOG_END);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
  platform::DismissRuns(*this, [this] { Hide(); });
  Bind(
      wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); }, kTimerId);
  OnInitDialog();
}

CDataRecording::~CDataRecording() {
  timer_.Stop();
}

void CDataRecording::OnInitDialog() {
  timer_.Start(kPollMs);
}

void CDataRecording::OnTimer() {
  if (IsShown() && statusPolling_ && links_.SerialLinkOpen())
    links_.serial->SendText(std::string(kDatalogQuery));
}

void CDataRecording::OnBnClickedOpen() {
  if (!links_.SerialLinkOpen()) return;
  links_.serial->SendText("logfile open\r\n");
  statusPolling_ = true;
}

void CDataRecording::OnBnClickedClose() {
  if (links_.SerialLinkOpen()) links_.serial->SendText("logfile close\r\n");
}

void CDataRecording::UpdateStatus(const std::string& fileName, uint64_t sizeBytes,
                                  const std::string& state, int64_t freeKb) {
  DatalogView view = ShowDatalogStatus(fileName, sizeBytes, state, freeKb, statusPolling_);
  FindWindow(IDC_DATALOG_FILE)->SetLabel(wxString::FromUTF8(view.fileName));
  FindWindow(IDC_DATALOG_STATE)->SetLabel(wxString::FromUTF8(view.state));
  FindWindow(IDC_DATALOG_SIZE)->SetLabel(view.sizeKb);
  FindWindow(IDC_DATALOG_FREE)->SetLabel(view.freeKb);
  FindWindow(IDC_DATALOG_START)->Enable(view.startEnabled);
  FindWindow(IDC_DATALOG_END)->Enable(view.endEnabled);
  statusPolling_ = view.polling;
}

void CDataRecording::UpdateStatus(const DatalogStatus& status) {
  UpdateStatus(status.fileName, static_cast<uint64_t>(status.fileSize), status.fileState,
               status.freeSpace);
}
