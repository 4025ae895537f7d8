#pragma once
// "Serial Options": the receiver's serial port and bit rate of a stream.

#include <wx/choice.h>
#include <wx/dialog.h>

#include <string>

class CSerialOptions : public wxDialog {
 public:
  CSerialOptions(wxWindow* parent, std::string detail);

  void OnOK();
  const std::string& Detail() const { return detail_; }

 private:
  void Fill();

  std::string detail_;
  wxChoice* port_ = nullptr;
  wxChoice* rate_ = nullptr;
};
