/*
 * Builds a small fixed dialog in one vertical sizer. The button carries the standard wxID_OK, so
 * the library's own dialog handling closes it without a handler here.
 */
#include "epochfit/CAboutDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, IDD, "About Epochfit", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, "Epochfit"), 0, wxALL, 10);
  sizer->Add(new wxStaticText(this, wxID_ANY, "Version 1.5"), 0, wxLEFT | wxRIGHT, 10);
  sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL | wxALIGN_RIGHT, 10);
  SetSizerAndFit(sizer);
}
