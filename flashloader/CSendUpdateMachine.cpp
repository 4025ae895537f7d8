/*
 * Carries out one update: a worker thread sends the file while Tick(), on the window's side, polls
 * the results and moves the bars, texts and buttons. The worker never touches the view; it reports
 * through atomics, a mutex-guarded error text and the reply matcher. OnSetActive() starts a run,
 * which ends in Succeed(), EndWithFailure() or a cancel completed by TickCancelling(). These
 * endings join the worker before they close the engine.
 */
#include "flashloader/CSendUpdateMachine.h"

#include "flashloader/BootLoaderProtocol.h"
#include "platform/TextFormat.h"

#include <algorithm>

namespace flashloader {

using platform::Format;

namespace {
// Posted by the worker as result A. It lies outside 1 to 4, which Tick() takes as the receiver's
// verdicts.
constexpr int kResultTransferFailed = 10;
const char* const kFlashText = "Do not power off in this stage!!!";
const char* const kFlashWarning = "Warning!!!Do not power off in this stage!!!";
constexpr const char* kUpdateFailed = "Update failed, check the board and try again!";
}  // namespace

CSendUpdateMachine::CSendUpdateMachine(ISerialEngine& engine, CReplyMatcher& matcher, ILogSink& log,
                                       ISendUpdateView& view, const UpdateSession& session)
    : m_engine(engine), m_matcher(matcher), m_log(log), m_view(view), m_session(session) {}

CSendUpdateMachine::~CSendUpdateMachine() {
  StopTransferThread();
}

void CSendUpdateMachine::OnSetActive() {
  // Assigning to a std::thread that is still joinable terminates the program, so an earlier worker
  // is joined first.
  StopTransferThread();
  SetTransferBar(0);
  SetFlashBar(0);
  m_view.SetFlashText(kFlashText);
  m_warningText = false;
  m_matcher.Reset();
  for (auto token : kVerdictTokens) m_matcher.AddPattern(token);
  m_matcher.ClearResultB();
  m_engine.SetRxCallback(&m_matcher, ReplyMatcherCallback);
  m_sent = 0;
  m_size = 0;
  m_animation = 0;
  m_silentTicks = 0;
  m_cancelEnabled = true;
  m_cancelling = false;
  m_engineClosed = false;
  {
    std::lock_guard lock(m_transferErrorMutex);
    m_transferError.clear();
  }
  m_threadDone = false;
  // Started only after the shared fields are reset; otherwise the reset could wipe progress or a
  // verdict of the new run.
  m_thread = std::thread(&CSendUpdateMachine::RunTransfer, this);
  m_transferRunning = true;
}

// The transfer thread.
void CSendUpdateMachine::RunTransfer() {
  try {
    m_engine.SendFile(m_session.filePath, [this](uint32_t sent, uint32_t size) {
      // Size is stored before sent. ApplyProgress() skips a size of 0 and caps sent at size, so it
      // neither divides by zero nor overruns the bar.
      m_size = size;
      m_sent = std::min(sent, size);
      return 0;
    });
  } catch (const std::exception& error) {
    m_log.WriteLine(error.what());
    {
      std::lock_guard lock(m_transferErrorMutex);
      m_transferError = error.what();
    }
    m_matcher.SetResultA(kResultTransferFailed);
  }
  // Set last, so whoever sees it true also finds a failure already posted.
  m_threadDone = true;
}

// Result A's verdicts come before flashing progress in result B, and that comes before a failed
// transfer. The animation runs only when the file is fully sent and no result is waiting.
void CSendUpdateMachine::Tick() {
  if (m_cancelling) {
    TickCancelling();
    return;
  }
  if (!m_transferRunning) return;
  ApplyProgress();
  const int a = m_matcher.ResultA();
  const int b = m_matcher.ResultB();
  if (a == 1)
    Succeed();
  else if (a >= 2 && a <= 4)
    ReceiverFailed(a);
  else if (b >= CReplyMatcher::kFirstProgressPattern && b <= 9)
    ShowFlashProgress(b);
  else if (a == kResultTransferFailed)
    TransferFailed();
  else if (m_transferBar == kTransferBarEnd)
    AnimateFlashing();
}

void CSendUpdateMachine::ApplyProgress() {
  const uint32_t size = m_size;
  if (size == 0) return;
  const uint32_t sent = std::min<uint32_t>(m_sent, size);
  m_view.SetTransferText(Format("Processing: %u/%u", sent, size));
  // The product is 64-bit so that large files don't overflow: 1536 of 4096 bytes gives 1536 * 1000
  // / 4096 = 375.
  SetTransferBar(static_cast<int>(uint64_t{sent} * kTransferBarEnd / size));
}

void CSendUpdateMachine::Succeed() {
  m_view.EnableCancel(true);
  m_cancelEnabled = true;
  m_log.WriteLine("update finished.");
  SetTransferBar(kTransferBarEnd);
  SetFlashBar(100);
  m_view.SetFlashText("Update finished, it's will be auto restarted.");
  // Cleared before the message box, so a tick that arrives while the box is open returns at once
  // instead of reporting success again.
  m_transferRunning = false;
  m_view.SetWizardButtons(kWizardBack | kWizardFinish);
  m_view.ShowMessage("Update Succeed!");
  StopTransferThread();
  m_engine.Close();
  m_animation = 0;
}

void CSendUpdateMachine::ReceiverFailed(int resultA) {
  static constexpr const char* kMessages[] = {
      kUpdateFailed,
      "Version not match in upgrade file!",
      "Previous update failed, check the board and try again!",
  };
  // Results 2 to 4 map to table entries 0 to 2; Tick() passes no other value.
  EndWithFailure("[E] update failed.", kMessages[resultA - 2]);
}

void CSendUpdateMachine::ShowFlashProgress(int resultB) {
  // The first progress pattern stands for 0 percent and each later one adds 20, so the third gives
  // 2 * 20 = 40.
  const int percent = (resultB - CReplyMatcher::kFirstProgressPattern) * 20;
  m_animation = 0;
  m_silentTicks = 0;
  m_log.WriteLine(Format("[I] update flash percent %d.", percent));
  SetFlashBar(percent);
  // Left in place, the same token would be logged on the next tick and would keep restarting the
  // silence count.
  m_matcher.ClearResultB();
}

// The box says why, as the log does.
void CSendUpdateMachine::TransferFailed() {
  std::string reason;
  {
    std::lock_guard lock(m_transferErrorMutex);
    reason = m_transferError;
  }
  EndWithFailure("[E] update failed.(Cancel XMODEM)",
                 reason.empty() ? kUpdateFailed : std::string(kUpdateFailed) + "\n" + reason);
}

// With ticks of 200 ms, the text flips once a second and the bar gains 1 every 400 ms, stopping at
// 95 because no finish is confirmed yet. m_silentTicks reaches its limit after 1500 ticks, or 5
// minutes, unless a progress token restarts it.
void CSendUpdateMachine::AnimateFlashing() {
  if (m_cancelEnabled) {
    m_view.EnableCancel(false);
    m_cancelEnabled = false;
  }
  ++m_animation;
  if (m_animation % 5 == 0) {
    m_warningText = !m_warningText;
    m_view.SetFlashText(m_warningText ? kFlashWarning : kFlashText);
  }
  if (m_animation % 2 == 0 && m_flashBar < 95) SetFlashBar(m_flashBar + 1);
  if (++m_silentTicks >= kVerdictTimeoutTicks) VerdictTimedOut();
}

void CSendUpdateMachine::VerdictTimedOut() {
  EndWithFailure("[E] No result from zelmor dev in 5 minutes.",
                 "No result from zelmor dev in 5 minutes, check the board and try again!");
}

void CSendUpdateMachine::EndWithFailure(const std::string& logLine, const std::string& message) {
  m_view.EnableCancel(true);
  m_cancelEnabled = true;
  m_animation = 0;
  m_transferRunning = false;
  m_log.WriteLine(logLine);
  m_view.SetTransferText("[E] update failed.");
  m_view.SetWizardButtons(kWizardBack | kWizardCancel);
  m_view.ShowMessage(message);
  StopTransferThread();
  m_engine.Close();
}

// Returns true only when nothing is running. A confirmed cancel also returns false, because the
// wizard has to stay open until TickCancelling() calls EndWizard().
bool CSendUpdateMachine::QueryCancel() {
  if (m_cancelling) return false;
  if (!m_transferRunning) return true;
  if (m_transferBar == kTransferBarEnd && !m_cancelEnabled) {
    m_view.ShowMessage("Cant' cancel in this stage, Keep power!!!");
    return false;
  }
  if (!m_view.AskYesNo(
          "Are you sure interrup the update(Must wait 20 seconds to finish the cancellation.)?",
          "Zelmor update"))
    return false;
  // The transfer ends with CANs, then the wizard waits out the receiver's time before closing.
  m_transferRunning = false;
  m_engine.AbortTransfer();
  m_view.SetWizardButtons(0);
  m_cancelling = true;
  m_cancelTicks = 0;
  return false;
}

void CSendUpdateMachine::TickCancelling() {
  ++m_cancelTicks;
  if (!m_engineClosed && m_threadDone) {
    StopTransferThread();
    m_engine.Close();
    m_engineClosed = true;
  }
  // Both must hold: the engine is closed, and 100 ticks of 200 ms, or 20 seconds, have passed.
  if (m_engineClosed && m_cancelTicks >= kCancelWaitTicks) {
    m_cancelling = false;
    m_view.EndWizard();
  }
}

void CSendUpdateMachine::StopTransferThread() {
  if (!m_thread.joinable()) return;
  // The join below blocks, so a worker that is still busy is first asked to abort.
  if (!m_threadDone) m_engine.AbortTransfer();
  m_thread.join();
}

void CSendUpdateMachine::SetTransferBar(int value) {
  m_transferBar = value;
  m_view.SetTransferBar(value);
}

void CSendUpdateMachine::SetFlashBar(int value) {
  m_flashBar = value;
  m_view.SetFlashBar(value);
}

}  // namespace flashloader
