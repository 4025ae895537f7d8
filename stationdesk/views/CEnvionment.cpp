#include "stationdesk/views/CEnvionment.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/MessageBox.h"
#include "stationdesk/views/MarkerImages.h"

namespace {

// Control numbers of the colour buttons, in ColourTable order.
constexpr std::array<int, kColourCount> kColourIds = {
    1063, 1069, 1071, 1077, 1079, 1064, 1070, 1072, 1078, 1081, 1066, 1073, 1074, 1075, 2076};

wxColour ToWx(const ColourBytes& c) {
  return wxColour(c.red, c.green, c.blue);
}
ColourBytes FromWx(const wxColour& c) {
  return {c.Red(), c.Green(), c.Blue()};
}

}  // namespace

CEnvionment::CEnvionment(wxWindow* parent, AppSettings& live, MapSettings& liveMap,
                         std::string settingsFile, std::string mapFolder)
    : wxDialog(parent, wxID_ANY, "Preferences"),
      live_(live),
      liveMap_(liveMap),
      settingsFile_(std::move(settingsFile)),
      mapFolder_(std::move(mapFolder)),
      values_(ReadPreferences(settingsFile_)) {
  CreateControls();
  ShowValues();
}

void CEnvionment::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  // A group is at least as wide as its caption, which the box does not see to by itself.
  auto group = [this](const char* caption, int orient) {
    auto* box = new wxStaticBoxSizer(orient, this, caption);
    box->SetMinSize(wxSize(GetTextExtent(caption).GetWidth() + FromDIP(24), -1));
    return box;
  };
  auto* maps = new wxBoxSizer(wxHORIZONTAL);
  auto* google = group("Google Map URL", wxVERTICAL);
  chinaDomain_ = new wxRadioButton(google->GetStaticBox(), 1061, std::string(kMapDomainChina),
                                   wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  internationalDomain_ =
      new wxRadioButton(google->GetStaticBox(), 1062, std::string(kMapDomainInternational));
  google->Add(chinaDomain_);
  google->Add(internationalDomain_);
  auto* baidu = group("Baidu Map Option", wxVERTICAL);
  disableBd09_ = new wxCheckBox(baidu->GetStaticBox(), 1120, "Disable BD09 Convert");
  baidu->Add(disableBd09_);
  auto* gcj = group("GCJ-02 Coverter(Map Option)", wxVERTICAL);
  gcj02_[0] = new wxRadioButton(gcj->GetStaticBox(), 1175, "Auto", wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP);
  gcj02_[1] = new wxRadioButton(gcj->GetStaticBox(), 1176, "Disable");
  gcj02_[2] = new wxRadioButton(gcj->GetStaticBox(), 1138, "Enable");
  for (auto* radio : gcj02_) gcj->Add(radio);
  maps->Add(google, 0, wxALL, 4);
  maps->Add(baidu, 0, wxALL, 4);
  maps->Add(gcj, 0, wxALL, 4);
  top->Add(maps);

  auto colourGrid = [&](const char* caption, const std::vector<const char*>& columns,
                        const std::vector<std::pair<const char*, int>>& rows, int resetId) {
    auto* box = group(caption, wxVERTICAL);
    auto* grid = new wxFlexGridSizer(static_cast<int>(columns.size()) + 1, 4, 8);
    grid->AddSpacer(1);
    for (const char* column : columns)
      grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, column));
    for (auto [label, first] : rows) {
      grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
      for (size_t c = 0; c < columns.size(); ++c) {
        const size_t index = static_cast<size_t>(first) + c;
        colourButtons_[index] = new wxColourPickerCtrl(box->GetStaticBox(), kColourIds[index]);
        grid->Add(colourButtons_[index]);
      }
    }
    box->Add(grid, 0, wxALL, 4);
    auto* reset = new wxButton(box->GetStaticBox(), resetId, "Reset");
    box->Add(reset, 0, wxALL, 4);
    top->Add(box, 0, wxEXPAND | wxALL, 4);
    return reset;
  };
  colourGrid("Satelite Color", {"GPS", "GLONASS", "BDS", "GLA", "QZSS"},
             {{"Background", 0}, {"Foreground", 5}}, 4)
      ->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetSatelliteColours(); });
  colourGrid("Trajectory View Display", {"SINGLE", "DGPS", "FIX", "FLOAT", "OTHER"},
             {{"Dot Color", 10}}, 5)
      ->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetTrackColours(); });

  auto* limits = group("Limit", wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  auto edit = [&](const char* label, int id) {
    grid->Add(new wxStaticText(limits->GetStaticBox(), wxID_ANY, label), 0,
              wxALIGN_CENTER_VERTICAL);
    auto* text = new wxTextCtrl(limits->GetStaticBox(), id);
    grid->Add(text);
    return text;
  };
  trackLimit_ = edit("Trac Point Clear Interval (Hour)", 1098);
  fileLimit_ = edit("Output Session Interval (Hour)", 1099);
  outputLimit_ = edit("TexConsole Clear Interval (Count)", 1100);
  limits->Add(grid, 0, wxALL, 4);
  top->Add(limits, 0, wxEXPAND | wxALL, 4);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* apply = new wxButton(this, 1065, "Apply");
  auto* ok = new wxButton(this, wxID_OK, "OK");
  auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
  buttons->Add(apply, 0, wxALL, 4);
  buttons->Add(ok, 0, wxALL, 4);
  buttons->Add(cancel, 0, wxALL, 4);
  top->Add(buttons, 0, wxALIGN_RIGHT);
  apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); });
  // A refused limit keeps the dialog open, so the other edits are not lost unseen.
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (OnApply()) EndModal(wxID_OK);
  });
  SetSizerAndFit(top);
}

