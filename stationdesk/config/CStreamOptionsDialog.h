#pragma once
// What the option dialogs of a stream share: the detail text they open with and give back after
// OK, the refusal of a text they cannot build, and the boxes whose entries the settings file
// remembers for the next time.

#include <wx/combobox.h>
#include <wx/dialog.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "stationdesk/config/StreamDetailText.h"

class CStreamOptionsDialog : public wxDialog {
 public:
  // The text the fields make: refused with a message while the dialog stays open, or kept, the
  // remembered boxes written, and the dialog ended with OK. Fields left as the detail it opened
  // with filled them keep that detail, unjudged: it is the receiver's own.
  void OnOK();
  const std::string& Detail() const { return detail_; }

 protected:
  struct Field {
    const char* label;
    wxWindow* control;
  };
  struct RememberedBox {
    const char* key;
    wxComboBox* box;
  };

  CStreamOptionsDialog(wxWindow* parent, wxWindowID id, const wxString& title, std::string detail);

  // The labelled fields in a grid over OK and Cancel.
  void LayOutFields(std::initializer_list<Field> fields);
  // Any body over OK and Cancel; the dialog's start fills the fields, OK runs OnOK.
  void LayOut(wxSizer* body);
  // Only these boxes are written to the settings file, so what is left out (an account) never is.
  void Remember(std::string settingsPath, std::string section, std::vector<RememberedBox> boxes);

 private:
  // Called only with a detail text that is not empty.
  virtual void FillFields(const std::string& detail) = 0;
  virtual DetailResult BuildDetail() const = 0;

  void Fill();
  // The texts of the dialog's fields and choices, in their order.
  std::vector<std::string> FieldTexts() const;
  bool FieldsTouched() const;

  std::string detail_;
  std::vector<std::string> shown_;  // what Fill put into the fields
  std::string settingsPath_;
  std::string section_;
  std::vector<RememberedBox> remembered_;
};
