#pragma once
// The question before tagging when picture intervals and mark intervals differ by more than
// 2 s: the pairs are listed and the user goes on (YES) or stops (No).

#include <wx/dialog.h>

#include <vector>

#include "phototagger/GeotagPlan.h"

class CWarningDiff : public wxDialog {
 public:
  enum ControlId { IDD = 133, IDC_ICON = 1054, IDC_LIST = 1053 };

  CWarningDiff(wxWindow* parent, const std::vector<IntervalWarning>& warnings);

 private:
  void OnInitDialog(wxInitDialogEvent& event);

  const std::vector<IntervalWarning>& warnings_;
};
