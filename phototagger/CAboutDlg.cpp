#include "phototagger/CAboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, IDD, "About Phototagger", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, "Phototagger, 2.0.0.3 "), 0, wxALL, 10);
  sizer->Add(new wxStaticText(this, wxID_ANY, "Thanks Exiftool, Rtklib TOOL"), 0, wxLEFT | wxRIGHT,
             10);
  sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL | wxALIGN_RIGHT, 10);
  SetSizerAndFit(sizer);
}
