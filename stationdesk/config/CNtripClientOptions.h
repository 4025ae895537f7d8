#pragma once
// "NTRIP Client Options": caster, port, mountpoint and the user's account of a correction
// stream. The caster and mountpoint are remembered in the settings file, the account never.

#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

class CNtripClientOptions : public wxDialog {
 public:
  CNtripClientOptions(wxWindow* parent, std::string detail, std::string settingsPath);

  void OnOK();
  const std::string& Detail() const { return detail_; }

 private:
  void Fill();

  std::string detail_;
  std::string settingsPath_;
  wxComboBox* host_ = nullptr;
  wxTextCtrl* port_ = nullptr;
  wxComboBox* mount_ = nullptr;
  wxTextCtrl* user_ = nullptr;
  wxTextCtrl* password_ = nullptr;
};
