#include "phototagger/CRTKOption.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "platform/DialogLayout.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

CRTKOption::CRTKOption(wxWindow* parent, std::string winIniPath)
    : wxDialog(parent, IDD, "RTK Option"), winIniPath_(std::move(winIniPath)) {
  auto* systems = new wxStaticBoxSizer(wxHORIZONTAL, this, "System");
  gps_ = new wxCheckBox(systems->GetStaticBox(), IDC_GPS, "GPS");
  glonass_ = new wxCheckBox(systems->GetStaticBox(), IDC_GLONASS, "GLONASS");
  bds_ = new wxCheckBox(systems->GetStaticBox(), IDC_BDS, "BDS");
  for (wxWindow* box : {static_cast<wxWindow*>(gps_), static_cast<wxWindow*>(glonass_),
                        static_cast<wxWindow*>(bds_)})
    systems->Add(box, 0, wxALL, 5);

  auto* frequencies = new wxStaticBoxSizer(wxHORIZONTAL, this, "Frequence");
  l1_ = new wxRadioButton(frequencies->GetStaticBox(), IDC_L1, "L1", wxDefaultPosition,
                          wxDefaultSize, wxRB_GROUP);
  l1l2_ = new wxRadioButton(frequencies->GetStaticBox(), IDC_L1L2, "L1+L2");
  frequencies->Add(l1_, 0, wxALL, 5);
  frequencies->Add(l1l2_, 0, wxALL, 5);

  auto* ambiguity = new wxStaticBoxSizer(wxVERTICAL, this, "Integer Ambiguity Res");
  auto* grid = new wxFlexGridSizer(2, 5, 8);
  wxArrayString gpsModes;
  for (const char* mode : {"Continuous", "Instantaneous", "Fix-and-hold"}) gpsModes.Add(mode);
  wxArrayString onOff;
  for (const char* mode : {"Off(AR Mode)", "On(AR Mode)"}) onOff.Add(mode);
  gpsAr_ = platform::AddChoiceRow(ambiguity->GetStaticBox(), grid, "GPS", IDC_GPS_AR, gpsModes);
  gloAr_ = platform::AddChoiceRow(ambiguity->GetStaticBox(), grid, "GLONASS", IDC_GLO_AR, onOff);
  bdsAr_ = platform::AddChoiceRow(ambiguity->GetStaticBox(), grid, "BDS", IDC_BDS_AR, onOff);
  ambiguity->Add(grid, 0, wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, "OK");
  ok->SetDefault();
  buttons->Add(ok, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(systems, 0, wxEXPAND | wxALL, 8);
  sizer->Add(frequencies, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  sizer->Add(ambiguity, 0, wxEXPAND | wxALL, 8);
  sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(sizer);

  Bind(wxEVT_INIT_DIALOG, &CRTKOption::OnInitDialog, this);
  Bind(wxEVT_BUTTON, &CRTKOption::OnOK, this, wxID_OK);
}

void CRTKOption::OnInitDialog(wxInitDialogEvent&) {
  const RtkOptionTexts stored = ReadRtkOptions(winIniPath_);
  const RtkOptionChoices choices = ChoicesFromTexts(stored);
  gps_->SetValue(choices.gps);
  glonass_->SetValue(choices.glonass);
  bds_->SetValue(choices.bds);
  l1_->SetValue(choices.frequencies == 1);
  l1l2_->SetValue(choices.frequencies == 2);
  gpsAr_->SetSelection(choices.gpsArIndex);
  gloAr_->SetSelection(choices.gloArIndex);
  bdsAr_->SetSelection(choices.bdsArIndex);
  std::string unreadable;
  for (const std::string& entry : UnreadableRtkOptions(stored)) unreadable += "\n" + entry;
  if (!unreadable.empty())
    platform::MessageBox(this,
                         "These stored RTK options are no number and show no choice:" + unreadable,
                         "", platform::MB_OK);
}

void CRTKOption::OnOK(wxCommandEvent&) {
  RtkOptionChoices choices;
  choices.gps = gps_->GetValue();
  choices.glonass = glonass_->GetValue();
  choices.bds = bds_->GetValue();
  choices.frequencies = l1_->GetValue() ? 1 : l1l2_->GetValue() ? 2 : 0;
  choices.gpsArIndex = gpsAr_->GetSelection();
  choices.gloArIndex = gloAr_->GetSelection();
  choices.bdsArIndex = bdsAr_->GetSelection();
  WriteRtkOptions(TextsFromChoices(choices), winIniPath_);
  platform::EndDialog(*this, wxID_OK);
}
