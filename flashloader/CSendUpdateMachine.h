#pragma once
// Page 2's logic, window-free: the transfer thread, the progress, the receiver's flashing
// progress and verdict. Tick() runs every 200 ms while TimerRunning(); the waits are counted in
// ticks, so the window thread never blocks.

#include "flashloader/CReplyMatcher.h"
#include "flashloader/ILogSink.h"
#include "flashloader/ISerialEngine.h"
#include "flashloader/UpdateSession.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace flashloader {

class ISendUpdateView {
 public:
  virtual ~ISendUpdateView() = default;
  virtual void SetTransferBar(int value) = 0;  // 0..1000
  virtual void SetFlashBar(int value) = 0;     // 0..100
  virtual void SetTransferText(const std::string& text) = 0;
  virtual void SetFlashText(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  virtual void SetWizardButtons(unsigned buttons) = 0;
  virtual void EnableCancel(bool enable) = 0;
  // Closes the wizard once a confirmed cancel has run its course.
  virtual void EndWizard() = 0;
};

class CSendUpdateMachine {
 public:
  static constexpr int kTickMs = 200;
  static constexpr int kCancelWaitTicks = 20000 / kTickMs;
  // Without a token for this long after the file was sent, the receiver is taken as lost.
  static constexpr int kVerdictTimeoutTicks = 5 * 60 * 1000 / kTickMs;
  static constexpr int kTransferBarEnd = 1000;

  CSendUpdateMachine(ISerialEngine& engine, CReplyMatcher& matcher, ILogSink& log,
                     ISendUpdateView& view, const UpdateSession& session);
  ~CSendUpdateMachine();
  CSendUpdateMachine(const CSendUpdateMachine&) = delete;
  CSendUpdateMachine& operator=(const CSendUpdateMachine&) = delete;

  void OnSetActive();
  void Tick();
  bool QueryCancel();

  bool TimerRunning() const { return m_transferRunning || m_cancelling; }
  // The transfer thread has handed on its verdict (the engine returned or threw).
  bool TransferThreadDone() const { return m_threadDone; }
  int TransferBar() const { return m_transferBar; }

 private:
  void RunTransfer();
  void ApplyProgress();
  void Succeed();
  void ReceiverFailed(int resultA);
  void ShowFlashProgress(int resultB);
  void TransferFailed();
  void AnimateFlashing();
  void VerdictTimedOut();
  void EndWithFailure(const std::string& logLine, const std::string& message);
  void TickCancelling();
  void StopTransferThread();
  void SetTransferBar(int value);
  void SetFlashBar(int value);

  ISerialEngine& m_engine;
  CReplyMatcher& m_matcher;
  ILogSink& m_log;
  ISendUpdateView& m_view;
  const UpdateSession& m_session;

  std::thread m_thread;
  std::atomic<bool> m_threadDone{true};
  std::atomic<uint32_t> m_sent{0};
  std::atomic<uint32_t> m_size{0};
  // The transfer thread's failure text, for the window's box.
  std::mutex m_transferErrorMutex;
  std::string m_transferError;

  bool m_transferRunning = false;
  bool m_cancelEnabled = true;
  bool m_cancelling = false;
  bool m_engineClosed = false;
  int m_cancelTicks = 0;
  int m_animation = 0;
  bool m_warningText = false;
  int m_silentTicks = 0;
  int m_transferBar = 0;
  int m_flashBar = 0;
};

}  // namespace flashloader
