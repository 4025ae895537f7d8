#pragma once
// "TCP Client Options": the server address and port a stream connects to. The last address is
// remembered in the settings file.

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

class CTCPClientOptions : public wxDialog {
 public:
  CTCPClientOptions(wxWindow* parent, std::string detail, std::string settingsPath);

  void OnOK();
  const std::string& Detail() const { return detail_; }

 private:
  void Fill();

  std::string detail_;
  std::string settingsPath_;
  wxComboBox* address_ = nullptr;
  wxTextCtrl* port_ = nullptr;
};
