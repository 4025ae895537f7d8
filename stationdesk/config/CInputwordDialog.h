#pragma once
// "Input Password": the password of the access point the receiver is to join.

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

class CInputwordDialog : public wxDialog {
 public:
  CInputwordDialog(wxWindow* parent, const std::string& ssid);

  // The typed password, kept by OK.
  const std::string& Password() const { return password_; }

 private:
  void OnInitDialog();
  void OnOK();

  std::string ssid_;
  std::string password_;
  wxTextCtrl* ssidText_ = nullptr;
  wxTextCtrl* passwordEdit_ = nullptr;
};
