/*
 * Lays out a fixed dialog with the program's name and version above an OK button, sized to its
 * contents.
 */
#include "obsmill/CAboutDlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, IDD, "About Converter") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, "Obsmill RINEX converter, Version 1.0"), 0, wxALL,
             12);
  sizer->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(sizer);
}
