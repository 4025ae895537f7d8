#pragma once
// "Stationdesk Version": the program's version and the receiver's identity texts, and "Update
// Firmware", which stops the serial link and starts the firmware updater on its port.

#include <wx/dialog.h>

#include <string>

class LinkControl;

class CPageAbout : public wxDialog {
 public:
  CPageAbout(wxWindow* parent, LinkControl& links, std::string programFolder);

  void OnInitDialog();
  // True when the updater was started.
  bool OnUpdateFirmware();

 private:
  LinkControl& links_;
  std::string programFolder_;
};
