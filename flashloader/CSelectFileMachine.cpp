/*
 * Finds the board by asking for its version at one rate after another, resets it into the boot
 * loader, repeats the handshake until it is answered, then reopens the port for the transfer page.
 * Phase 0 covers the scan and the reset steps, phase 1 the handshake; Tick() does one small step
 * of the current phase. The matcher is the link back from the serial side: a non-empty version
 * body ends the scan and a non-zero result A ends the handshake. Failures stop the ticking, show a
 * message and turn Next back on.
 */
#include "flashloader/CSelectFileMachine.h"

#include "flashloader/UpdateSettings.h"
#include "platform/TextFormat.h"

namespace flashloader {

using platform::Format;

CSelectFileMachine::CSelectFileMachine(ISerialEngine& engine, CReplyMatcher& matcher, ILogSink& log,
                                       ISelectFileView& view, UpdateSession& session)
    : m_engine(engine), m_matcher(matcher), m_log(log), m_view(view), m_session(session) {}

// An old version body would look like an answer to the scan, so it is dropped. Pressing Next again
// does not come through here and keeps the scan index.
void CSelectFileMachine::OnSetActive() {
  m_scanIndex = m_session.firstScanIndex;
  m_matcher.ClearVersionBody();
  m_tick = 0;
  m_view.SetStatus("");
  m_view.SetWizardButtons(kWizardNext | kWizardCancel);
}

// The session is written only after both checks pass, so a refused request leaves it as it was.
bool CSelectFileMachine::OnWizardNext(const SelectFileRequest& request) {
  const UpdateFileCheck file = CheckUpdateFile(request.filePath);
  if (!file.error.empty()) {
    m_view.ShowMessage(file.error);
    return false;
  }
  m_log.WriteLine(Format("check %s finished.", request.filePath.c_str()));
  const auto port = NormalisePortName(request.portText);
  if (!port) {
    m_view.ShowMessage("Invalid COM Dev.");
    return false;
  }
  m_session.filePath = request.filePath;
  m_session.fileSizeKb = file.sizeKb;
  m_session.portName = *port;
  m_manual = request.manual;
  m_transferBaudIndex = request.transferBaudIndex;
  m_view.SetWizardButtons(kWizardCancel);
  m_handshake = BuildHandshakeBuffer(m_transferBaudIndex, m_session.fileSizeKb);
  m_tick = 0;
  m_resetStep = ResetStep::None;
  m_timerRunning = true;
  return true;
}

void CSelectFileMachine::Tick() {
  if (!m_timerRunning) return;
  if (m_phase == 0)
    TickScanPhase();
  else
    TickHandshakePhase();
}

void CSelectFileMachine::TickScanPhase() {
  // No scan step may run during a reset, or it could close the port under the command.
  if (m_resetStep != ResetStep::None) {
    ContinueReset();
    return;
  }
  if (!m_manual) {
    const int t = m_tick++;
    // A step runs at ticks 0, 60, 120 and so on, every 3 seconds; the ticks between only look for
    // the answer. After a false return the machine has already stopped itself.
    if (t % kScanPeriodTicks == 0 && !ScanStep()) return;
  } else {
    // No query is sent in this mode; the fixed body makes the test below pass on the same tick.
    m_matcher.SetVersionBody(kManualVersionBody);
  }
  if (!m_matcher.VersionBody().empty()) BeginReset();
}

// One step of the scan; false when the port could not be opened.
bool CSelectFileMachine::ScanStep() {
  if (m_scanIndex >= static_cast<int>(kScanBauds.size())) {
    // A pause of one period with the port closed, then the next round.
    m_scanIndex = 0;
    m_engine.Close();
    return true;
  }
  if (m_scanIndex > 0) m_engine.Close();
  const int baud = kScanBauds[m_scanIndex];
  m_engine.SetPort(m_session.portName, baud);
  m_log.WriteLine(Format("config comm: %s finished.", m_session.portName.c_str()));
  if (!m_engine.Open()) {
    // Moved on before the failure is reported, so that pressing Next again tries the following
    // rate.
    ++m_scanIndex;
    FailToConnect(baud);
    return false;
  }
  m_log.WriteLine(Format("connect %s %d ok.", m_session.portName.c_str(), baud));
  m_matcher.ResetByteCount();
  // The pattern must be in place before the query goes out, or a quick answer could be missed. The
  // matcher's Reset() keeps the old version body, hence the separate clear.
  ListenFor(kVersionPattern);
  m_matcher.ClearVersionBody();
  m_view.SetStatus(Format("Scan baudrate:%d", baud));
  m_engine.Send(reinterpret_cast<const uint8_t*>(kVersionQuery.data()), kVersionQuery.size());
  ++m_scanIndex;
  return true;
}

void CSelectFileMachine::BeginReset() {
  m_bootVersion = ParseBootVersion(m_matcher.VersionBody());
  if (m_manual) {
    OpenBootLoaderPort();
    return;
  }
  m_resetStep = ResetStep::Settle;
  m_stepTicks = 0;
}

// The reset command and its waits, one tick at a time.
void CSelectFileMachine::ContinueReset() {
  ++m_stepTicks;
  switch (m_resetStep) {
    case ResetStep::Settle:
      if (m_stepTicks < kSettleTicks) return;
      // Cleared before the send, so that WriteDone() below answers for this command and not for an
      // earlier one.
      m_engine.ResetWriteEvent();
      {
        const std::string_view command = ResetCommandFor(m_bootVersion);
        m_engine.Send(reinterpret_cast<const uint8_t*>(command.data()), command.size());
      }
      m_resetStep = ResetStep::AwaitWrite;
      m_stepTicks = 0;
      return;
    case ResetStep::AwaitWrite:
      // Goes on after 100 ticks, 5 seconds, even if the write is not reported done.
      if (!m_engine.WriteDone() && m_stepTicks < kWriteWaitTicks) return;
      m_resetStep = ResetStep::AfterWrite;
      m_stepTicks = 0;
      return;
    case ResetStep::AfterWrite:
      if (m_stepTicks < kAfterResetTicks) return;
      m_resetStep = ResetStep::None;
      m_engine.Close();
      OpenBootLoaderPort();
      return;
    case ResetStep::None:
      return;
  }
}

void CSelectFileMachine::OpenBootLoaderPort() {
  const int baud = BootLoaderBaudFor(m_bootVersion);
  // A boot loader at 230400 fixes the transfer at that rate too: with index 3 chosen, index 2
  // replaces it, the page shows it and the handshake is built again.
  if (baud == 230400 && m_transferBaudIndex != 2) {
    // The record must announce the rate that the transfer will use.
    m_transferBaudIndex = 2;
    m_view.SelectTransferBaud(2);
    m_handshake = BuildHandshakeBuffer(m_transferBaudIndex, m_session.fileSizeKb);
  }
  m_engine.SetPort(m_session.portName, baud);
  m_log.WriteLine(Format("config comm: %s finished.", m_session.portName.c_str()));
  if (!m_engine.Open()) {
    FailToConnect(baud);
    return;
  }
  ListenFor(kBootLoaderAnswer);
  m_tick = 1;
  m_phase = 1;
}

void CSelectFileMachine::TickHandshakePhase() {
  if (!m_manual)
    m_view.SetStatus(
        Format("Hardware resetting! Current VER:%s. ", m_matcher.VersionBody().c_str()));
  const int t = m_tick++;
  // The count starts at 1, so ticks 1 to 3600 may send and the next one gives up: 3600 * 50 ms is
  // 180 seconds.
  if (t > kHandshakeTimeoutTicks) {
    m_phase = 0;
    StopTimer();
    m_view.ShowMessage("No Response from zelmor dev in 3 minutes\xE3\x80\x82");
    m_log.WriteLine("[E] No Response from zelmor dev in 3 minutes\xE3\x80\x82");
    m_view.SetWizardButtons(kWizardNext | kWizardCancel);
    return;
  }
  if (m_matcher.ResultA() == 0) {
    m_engine.Send(m_handshake.data(), kHandshakeSendSize);
    return;
  }
  OpenTransferPort();
}

void CSelectFileMachine::OpenTransferPort() {
  const int baud = kTransferBauds[m_transferBaudIndex];
  m_log.WriteLine(Format("Succeed to power on board, changing bautrate to %d.", baud));
  m_phase = 0;
  StopTimer();
  m_engine.Purge(true);
  m_engine.Close();
  m_engine.SetPort(m_session.portName, baud);
  if (!m_engine.Open()) {
    FailToConnect(baud);
    return;
  }
  m_session.baud = baud;
  m_log.WriteLine("Prepare data transfer.");
  m_view.GoToTransferPage();
}

void CSelectFileMachine::FailToConnect(int baud) {
  // Stopped before the message box opens, whose own event loop still delivers timer events.
  StopTimer();
  // The system's reason below the message and after the log line.
  const std::string reason = m_engine.OpenFailure();
  m_view.ShowMessage(Format("Failed to connect %s.", m_session.portName.c_str()) +
                     (reason.empty() ? "" : "\n\n" + reason));
  m_log.WriteLine(Format("[E] Failed to connect %s %d.", m_session.portName.c_str(), baud) +
                  (reason.empty() ? "" : " " + reason));
  m_tick = 0;
  m_phase = 0;
  m_view.SetWizardButtons(kWizardNext | kWizardCancel);
}

// The reset is essential: while an old result A stands, the matcher compares no further bytes with
// its patterns.
void CSelectFileMachine::ListenFor(std::string_view pattern) {
  m_matcher.Reset();
  m_matcher.AddPattern(pattern);
  m_engine.SetRxCallback(&m_matcher, ReplyMatcherCallback);
}

bool CSelectFileMachine::QueryCancel() {
  // Phase 0 is left without a question. In phase 1 the ticks go on behind the question, so No
  // simply lets the handshake continue.
  if (m_phase == 0) {
    StopTimer();
    m_resetStep = ResetStep::None;
    return true;
  }
  if (!m_view.AskYesNo("Are you sure interrup the update?", "Zelmor update")) return false;
  StopTimer();
  m_phase = 0;
  m_engine.Close();
  return true;
}

}  // namespace flashloader
