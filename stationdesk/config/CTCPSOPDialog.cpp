/*
 * Shows the port from a TCP server stream's detail text and builds the text again from what is
 * typed, at the moments the base class chooses.
 */
#include "stationdesk/config/CTCPSOPDialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

enum TcpServerControl : int { IDC_PORT = 1038 };

}  // namespace

CTCPSOPDialog::CTCPSOPDialog(wxWindow* parent, std::string detail)
    : CStreamOptionsDialog(parent, 327, "TCP Server Options", std::move(detail)) {
  port_ = new wxTextCtrl(this, IDC_PORT);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Port"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  row->Add(port_, 1, wxEXPAND);
  // LayOut also binds the init and OK events, so it must be called once.
  LayOut(row);
}

void CTCPSOPDialog::FillFields(const std::string& detail) {
  port_->SetValue(wxString::FromUTF8(ParseTcpServerPort(detail)));
}

DetailResult CTCPSOPDialog::BuildDetail() const {
  return TcpServerDetailText(port_->GetValue().utf8_string());
}
