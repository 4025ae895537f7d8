/*
 * Asks for a start date, a start time and a base type, with the first two prefilled from a given
 * time. OnOk parses both texts into a week and seconds; only a successful parse stores the result
 * and closes the dialog, while a failed one shows a warning and leaves the fields open for
 * correction. Result() holds an answer only after the dialog has ended with wxID_OK.
 */
#include "obsmill/CApproxTimeDlg.h"

#include "obsmill/ConverterChoices.h"
#include "obsmill/Rtcm3WeekKeeper.h"
#include "obsmill/TextFormat.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CApproxTimeDlg::CApproxTimeDlg(wxWindow* parent, std::time_t prefill)
    : wxDialog(parent, IDD, "Start Time") {
  std::tm utc{};
  // Broken down as UTC, so the time zone of the PC does not shift the prefill.
  gmtime_r(&prefill, &utc);
  auto* grid = new wxFlexGridSizer(2, 8, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, "GPST:"), 0, wxALIGN_CENTER_VERTICAL);
  date_ = new wxTextCtrl(this, IDC_DATE,
                         Format("%4d/%02d/%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday));
  grid->Add(date_, 1, wxEXPAND);
  grid->AddSpacer(0);
  time_ =
      new wxTextCtrl(this, IDC_TIME, Format("%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec));
  grid->Add(time_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Base Type:"), 0, wxALIGN_CENTER_VERTICAL);
  wxArrayString types;
  // The position in this list is what Result().baseType carries, so the entries must stay in the
  // order of Rtcm3BaseTypeName.
  for (int i = 0; i < 4; ++i) types.Add(Rtcm3BaseTypeName(i));
  baseType_ = new wxChoice(this, IDC_BASE_TYPE, wxDefaultPosition, wxDefaultSize, types);
  // A base type is always chosen: without one the observation file would declare no types.
  baseType_->SetSelection(0);
  grid->Add(baseType_, 1, wxEXPAND);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, "Input Approx. Log Start Time for RTCM"), 0, wxALL,
             10);
  sizer->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
  sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(sizer);
  Bind(wxEVT_BUTTON, &CApproxTimeDlg::OnOk, this, wxID_OK);
}

void CApproxTimeDlg::OnOk(wxCommandEvent&) {
  // The fields are read while the window is still there.
  ApproxStartTime result;
  // Parsed into a local, so a rejected input leaves result_ as it was.
  if (!ParseApproxStartTime(date_->GetValue().utf8_string(), time_->GetValue().utf8_string(),
                            result.week, result.seconds)) {
    platform::MessageBox(
        this, "Invalid start time: the date is yyyy/mm/dd, the time hh:mm:ss (GPS time).",
        "Start Time", platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  result.baseType = baseType_->GetSelection();
  result_ = result;
  platform::EndDialog(*this, wxID_OK);
}
