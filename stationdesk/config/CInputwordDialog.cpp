#include "stationdesk/config/CInputwordDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/ModalDialog.h"

namespace {

enum InputwordControl : int { IDC_SSID = 1057, IDC_PASSWORD = 3053 };

}  // namespace

CInputwordDialog::CInputwordDialog(wxWindow* parent, const std::string& ssid)
    : wxDialog(parent, 338, "Input Password"), ssid_(ssid) {
  ssidText_ = new wxTextCtrl(this, IDC_SSID, "", wxDefaultPosition, wxSize(220, -1), wxTE_READONLY);
  passwordEdit_ =
      new wxTextCtrl(this, IDC_PASSWORD, "", wxDefaultPosition, wxSize(220, -1), wxTE_PASSWORD);
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
  grid->Add(new wxStaticText(this, wxID_ANY, "SSID:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(ssidText_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(passwordEdit_, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 10);
  column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(column);
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    OnInitDialog();
    event.Skip();
  });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CInputwordDialog::OnInitDialog() {
  if (!ssid_.empty()) ssidText_->ChangeValue(wxString::FromUTF8(ssid_));
  passwordEdit_->SetFocus();
}

void CInputwordDialog::OnOK() {
  password_ = passwordEdit_->GetValue().utf8_string();
  platform::EndDialog(*this, wxID_OK);
}
