#pragma once
// "Preferences": colours, map options and limits, applied to the settings file and the live
// settings; the map's marker images follow the trajectory colours.

#include <wx/dialog.h>

#include <array>
#include <string>

#include "stationdesk/views/PreferenceValues.h"

class wxCheckBox;
class wxColourPickerCtrl;
class wxRadioButton;
class wxTextCtrl;

class CEnvionment : public wxDialog {
 public:
  CEnvionment(wxWindow* parent, AppSettings& live, MapSettings& liveMap, std::string settingsFile,
              std::string mapFolder);

  // Button 1065. False when a limit was refused (nothing stored).
  bool OnApply();
  void OnResetSatelliteColours();
  void OnResetTrackColours();

  wxTextCtrl& TrackLimitEdit() { return *trackLimit_; }
  wxColourPickerCtrl& ColourButton(int index) {
    return *colourButtons_[static_cast<size_t>(index)];
  }

 private:
  void CreateControls();
  void ShowValues();
  PreferenceValues TakeValues() const;
  void WriteMarkerImages();

  AppSettings& live_;
  MapSettings& liveMap_;
  const std::string settingsFile_;
  const std::string mapFolder_;
  PreferenceValues values_;
  wxRadioButton* chinaDomain_ = nullptr;
  wxRadioButton* internationalDomain_ = nullptr;
  wxCheckBox* disableBd09_ = nullptr;
  std::array<wxRadioButton*, 3> gcj02_{};
  std::array<wxColourPickerCtrl*, kColourCount> colourButtons_{};
  wxTextCtrl* trackLimit_ = nullptr;
  wxTextCtrl* fileLimit_ = nullptr;
  wxTextCtrl* outputLimit_ = nullptr;
};
