#pragma once
// "Serial Options": the receiver's serial port and bit rate of a stream.

#include <wx/choice.h>

#include <string>

#include "stationdesk/config/CStreamOptionsDialog.h"

class CSerialOptions : public CStreamOptionsDialog {
 public:
  CSerialOptions(wxWindow* parent, std::string detail);

 private:
  void FillFields(const std::string& detail) override;
  DetailResult BuildDetail() const override;

  wxChoice* port_ = nullptr;
  wxChoice* rate_ = nullptr;
};
