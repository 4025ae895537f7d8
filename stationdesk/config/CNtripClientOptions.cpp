#include "stationdesk/config/CNtripClientOptions.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Profile.h"
#include "stationdesk/config/StreamDetailText.h"

namespace {

enum NtripControl : int {
  IDC_HOST = 1033,
  IDC_PORT = 1035,
  IDC_MOUNT = 1036,
  IDC_USER = 2037,
  IDC_PASSWORD = 2038
};
constexpr const char* kSection = "NTRIP CLIENT OPTIONS";

}  // namespace

CNtripClientOptions::CNtripClientOptions(wxWindow* parent, std::string detail,
                                         std::string settingsPath)
    : wxDialog(parent, 325, "NTRIP Client Options"),
      detail_(std::move(detail)),
      settingsPath_(std::move(settingsPath)) {
  host_ = new wxComboBox(this, IDC_HOST, "", wxDefaultPosition, wxSize(220, -1));
  port_ = new wxTextCtrl(this, IDC_PORT);
  mount_ = new wxComboBox(this, IDC_MOUNT);
  user_ = new wxTextCtrl(this, IDC_USER);
  password_ =
      new wxTextCtrl(this, IDC_PASSWORD, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  for (auto [label, control] : {std::pair<const char*, wxWindow*>{"Caster Host", host_},
                                {"Port", port_},
                                {"Mountpoint", mount_},
                                {"User-ID", user_},
                                {"Password", password_}}) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 8);
  column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { Fill(); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CNtripClientOptions::Fill() {
  if (!detail_.empty()) {
    NtripFields f = ParseNtripDetail(detail_);
    user_->SetValue(wxString::FromUTF8(f.user));
    password_->SetValue(wxString::FromUTF8(f.password));
    host_->SetValue(wxString::FromUTF8(f.host));
    port_->SetValue(wxString::FromUTF8(f.port));
    mount_->SetValue(wxString::FromUTF8(f.mount));
  }
  for (auto [key, box] : {std::pair<const char*, wxComboBox*>{"HOST", host_}, {"MOUNT", mount_}}) {
    std::string remembered =
        platform::GetPrivateProfileString(kSection, key, "", 260, settingsPath_);
    if (!remembered.empty()) box->Append(wxString::FromUTF8(remembered));
  }
}

void CNtripClientOptions::OnOK() {
  NtripFields f{user_->GetValue().utf8_string(), password_->GetValue().utf8_string(),
                host_->GetValue().utf8_string(), port_->GetValue().utf8_string(),
                mount_->GetValue().utf8_string()};
  DetailResult built = NtripDetailText(f);
  if (built.refusal.empty()) built.refusal = DetailLengthRefusal(built.text);
  if (!built.refusal.empty()) {
    platform::MessageBox(this, built.refusal, "", platform::MB_OK);
    return;
  }
  detail_ = built.text;
  platform::WritePrivateProfileString(kSection, "HOST", f.host, settingsPath_);
  platform::WritePrivateProfileString(kSection, "MOUNT", f.mount, settingsPath_);
  platform::EndDialog(*this, wxID_OK);
}
