#pragma once
// The "RTK" page of the Config dialog: reads the receiver's RTK configuration with a binary
// frame, shows it, and writes the edited one back; resets the receiver to its factory
// configuration and restarts it.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/MessageBridge.h"
#include "stationdesk/config/ConfigPageRules.h"
#include "stationdesk/config/ReceiverPagesContext.h"
#include "stationdesk/config/RtkPageForm.h"
#include "stationdesk/core/LinkContext.h"

class CSettingDialog : public wxPanel {
 public:
  static constexpr int kReplyTimerMs = 200;
  // Runs the connection settings of a stream kind (0 base input, 1 base output, 2 solution
  // output) on the current setting; nothing when the user cancels. CConnectionSettings unless
  // replaced.
  using StreamEditor =
      std::function<std::optional<StreamSetting>(int kind, const StreamSetting& current)>;

  CSettingDialog(wxWindow* parent, ReceiverPagesContext& context);
  ~CSettingDialog() override;

  void SetStreamEditor(StreamEditor editor) { streamEditor_ = std::move(editor); }
  std::optional<StreamSetting> RunConnectionSettings(int kind, const StreamSetting& current);

  void OnRefresh();
  void OnResetFactory();
  void OnRestart();
  void OnApply();
  void OnTimer();
  void OnBinaryReplyData(uint16_t id, const ConfigReplyBlock* block);
  void OnCommandResult(uint16_t id, bool success);
  void OnPositionModeChanged();
  void OnPositionSettingChanged();
  void OnPositionKillFocus();
  void OnBnClickedInputConnection();
  void OnBnClickedSolutionOutput();
  void ShowConfig();
  // The page left without a Save: the configuration last read shows again (nothing before the
  // first), so no edit the user withdrew stays for a later Save.
  void DiscardEdits();

  bool Busy() const { return wait_.Busy(); }
  bool ReplyTimerRunning() const { return replyTimer_.IsRunning(); }
  const StreamSetting& InputStream() const { return input_; }

 private:
  void Build();
  void BindHandlers();
  // A command that expects a reply: sent when idle over the serial link, then waited for.
  void SendAwaited(uint16_t id, const std::vector<uint8_t>& payload);
  bool SendFrame(uint16_t id, const std::vector<uint8_t>& payload);
  void EnableButtons(bool enable);
  // The controls from the configuration last read, or empty as before a read.
  void ShowValues();
  void ClearValues();
  PositionTexts PositionEditTexts() const;
  void SetPositionEdits(const PositionTexts& texts);
  void EnablePositionEdits(bool enable);
  int CheckedLogOption() const;
  void CheckLogOption(int option);
  RtkPageEntry Entry();
  void EditStream(int kind, StreamSetting& stream, wxTextCtrl* text, wxTextCtrl* format,
                  bool solution);

  ReceiverPagesContext& context_;
  std::unique_ptr<platform::MessageBridge> bridge_;
  CommandWait wait_{kRtkReplyTicks};
  wxTimer replyTimer_;
  StreamEditor streamEditor_;
  ConfigReplyBlock block_{};
  bool configShown_ = false;  // a configuration was read since the page was built
  bool configRead_ = false;   // the page shows the receiver's configuration as last read
  EcefPosition storedPosition_{};
  // The position texts as the page last wrote or took them.
  PositionTexts positionTaken_;
  StreamSetting input_, output_;

  wxChoice* mode_ = nullptr;
  wxChoice* setting_ = nullptr;
  std::array<wxCheckBox*, 3> systems_{};
  std::array<wxTextCtrl*, 3> position_{};
  std::array<wxTextCtrl*, 3> delta_{};
  wxTextCtrl* elevation_ = nullptr;
  wxTextCtrl* inputText_ = nullptr;
  wxTextCtrl* inputFormat_ = nullptr;
  wxTextCtrl* outputText_ = nullptr;
  wxTextCtrl* outputFormat_ = nullptr;
  std::array<wxRadioButton*, 3> logOptions_{};
  wxRadioButton* noLogOption_ = nullptr;
  std::optional<std::array<uint16_t, 7>> receivedPeriods_;
  std::optional<std::array<double, 3>> receivedDelta_;
  std::optional<uint8_t> receivedMask_;
  std::array<wxComboBox*, 7> nmea_{};
};
