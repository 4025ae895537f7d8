#pragma once
// "TCP Server Options": the port on which the receiver serves a stream.

#include <wx/textctrl.h>

#include <string>

#include "stationdesk/config/CStreamOptionsDialog.h"

class CTCPSOPDialog : public CStreamOptionsDialog {
 public:
  CTCPSOPDialog(wxWindow* parent, std::string detail);

 private:
  void FillFields(const std::string& detail) override;
  DetailResult BuildDetail() const override;

  wxTextCtrl* port_ = nullptr;
};
