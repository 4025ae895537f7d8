#pragma once
// "TCP Client Options": the server address and port a stream connects to. The last address is
// remembered in the settings file.

#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <string>

#include "stationdesk/config/CStreamOptionsDialog.h"

class CTCPClientOptions : public CStreamOptionsDialog {
 public:
  CTCPClientOptions(wxWindow* parent, std::string detail, std::string settingsPath);

 private:
  void FillFields(const std::string& detail) override;
  DetailResult BuildDetail() const override;

  wxComboBox* address_ = nullptr;
  wxTextCtrl* port_ = nullptr;
};
