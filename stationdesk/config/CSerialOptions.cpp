#include "stationdesk/config/CSerialOptions.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "stationdesk/config/StreamDetailText.h"

namespace {

enum SerialOptionsControl : int { IDC_PORT = 1030, IDC_RATE = 1031 };

}  // namespace

CSerialOptions::CSerialOptions(wxWindow* parent, std::string detail)
    : wxDialog(parent, 321, "Serial Options"), detail_(std::move(detail)) {
  port_ = new wxChoice(this, IDC_PORT);
  port_->Append("COM2");
  rate_ = new wxChoice(this, IDC_RATE);
  for (std::string_view rate : kBitRates)
    rate_->Append(wxString::FromUTF8(rate.data(), rate.size()));
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, "Port"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(port_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Bitrate"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(rate_, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 8);
  column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { Fill(); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CSerialOptions::Fill() {
  if (detail_.empty()) return;
  rate_->SetStringSelection(wxString::FromUTF8(SerialDetailRate(detail_)));
  port_->SetSelection(0);
}

void CSerialOptions::OnOK() {
  if (port_->GetSelection() == wxNOT_FOUND || rate_->GetSelection() == wxNOT_FOUND) {
    platform::MessageBox(this, "Please select the Bitrate!", "", platform::MB_OK);
    return;
  }
  detail_ = SerialDetailText(rate_->GetStringSelection().utf8_string());
  platform::EndDialog(*this, wxID_OK);
}
