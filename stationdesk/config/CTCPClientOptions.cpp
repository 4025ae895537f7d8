#include "stationdesk/config/CTCPClientOptions.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Profile.h"
#include "stationdesk/config/StreamDetailText.h"

namespace {

enum TcpClientControl : int { IDC_ADDRESS = 1039, IDC_PORT = 1040 };
constexpr const char* kSection = "TCP CLIENT OPTIONS";

}  // namespace

CTCPClientOptions::CTCPClientOptions(wxWindow* parent, std::string detail, std::string settingsPath)
    : wxDialog(parent, 323, "TCP Client Options"),
      detail_(std::move(detail)),
      settingsPath_(std::move(settingsPath)) {
  address_ = new wxComboBox(this, IDC_ADDRESS, "", wxDefaultPosition, wxSize(220, -1));
  port_ = new wxTextCtrl(this, IDC_PORT);
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, "Server Address"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(address_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Port"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(port_, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 8);
  column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { Fill(); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CTCPClientOptions::Fill() {
  if (!detail_.empty()) {
    TcpClientFields fields = ParseTcpClientDetail(detail_);
    address_->SetValue(wxString::FromUTF8(fields.address));
    port_->SetValue(wxString::FromUTF8(fields.port));
  }
  std::string host = platform::GetPrivateProfileString(kSection, "HOST", "", 260, settingsPath_);
  if (!host.empty()) address_->Append(wxString::FromUTF8(host));
}

void CTCPClientOptions::OnOK() {
  DetailResult built =
      TcpClientDetailText(address_->GetValue().utf8_string(), port_->GetValue().utf8_string());
  if (built.refusal.empty()) built.refusal = DetailLengthRefusal(built.text);
  if (!built.refusal.empty()) {
    platform::MessageBox(this, built.refusal, "", platform::MB_OK);
    return;
  }
  detail_ = built.text;
  platform::WritePrivateProfileString(kSection, "HOST", address_->GetValue().utf8_string(),
                                      settingsPath_);
  platform::EndDialog(*this, wxID_OK);
}
