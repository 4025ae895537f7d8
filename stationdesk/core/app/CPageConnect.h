#pragma once
// The "Connection" page of the configuration dialog: the data source, the recording switch, the
// working mode and Apply, which only raises a connect request for the data thread.

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/OpeningState.h"
#include "stationdesk/core/app/ConnectionChoice.h"

class CBaseMode;
class CRoverDlg;
class LinkControl;
struct ConfigDialogContext;

class CPageConnect : public wxPanel {
 public:
  static constexpr int kDefaultBaudIndex = 4;

  // hideDialog hides the configuration dialog after Ok, cancelDialog leaves it with Cancel;
  // demoFile is the bundled recording offered first when a file is chosen.
  CPageConnect(wxWindow* parent, LinkControl& links, std::function<void()> hideDialog,
               std::function<void()> cancelDialog, std::string demoFile);

  void OnInitDialog();
  void OnConnectionTypeChanged();
  void ProbeComPorts();
  void OnReplaySpeedChanged();
  ApplyOutcome OnApply();
  // The base and rover dialogs, hidden children of the page.
  void CreateModeDialogs(ConfigDialogContext& context);
  // WM_LINK_CONNECTED: the working mode's read-back, once its dialog exists.
  void OnLinkConnected();
  CBaseMode* BaseMode() { return baseMode_; }
  CRoverDlg* RoverDlg() { return roverDlg_; }

  SourceMode Mode() const { return choice_.Mode(); }

  // The choices as the dialog opens (and as a link was last requested with them); Cancel,
  // Escape and the close box give them back, the link's settings included.
  void TakeOpeningState();
  void GiveBackOpeningState();

 private:
  void Build();
  void ChooseReplayFile();
  void ShowReplayControls(bool replay);
  void EnableSourceControls(bool serial);
  void OnRecordingSwitch(bool on);
  void OnLoop();
  void OnCharHook(wxKeyEvent& event);

  LinkControl& links_;
  std::function<void()> hideDialog_;
  std::function<void()> cancelDialog_;
  std::string demoFile_;
  ConnectionChoice choice_;
  platform::OpeningState opening_;
  SourceMode openingMode_ = SourceMode::None;
  std::string openingReplayPath_;

  CBaseMode* baseMode_ = nullptr;
  CRoverDlg* roverDlg_ = nullptr;
  wxComboBox* type_ = nullptr;
  wxComboBox* port_ = nullptr;
  wxComboBox* baud_ = nullptr;
  wxRadioButton* recordOn_ = nullptr;
  wxRadioButton* recordOff_ = nullptr;
  wxTextCtrl* path_ = nullptr;
  wxButton* browse_ = nullptr;
  wxSlider* speed_ = nullptr;
  wxToggleButton* loop_ = nullptr;
  std::vector<wxWindow*> replayControls_;
  std::vector<wxWindow*> workingModeControls_;
};
