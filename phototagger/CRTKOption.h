#pragma once
// The RTK options dialog: satellite systems, frequencies and ambiguity resolution modes, kept in
// win.ini for the post-processing chain.

#include <wx/dialog.h>

#include <string>

#include "phototagger/RtkOptions.h"

class wxCheckBox;
class wxChoice;
class wxRadioButton;

class CRTKOption : public wxDialog {
 public:
  enum ControlId {
    IDD = 134,
    IDC_GPS = 1033,
    IDC_GLONASS = 1036,
    IDC_BDS = 1038,
    IDC_L1 = 1039,
    IDC_L1L2 = 1040,
    IDC_GPS_AR = 1057,
    IDC_GLO_AR = 1058,
    IDC_BDS_AR = 1059,
  };

  CRTKOption(wxWindow* parent, std::string winIniPath);

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnOK(wxCommandEvent& event);

  std::string winIniPath_;
  wxCheckBox* gps_ = nullptr;
  wxCheckBox* glonass_ = nullptr;
  wxCheckBox* bds_ = nullptr;
  wxRadioButton* l1_ = nullptr;
  wxRadioButton* l1l2_ = nullptr;
  wxChoice* gpsAr_ = nullptr;
  wxChoice* gloAr_ = nullptr;
  wxChoice* bdsAr_ = nullptr;
};
