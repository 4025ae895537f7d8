#pragma once
// "Start Time": the approximate GPS start time of an RTCM 3 recording and the type of its base.

#include <wx/dialog.h>

#include <ctime>

class wxChoice;
class wxTextCtrl;

struct ApproxStartTime {
  int week = -1;
  double seconds = 0.0;
  int baseType = -1;  // index of the base-type list, -1 without a choice
};

class CApproxTimeDlg : public wxDialog {
 public:
  enum ControlId { IDD = 130, IDC_DATE = 1005, IDC_TIME = 1007, IDC_BASE_TYPE = 1004 };

  // prefill: the UTC time the date and time fields start with.
  CApproxTimeDlg(wxWindow* parent, std::time_t prefill);

  const ApproxStartTime& Result() const { return result_; }

 private:
  void OnOk(wxCommandEvent& event);

  wxTextCtrl* date_ = nullptr;
  wxTextCtrl* time_ = nullptr;
  wxChoice* baseType_ = nullptr;
  ApproxStartTime result_;
};
