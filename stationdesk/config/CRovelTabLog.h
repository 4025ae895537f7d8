#pragma once
// One port's page of the rover dialog: a trigger box per log and a format box for the logs that
// have three forms.

#include <wx/combobox.h>
#include <wx/panel.h>

#include <vector>

#include "stationdesk/config/MessagePageLogic.h"

class CRovelTabLog : public wxPanel {
 public:
  explicit CRovelTabLog(wxWindow* parent);

  RoverPage Boxes() const;
  void SetBoxes(const RoverPage& page);

  // Wide enough for the longest period text a box shows whole, "ontime 0.125".
  static void FitTriggerBox(wxComboBox& box);

 private:
  std::vector<wxComboBox*> triggers_;
  std::vector<wxComboBox*> formats_;  // null where a log has none
};
