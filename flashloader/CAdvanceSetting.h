#pragma once
// "Advance Update Setting": the manual hardware reset switch.

#include <wx/dialog.h>

class wxCheckBox;

namespace flashloader {

class CAdvanceSetting : public wxDialog {
 public:
  enum ControlId { IDC_MANUAL_RESET = 1009, IDC_NOTE = 1010, IDC_OK = 1011 };

  explicit CAdvanceSetting(wxWindow* parent);
  bool ManualReset() const;

 private:
  wxCheckBox* m_manual = nullptr;
};

}  // namespace flashloader
