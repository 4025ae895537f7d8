#include "stationdesk/config/CNtripClientOptions.h"

namespace {

enum NtripControl : int {
  IDC_HOST = 1033,
  IDC_PORT = 1035,
  IDC_MOUNT = 1036,
  IDC_USER = 2037,
  IDC_PASSWORD = 2038
};

}  // namespace

CNtripClientOptions::CNtripClientOptions(wxWindow* parent, std::string detail,
                                         std::string settingsPath)
    : CStreamOptionsDialog(parent, 325, "NTRIP Client Options", std::move(detail)) {
  host_ = new wxComboBox(this, IDC_HOST, "", wxDefaultPosition, wxSize(220, -1));
  port_ = new wxTextCtrl(this, IDC_PORT);
  mount_ = new wxComboBox(this, IDC_MOUNT);
  user_ = new wxTextCtrl(this, IDC_USER);
  password_ =
      new wxTextCtrl(this, IDC_PASSWORD, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  LayOutFields({{"Caster Host", host_},
                {"Port", port_},
                {"Mountpoint", mount_},
                {"User-ID", user_},
                {"Password", password_}});
  // The user and password stay out of the list: the settings file is plain text.
  Remember(std::move(settingsPath), "NTRIP CLIENT OPTIONS", {{"HOST", host_}, {"MOUNT", mount_}});
}

void CNtripClientOptions::FillFields(const std::string& detail) {
  NtripFields f = ParseNtripDetail(detail);
  user_->SetValue(wxString::FromUTF8(f.user));
  password_->SetValue(wxString::FromUTF8(f.password));
  host_->SetValue(wxString::FromUTF8(f.host));
  port_->SetValue(wxString::FromUTF8(f.port));
  mount_->SetValue(wxString::FromUTF8(f.mount));
}

DetailResult CNtripClientOptions::BuildDetail() const {
  return NtripDetailText({user_->GetValue().utf8_string(), password_->GetValue().utf8_string(),
                          host_->GetValue().utf8_string(), port_->GetValue().utf8_string(),
                          mount_->GetValue().utf8_string()});
}
