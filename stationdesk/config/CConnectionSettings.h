#pragma once
// "Connection Settings": the type and format of one of the receiver's streams, and through "..."
// the option dialog that writes its detail text. The caller sets the values and reads them
// back after OK.

#include <wx/choice.h>
#include <wx/dialog.h>

#include <cstdint>
#include <string>

class CConnectionSettings : public wxDialog {
 public:
  // kind: 0 base input, 1 base output, 2 solution output.
  CConnectionSettings(wxWindow* parent, int kind, uint8_t type, uint8_t format, std::string detail,
                      std::string settingsPath);

  void OnCbnSelchangeStreamType();
  void OnBnClickedDetail();
  void OnOK();

  uint8_t Type() const { return type_; }
  uint8_t Format() const { return format_; }
  const std::string& Detail() const { return detail_; }

 private:
  void Fill();

  int kind_;
  uint8_t type_;
  uint8_t format_;
  std::string detail_;
  // The selections Fill made and the detail it opened with: left so, OK keeps the receiver's
  // own type, format and detail, also those the lists have no entry for.
  int shownType_ = -1, shownFormat_ = -1;
  std::string shownDetail_;
  std::string settingsPath_;
  wxChoice* types_ = nullptr;
  wxChoice* formats_ = nullptr;
};