void CEnvionment::ShowValues() {
  chinaDomain_->SetValue(values_.map.chinaDomain);
  internationalDomain_->SetValue(!values_.map.chinaDomain);
  disableBd09_->SetValue(values_.map.disableBd09);
  gcj02_[static_cast<size_t>(values_.map.gcj02Mode)]->SetValue(true);
  for (size_t i = 0; i < colourButtons_.size(); ++i)
    colourButtons_[i]->SetColour(ToWx(values_.colours[i]));
  trackLimit_->ChangeValue(wxString::FromUTF8(values_.trackLimit));
  fileLimit_->ChangeValue(wxString::FromUTF8(values_.fileLimit));
  outputLimit_->ChangeValue(wxString::FromUTF8(values_.outputLimit));
}

PreferenceValues CEnvionment::TakeValues() const {
  PreferenceValues v;
  v.map.chinaDomain = chinaDomain_->GetValue();
  v.map.disableBd09 = disableBd09_->GetValue();
  v.map.gcj02Mode = gcj02_[0]->GetValue()   ? Gcj02Auto
                    : gcj02_[1]->GetValue() ? Gcj02Never
                                            : Gcj02Always;
  for (size_t i = 0; i < colourButtons_.size(); ++i)
    v.colours[i] = FromWx(colourButtons_[i]->GetColour());
  v.trackLimit = trackLimit_->GetValue().ToStdString(wxConvUTF8);
  v.fileLimit = fileLimit_->GetValue().ToStdString(wxConvUTF8);
  v.outputLimit = outputLimit_->GetValue().ToStdString(wxConvUTF8);
  return v;
}

bool CEnvionment::OnApply() {
  values_ = TakeValues();
  const LimitCheck limits = CheckLimits(values_);
  for (const std::string& message : limits.messages)
    platform::MessageBox(this, message, "", platform::MB_OK);
  if (limits.refused) return false;
  if (StorePreferences(values_, limits, live_, liveMap_, settingsFile_)) WriteMarkerImages();
  return true;
}

void CEnvionment::OnResetSatelliteColours() {
  ResetColours(values_, 0, 9, live_, settingsFile_);
  for (size_t i = 0; i < 10; ++i) colourButtons_[i]->SetColour(ToWx(values_.colours[i]));
}

void CEnvionment::OnResetTrackColours() {
  const bool changed = ResetColours(values_, 10, 14, live_, settingsFile_);
  for (size_t i = 10; i < kColourCount; ++i) colourButtons_[i]->SetColour(ToWx(values_.colours[i]));
  if (changed) WriteMarkerImages();
}

void CEnvionment::WriteMarkerImages() {
  if (!WriteTrackMarkerImages(live_.colours, mapFolder_))
    platform::MessageBox(this, "Failed to create png for map!", "", platform::MB_OK);
}
