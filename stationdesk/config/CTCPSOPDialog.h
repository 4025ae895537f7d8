#pragma once
// "TCP Server Options": the port on which the receiver serves a stream.

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

class CTCPSOPDialog : public wxDialog {
 public:
  CTCPSOPDialog(wxWindow* parent, std::string detail);

  void OnOK();
  const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
  wxTextCtrl* port_ = nullptr;
};
