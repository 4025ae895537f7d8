#include "stationdesk/config/CMarkSetting.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/ControlIds.h"
#include "platform/MessageBox.h"
#include "platform/WindowDismiss.h"

namespace {

struct MarkControls {
  int enable, latitude, longitude, height, centre;
  const char* enableLabel;
  const char* centreLabel;
  unsigned char r, g, b;  // the check box's background
};

constexpr MarkControls kMarks[4] = {
    {1101, 1106, 1107, 1109, 1120, "Mark Pos1", "Mark1", 255, 0, 0},
    {2102, 5011, 1108, 1110, 1121, "Mark Pos2", "Mark2", 255, 255, 0},
    {1103, 5014, 5015, 5016, 1122, "Mark Pos3", "Mark3", 0, 0, 255},
    {1104, 5017, 5018, 5019, 1123, "Mark Pos4", "Mark4", 0, 255, 0},
};

enum MarkSettingControl : int { IDC_FIRST_POINT = 1118, IDC_SAVE = 1105 };

std::string Text(const wxTextCtrl* edit) {
  return edit->GetValue().utf8_string();
}

}  // namespace

CMarkSetting::CMarkSetting(wxWindow* parent, const std::string& settingsFilePath,
                           MarksChanged onChange)
    : wxDialog(parent, 352, "Mark Setting"),
      file_(settingsFilePath),
      onChange_(std::move(onChange)) {
  // The five centre radios first and together: they are one group.
  centres_[0] = new wxRadioButton(this, IDC_FIRST_POINT, "First Point", wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
  for (size_t i = 0; i < 4; ++i)
    centres_[i + 1] =
        new wxRadioButton(this, platform::WindowId(kMarks[i].centre), kMarks[i].centreLabel);
  auto* grid = new wxFlexGridSizer(5, 4, 8);
  for (const char* heading : {"", "LAT", "LNG", "HEIGHT(Ellipsoidal)", "Center"})
    grid->Add(new wxStaticText(this, wxID_ANY, heading));
  for (size_t i = 0; i < 4; ++i) {
    const MarkControls& c = kMarks[i];
    Row& row = rows_[i];
    row.enable = new wxCheckBox(this, platform::WindowId(c.enable), c.enableLabel);
    row.enable->SetBackgroundColour(wxColour(c.r, c.g, c.b));
    row.latitude = new wxTextCtrl(this, platform::WindowId(c.latitude));
    row.longitude = new wxTextCtrl(this, platform::WindowId(c.longitude));
    row.height = new wxTextCtrl(this, platform::WindowId(c.height));
    for (wxWindow* control :
         {static_cast<wxWindow*>(row.enable), static_cast<wxWindow*>(row.latitude),
          static_cast<wxWindow*>(row.longitude), static_cast<wxWindow*>(row.height),
          static_cast<wxWindow*>(centres_[i + 1])})
      grid->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND);
  }
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(centres_[0], 0, wxALIGN_CENTER_VERTICAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, IDC_SAVE, "OK"), 0, wxLEFT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, "CANCEL"), 0, wxLEFT, 6);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 8);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveMarks(); }, IDC_SAVE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, wxID_CANCEL);
  platform::DismissRuns(*this, [this] { Cancel(); });
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    if (event.IsShown()) opening_.Take(*this);
    event.Skip();
  });
  OnInitDialog();
}

// Created with the pane, so the stored marks are read once, at the start.
void CMarkSetting::OnInitDialog() {
  MarkForm form = file_.Load();
  for (size_t i = 0; i < 4; ++i) {
    const MarkForm::Row& stored = form.rows[i];
    Row& row = rows_[i];
    if (!stored.latitude.empty()) row.latitude->ChangeValue(wxString::FromUTF8(stored.latitude));
    if (!stored.longitude.empty()) row.longitude->ChangeValue(wxString::FromUTF8(stored.longitude));
    if (!stored.height.empty()) row.height->ChangeValue(wxString::FromUTF8(stored.height));
    row.enable->SetValue(stored.enabled);
  }
  for (wxRadioButton* radio : centres_) radio->SetValue(false);
  if (form.centre >= 0) centres_[static_cast<size_t>(form.centre)]->SetValue(true);
  if (onChange_) onChange_(file_, false);
  if (!form.unreadable.empty())
    platform::MessageBox(this, UnreadableMarksText(form.unreadable), "", platform::MB_OK);
}

// The marks as the file has them: an edit left with CANCEL is not saved by a later OK.
void CMarkSetting::Cancel() {
  opening_.Restore();
  Hide();
}

MarkForm CMarkSetting::ReadForm() const {
  MarkForm form;
  for (size_t i = 0; i < 4; ++i) {
    const Row& row = rows_[i];
    form.rows[i] = {Text(row.latitude), Text(row.longitude), Text(row.height),
                    row.enable->GetValue()};
  }
  for (size_t choice = 0; choice < centres_.size(); ++choice)
    if (centres_[choice]->GetValue()) form.centre = static_cast<int>(choice);
  return form;
}

void CMarkSetting::OnSaveMarks() {
  MarkSaveResult result = file_.Save(ReadForm());
  if (onChange_) onChange_(file_, result.centreChanged);
  if (result.positionMissing)
    platform::MessageBox(this, "Please input lan and long!", "", platform::MB_OK);
  if (!result.written)
    platform::MessageBox(this, "Save Failed: " + file_.Path() + " could not be written.", "",
                         platform::MB_OK);
  Hide();
}
