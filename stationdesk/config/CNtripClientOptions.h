#pragma once
// "NTRIP Client Options": caster, port, mountpoint and the user's account of a correction
// stream. The caster and mountpoint are remembered in the settings file, the account never.

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <string>

#include "stationdesk/config/CStreamOptionsDialog.h"

class CNtripClientOptions : public CStreamOptionsDialog {
 public:
  CNtripClientOptions(wxWindow* parent, std::string detail, std::string settingsPath);

 private:
  void FillFields(const std::string& detail) override;
  DetailResult BuildDetail() const override;

  wxComboBox* host_ = nullptr;
  wxTextCtrl* port_ = nullptr;
  wxComboBox* mount_ = nullptr;
  wxTextCtrl* user_ = nullptr;
  wxTextCtrl* password_ = nullptr;
};
