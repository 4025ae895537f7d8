#include "stationdesk/config/CTCPSOPDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "stationdesk/config/StreamDetailText.h"

namespace {

enum TcpServerControl : int { IDC_PORT = 1038 };

}  // namespace

CTCPSOPDialog::CTCPSOPDialog(wxWindow* parent, std::string detail)
    : wxDialog(parent, 327, "TCP Server Options"), detail_(std::move(detail)) {
  port_ = new wxTextCtrl(this, IDC_PORT);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, "Port"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  row->Add(port_, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(row, 0, wxEXPAND | wxALL, 8);
  column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) {
    if (!detail_.empty()) port_->SetValue(wxString::FromUTF8(ParseTcpServerPort(detail_)));
  });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CTCPSOPDialog::OnOK() {
  DetailResult built = TcpServerDetailText(port_->GetValue().utf8_string());
  if (built.refusal.empty()) built.refusal = DetailLengthRefusal(built.text);
  if (!built.refusal.empty()) {
    platform::MessageBox(this, built.refusal, "", platform::MB_OK);
    return;
  }
  detail_ = built.text;
  platform::EndDialog(*this, wxID_OK);
}
