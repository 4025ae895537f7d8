#include "stationdesk/config/CAntennSet.h"

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/ControlIds.h"
#include "stationdesk/config/CMyPic.h"

namespace {

enum AntennaControl : int {
  IDC_ANTENNAS = 1093,
  IDC_RADIUS = platform::WindowId(5009),
  IDC_PHASE = platform::WindowId(5010),
  IDC_NOTCH = platform::WindowId(5013),
  IDC_HEIGHT_TYPE = 1097,
  IDC_HEIGHT = platform::WindowId(5012),
  IDC_PICTURE = 1096
};

}  // namespace

CAntennSet::CAntennSet(wxWindow* parent, double /*latitude*/, double /*longitude*/,
                       double /*height*/)
    : wxDialog(parent, 316, "???") {
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  for (auto [label, id] : {std::pair<const char*, int>{"Radius(mm)", IDC_RADIUS},
                           {"Phase Center(mm)", IDC_PHASE},
                           {"Notch Height(mm)", IDC_NOTCH}}) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, id), 1, wxEXPAND);
  }
  auto* type = new wxChoice(this, IDC_HEIGHT_TYPE);
  type->Append("DH(ARP)");
  type->Append("SL(Notch)");
  grid->Add(type, 0, wxEXPAND);
  grid->Add(new wxTextCtrl(this, IDC_HEIGHT), 1, wxEXPAND);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxListBox(this, IDC_ANTENNAS, wxDefaultPosition, wxSize(180, 120)), 0,
            wxEXPAND | wxBOTTOM, 8);
  left->Add(grid, 0, wxEXPAND);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(left, 0, wxALL, 8);
  row->Add(new CMyPic(this, IDC_PICTURE, wxSize(420, 420 * CMyPic::kHeight / CMyPic::kWidth)), 1,
           wxEXPAND | wxALL, 8);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(row, 1, wxEXPAND);
  column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  Bind(wxEVT_INIT_DIALOG, [type](wxInitDialogEvent&) { type->SetSelection(0); });
}
