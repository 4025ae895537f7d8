/*
 * Lets the user choose manual hardware reset in a small dialog that ends with either wxID_OK or
 * wxID_CANCEL. The caller runs it modally and reads ManualReset() while the dialog object still
 * exists, taking the value only after OK.
 */
#include "flashloader/CAdvanceSetting.h"

#include "platform/ModalDialog.h"
#include "platform/WindowDismiss.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace flashloader {

CAdvanceSetting::CAdvanceSetting(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Advance Update Setting") {
  // Starts unticked on each opening, as the constructor is given no earlier choice.
  m_manual = new wxCheckBox(this, IDC_MANUAL_RESET, "Manual Hardware Reset");
  auto* note = new wxTextCtrl(
      this, IDC_NOTE,
      "Note: When your board cannot boot up, you can enable this option. Please make "
      "sure power off your board first and click the 'Next' button, then power on the "
      "board, the update will start. ",
      wxDefaultPosition, wxSize(360, 80), wxTE_MULTILINE | wxTE_READONLY);
  auto* ok = new wxButton(this, IDC_OK, "OK");
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_manual, 0, wxALL, 8);
  top->Add(note, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(ok, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { platform::EndDialog(*this, wxID_OK); });
  // Only OK hands the choice on.
  platform::DismissRuns(*this, [this] { platform::EndDialog(*this, wxID_CANCEL); });
}

// Reads the live checkbox, which the dialog owns, so a closed dialog can still answer until it is
// destroyed.
bool CAdvanceSetting::ManualReset() const {
  return m_manual->GetValue();
}

}  // namespace flashloader
