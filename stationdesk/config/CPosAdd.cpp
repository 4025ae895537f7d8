#include "stationdesk/config/CPosAdd.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/TextFormat.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/config/StoredPositionCommands.h"

namespace {

enum PosAddControl : int {
  IDC_DEGREE = 2074,
  IDC_DDMM = 2075,
  IDC_DMS = 4076,
  IDC_LAT = 1106,
  IDC_LNG = 1107,
  IDC_HEIGHT = 1109,
  IDC_ADD = 1105
};

}  // namespace

CPosAdd::CPosAdd(wxWindow* parent, ConfigDialogContext& context)
    : wxDialog(parent, wxID_ANY, "Add Position Network"), context_(context) {
  auto* types = new wxBoxSizer(wxHORIZONTAL);
  degree_ =
      new wxRadioButton(this, IDC_DEGREE, "Degree", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  ddmm_ = new wxRadioButton(this, IDC_DDMM, "DDmm.mm");
  types->Add(degree_, 0, wxRIGHT, 6);
  types->Add(ddmm_, 0, wxRIGHT, 6);
  types->Add(new wxRadioButton(this, IDC_DMS, "DD,mm,ss"), 0, wxRIGHT, 6);
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  latitude_ = new wxTextCtrl(this, IDC_LAT);
  longitude_ = new wxTextCtrl(this, IDC_LNG);
  height_ = new wxTextCtrl(this, IDC_HEIGHT);
  for (auto [label, control] : {std::pair<const char*, wxWindow*>{"LAT", latitude_},
                                {"LNG", longitude_},
                                {"HEIGHT(Ellipsoidal)", height_}}) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, IDC_ADD, "Add"), 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Save and Close"), 0, wxLEFT, 6);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(types, 0, wxALL, 8);
  column->Add(grid, 0, wxEXPAND | wxALL, 8);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  // The dialog is opened again and again: each opening starts in degrees with "Add" enabled.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) {
    degree_->SetValue(true);
    ShowInDegrees();
    FindWindow(IDC_ADD)->Enable(true);
  });
  for (int id : {IDC_DEGREE, IDC_DDMM, IDC_DMS})
    Bind(
        wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnTypeChosen(); }, id);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); }, IDC_ADD);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnSavePosition(); }, wxID_CANCEL);
}

AngleForm CPosAdd::CheckedType() const {
  return degree_->GetValue() ? AngleForm::Degrees
         : ddmm_->GetValue() ? AngleForm::DegreesMinutes
                             : AngleForm::DegreesMinutesSeconds;
}

void CPosAdd::OnTypeChosen() {
  AngleForm type = CheckedType();
  for (auto [edit, field] : {std::pair{latitude_, &kLatitudeField}, {longitude_, &kLongitudeField}})
    if (auto converted = ConvertAngleText(shownType_, type, edit->GetValue().utf8_string(), *field))
      edit->ChangeValue(wxString::FromUTF8(*converted));
  shownType_ = type;
}

void CPosAdd::ShowInDegrees() {
  if (shownType_ != AngleForm::Degrees) {
    // Texts left from an opening in another form would be read as degrees: they are written in
    // degrees, the same place, and what is no position of its form is emptied and named.
    std::string cleared;
    for (auto [edit, field] :
         {std::pair{latitude_, &kLatitudeField}, {longitude_, &kLongitudeField}}) {
      const std::string text = edit->GetValue().utf8_string();
      auto converted = ConvertAngleText(shownType_, AngleForm::Degrees, text, *field);
      if (!converted && !TrimBlanks(text).empty())
        cleared += platform::Format("\n%s: %s", field->name, text.c_str());
      edit->ChangeValue(wxString::FromUTF8(converted.value_or("")));
    }
    if (!cleared.empty())
      platform::MessageBox(
          this,
          "These values were no position of the form they were typed in and are cleared:" + cleared,
          "", platform::MB_OK);
  }
  shownType_ = AngleForm::Degrees;
}

void CPosAdd::OnAdd() {
  RangeCommand command = BuildAddPositionCommand(CheckedType(), latitude_->GetValue().utf8_string(),
                                                 longitude_->GetValue().utf8_string(),
                                                 height_->GetValue().utf8_string());
  if (!command.refusal.empty()) {
    platform::MessageBox(this, command.refusal, "", platform::MB_OK);
    return;
  }
  if (!context_.sender.LinkOpen()) {
    platform::MessageBox(this, "Please connected zelmor dev.", "", platform::MB_OK);
    return;
  }
  context_.sender.SendText(command.text);
  FindWindow(IDC_ADD)->Enable(false);
}

void CPosAdd::OnSavePosition() {
  if (context_.sender.LinkOpen()) {
    context_.sender.SendText(kSavePositions);
    FindWindow(IDC_ADD)->Enable(false);
  } else {
    platform::MessageBox(this, "Failed to saveconfig, please connect zelmor dev and try again.", "",
                         platform::MB_OK);
  }
  platform::EndDialog(*this, wxID_CANCEL);
}

void CPosAdd::OnRowArrived() {
  latitude_->Clear();
  longitude_->Clear();
  height_->Clear();
  FindWindow(IDC_ADD)->Enable(true);
}
