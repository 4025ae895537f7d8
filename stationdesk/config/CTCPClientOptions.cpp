/*
 * Turns a TCP client stream's detail text into an address and a port field and back; the base
 * class decides when each happens, and the detail functions do the parsing and refusing.
 */
#include "stationdesk/config/CTCPClientOptions.h"

namespace {

enum TcpClientControl : int { IDC_ADDRESS = 1039, IDC_PORT = 1040 };

}  // namespace

CTCPClientOptions::CTCPClientOptions(wxWindow* parent, std::string detail, std::string settingsPath)
    : CStreamOptionsDialog(parent, 323, "TCP Client Options", std::move(detail)) {
  address_ = new wxComboBox(this, IDC_ADDRESS, "", wxDefaultPosition, wxSize(220, -1));
  port_ = new wxTextCtrl(this, IDC_PORT);
  LayOutFields({{"Server Address", address_}, {"Port", port_}});
  // Remember keeps the pointer, so address_ must exist by now; the port is not remembered.
  Remember(std::move(settingsPath), "TCP CLIENT OPTIONS", {{"HOST", address_}});
}

void CTCPClientOptions::FillFields(const std::string& detail) {
  TcpClientFields fields = ParseTcpClientDetail(detail);
  address_->SetValue(wxString::FromUTF8(fields.address));
  port_->SetValue(wxString::FromUTF8(fields.port));
}

DetailResult CTCPClientOptions::BuildDetail() const {
  return TcpClientDetailText(address_->GetValue().utf8_string(), port_->GetValue().utf8_string());
}
