#pragma once
// The command wizard's lines of the chosen set. The lines of the system's sets keep their text;
// the user's own sets take any lines.

#include "stationdesk/config/CWizardListBox.h"

class CCmdListBox : public CWizardListBox {
 public:
  CCmdListBox(wxWindow* parent, int id) : CWizardListBox(parent, id, "Commands") {}
  void SetSystemLines(bool system) { system_ = system; }

 protected:
  bool RowGuarded(long row) const override { return system_ && CWizardListBox::RowGuarded(row); }

 private:
  bool system_ = true;
};
