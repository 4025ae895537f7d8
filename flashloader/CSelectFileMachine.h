#pragma once
// Page 1's timer logic, window-free: the baud scan, the boot version, the reset into the boot
// loader, the handshake and the reopen at the transfer rate. Tick() runs every 50 ms while
// TimerRunning(); every wait is counted in ticks, so the window thread never blocks.

#include "flashloader/BootLoaderProtocol.h"
#include "flashloader/CReplyMatcher.h"
#include "flashloader/ILogSink.h"
#include "flashloader/ISerialEngine.h"
#include "flashloader/UpdateSession.h"

#include <optional>
#include <string>

namespace flashloader {

class ISelectFileView {
 public:
  virtual ~ISelectFileView() = default;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  virtual void SetWizardButtons(unsigned buttons) = 0;
  virtual void SelectTransferBaud(int index) = 0;
  virtual void GoToTransferPage() = 0;
};

struct SelectFileRequest {
  std::string filePath;
  std::string portText;
  int transferBaudIndex = 3;  // into kTransferBauds
  bool manual = false;        // "Manual Hardware Reset"
};

class CSelectFileMachine {
 public:
  static constexpr int kTickMs = 50;
  static constexpr int kScanPeriodTicks = 60;
  static constexpr int kHandshakeTimeoutTicks = 3600;
  static constexpr int kSettleTicks = 100 / kTickMs;
  static constexpr int kWriteWaitTicks = 5000 / kTickMs;
  static constexpr int kAfterResetTicks = 600 / kTickMs;
  static constexpr const char* kManualVersionBody =
      "1,KR360,K7VN4P8,11110009,20161122,20161123,2.0,Jan 20 2017,17:09:45*d43e3f2a";

  CSelectFileMachine(ISerialEngine& engine, CReplyMatcher& matcher, ILogSink& log,
                     ISelectFileView& view, UpdateSession& session);

  void OnSetActive();
  // False when a check refused the request (its message was shown).
  bool OnWizardNext(const SelectFileRequest& request);
  void Tick();
  bool QueryCancel();

  bool TimerRunning() const { return m_timerRunning; }
  int Phase() const { return m_phase; }
  const HandshakeBuffer& Handshake() const { return m_handshake; }

 private:
  enum class ResetStep { None, Settle, AwaitWrite, AfterWrite };

  void TickScanPhase();
  void TickHandshakePhase();
  bool ScanStep();
  void BeginReset();
  void ContinueReset();
  void OpenBootLoaderPort();
  void OpenTransferPort();
  void FailToConnect(int baud);
  void ListenFor(std::string_view pattern);
  void StopTimer() { m_timerRunning = false; }

  ISerialEngine& m_engine;
  CReplyMatcher& m_matcher;
  ILogSink& m_log;
  ISelectFileView& m_view;
  UpdateSession& m_session;

  int m_phase = 0;
  int m_tick = 0;
  int m_scanIndex = 0;
  bool m_timerRunning = false;
  bool m_manual = false;
  int m_transferBaudIndex = 3;
  HandshakeBuffer m_handshake{};
  ResetStep m_resetStep = ResetStep::None;
  int m_stepTicks = 0;
  std::optional<int> m_bootVersion;
};

}  // namespace flashloader
