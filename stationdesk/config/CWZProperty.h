#pragma once
// "Position ": the position the wizard puts into a line's placeholders, typed, taken from the
// recently used ones, or averaged from the receiver's fixes. Runs modally for one line.

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "platform/MessageBridge.h"
#include "stationdesk/config/ConfigDialogContext.h"
#include "stationdesk/config/PositionHistory.h"

class CPosAve;

class CWZProperty : public wxDialog {
 public:
  CWZProperty(wxWindow* parent, ConfigDialogContext& context, CPosAve& averaging,
              std::string settingsPath);
  ~CWZProperty() override;

  void OnHistorySelected();
  void OnSaveHistory();
  void OnAveragePosition();
  void OnAskEnableGga();
  void OnAntennaHeightFix();

  // What the placeholders are replaced with.
  const WizardPosition& Kept() const { return kept_; }

 private:
  void Fill();
  void KeepNumber(wxTextCtrl& edit);
  WizardPosition Typed() const;

  ConfigDialogContext& context_;
  CPosAve& averaging_;
  std::string settingsPath_;
  PositionHistory history_;
  WizardPosition kept_;
  std::unique_ptr<platform::MessageBridge> bridge_;

  wxChoice* recent_ = nullptr;
  wxTextCtrl* latitude_ = nullptr;
  wxTextCtrl* longitude_ = nullptr;
  wxTextCtrl* height_ = nullptr;
  wxChoice* samples_ = nullptr;
  wxTextCtrl* deviation_ = nullptr;
  wxGauge* progress_ = nullptr;
};
