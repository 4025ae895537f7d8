/*
 * Fills a port and a bit rate choice from a stream's detail text and builds the text again from
 * the chosen rate.
 */
#include "stationdesk/config/CSerialOptions.h"

namespace {

enum SerialOptionsControl : int { IDC_PORT = 1030, IDC_RATE = 1031 };

}  // namespace

CSerialOptions::CSerialOptions(wxWindow* parent, std::string detail)
    : CStreamOptionsDialog(parent, 321, "Serial Options", std::move(detail)) {
  port_ = new wxChoice(this, IDC_PORT);
  port_->Append("COM2");
  rate_ = new wxChoice(this, IDC_RATE);
  for (std::string_view rate : kBitRates)
    rate_->Append(wxString::FromUTF8(rate.data(), rate.size()));
  LayOutFields({{"Port", port_}, {"Bitrate", rate_}});
}

void CSerialOptions::FillFields(const std::string& detail) {
  // A rate missing from kBitRates matches no entry.
  rate_->SetStringSelection(wxString::FromUTF8(SerialDetailRate(detail)));
  port_->SetSelection(0);
}

// The first part of the result is the refusal and the second the detail, so one of them is empty
// in each return here.
DetailResult CSerialOptions::BuildDetail() const {
  if (port_->GetSelection() == wxNOT_FOUND || rate_->GetSelection() == wxNOT_FOUND)
    return {"Please select the Bitrate!", ""};
  return {"", SerialDetailText(rate_->GetStringSelection().utf8_string())};
}
