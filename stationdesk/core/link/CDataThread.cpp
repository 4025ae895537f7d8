/*
 * Runs the loop that owns the receiver links. Each cycle looks for the application exit first,
 * then serves the requested link, serial or replay: it stops the other one, opens its own if
 * needed and collects the received text. HandleCollected cuts that text into lines, HandleLine
 * echoes and sorts them, and the reply parser turns them into state and window messages. The
 * watchdog, the held repaints and a short pause end the cycle. The request events stay set while a
 * connection is wanted, so resetting one is what ends the retries.
 */
#include "stationdesk/core/link/CDataThread.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/Clock.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/BinaryCommandFrame.h"
#include "stationdesk/core/CSerialConnection.h"
#include "stationdesk/core/CutLine.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/OpenFailureText.h"
#include "stationdesk/core/OutputText.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/download/IDownloadLineHandler.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/link/LinkRequests.h"

namespace {

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// sink, state and clock are dereferenced here and must be set; download may be null. repaints_ is
// declared before replies_ in the class and so is built before replies_ takes its reference.
CDataThread::CDataThread(DataThreadContext context)
    : context_(context),
      identityRequest_(IdentityRequestFrame()),
      repaints_(*context.sink, *context.clock),
      replies_(*context.sink, *context.state, *context.clock, repaints_, context.download) {}

// Only waits and does not ask the thread to end: appExitEvent must be set before this, or the join
// does not return.
CDataThread::~CDataThread() {
  Join();
}

void CDataThread::Start() {
  thread_ = std::thread([this] { DataThreadProc(); });
}

void CDataThread::Join() {
  if (thread_.joinable()) thread_.join();
}

int CDataThread::DataThreadProc() {
  while (RunCycle()) {
  }
  return 0;
}

bool CDataThread::RunCycle() {
  LinkRequests& requests = *context_.requests;
  if (requests.appExitEvent.IsSet()) {
    ExitLinks();
    // Set after ExitLinks, so whoever waits for it finds the links stopped or the stopping time
    // used up.
    requests.dataThreadDoneEvent.Set();
    return false;
  }
  int requested = platform::ManualResetEvent::WaitForAny(
      {&requests.serialConnectRequest, &requests.replayConnectRequest}, kCycleWaitMs);
  // With no link requested the cycle ends here, without watchdog, flush or further pause; the wait
  // itself has paced it.
  if (requested == platform::kWaitTimeout) return true;
  // The index follows the order of the list above: 0 is the serial request, 1 the replay request.
  if (requested == 1)
    ServeReplay();
  else
    ServeSerial();
  AveragingWatchdog();
  repaints_.Flush();
  EndOfCycle();
  return true;
}

void CDataThread::ExitLinks() {
  context_.replay->Stop();
  context_.serial->Stop();
  Sleep(kExitStopPauseMs);
  // Bounded, so a link that does not close cannot hold up the exit for ever: 100 rounds of 100 ms
  // are about 10 s.
  for (int round = 0; round < kExitStopRounds; ++round) {
    if (!context_.replay->IsOpen() && !context_.serial->IsOpen()) break;
    context_.replay->Stop();
    context_.serial->Stop();
    Sleep(kExitStopPauseMs);
  }
}

void CDataThread::StopSerialLink() {
  // The request goes first: were it still set after the stop, the next cycle would find the link
  // closed and open it again.
  context_.requests->serialConnectRequest.Reset();
  context_.serial->Stop();
}

void CDataThread::ServeReplay() {
  CReceiverStream& replay = *context_.replay;
  context_.serial->Stop();
  context_.requests->serialConnectRequest.Reset();
  replies_.SetSerialSource(false);
  if (replay.IsOpen()) {
    HandleCollected(replay.CollectLines(), replay, true);
    return;
  }
  replay.SetSourceName(context_.requests->ReplayPath());
  if (!replay.OpenReplay()) {
    CountFailure(replay, context_.requests->replayConnectRequest);
    return;
  }
  openFailures_ = kOpenFailureReports;
  // Clears the former source's satellites before the first lines of the new one are handled; in
  // the other order it would wipe what those lines brought.
  replies_.StartNewSource();
  HandleCollected(replay.CollectLines(), replay, true);
  ReportOpened(replay);
}

void CDataThread::ServeSerial() {
  CSerialConnection& serial = *context_.serial;
  context_.replay->Stop();
  context_.requests->replayConnectRequest.Reset();
  context_.requests->SetReplayPath("");
  replies_.SetSerialSource(true);
  if (serial.IsOpen()) {
    HandleCollected(serial.CollectLines(), serial, false);
    return;
  }
  if (!serial.Open()) {
    CountFailure(serial, context_.requests->serialConnectRequest);
    return;
  }
  openFailures_ = kOpenFailureReports;
  replies_.StartNewSource();
  // Asked once per opening; the answer comes back among the collected lines like any other.
  serial.SendBytes(identityRequest_);
  HandleCollected(serial.CollectLines(), serial, false);
  ReportOpened(serial);
}

// WM_LINK_STATUS (0, 1), then the link's status text; both sent, the text stays ours.
void CDataThread::ReportOpened(CReceiverStream& link) {
  ILinkSink& sink = *context_.sink;
  sink.Send(MakeLinkMessage(LinkTarget::MainFrame, WM_LINK_STATUS,
                            static_cast<int>(LinkStatusField::Link), 1));
  std::string status = Latin1ToUtf8(link.StatusText());
  LinkMessage message = MakeLinkMessage(LinkTarget::MainFrame, WM_LINK_STATUS,
                                        static_cast<int>(LinkStatusField::StatusText));
  message.shared = &status;
  sink.Send(std::move(message));
}

void CDataThread::SendText(int kind, const std::string& text) {
  LinkMessage message = MakeLinkMessage(LinkTarget::MainFrame, WM_OUTPUT_TEXT, kind);
  // The message borrows the caller's string, so it is sent, not posted: a posted one could be read
  // after the string is gone.
  message.shared = &text;
  context_.sink->Send(std::move(message));
}

// Ten more attempts, then the box, which withdraws the request. The attempts come within
// milliseconds of each other and fail alike: one line in the Log tab tells their count, and it
// and the box tell the system's reason.
void CDataThread::CountFailure(CReceiverStream& link, platform::ManualResetEvent& request) {
  // Counts down from 10: attempts 1 to 10 see 10 to 1 and return, the 11th sees 0 and reports,
  // hence the + 1 in the log line.
  if (openFailures_-- > 0) return;
  const std::string reason = Latin1ToUtf8(link.OpenFailure());
  SendText(static_cast<int>(OutputKind::LogKept),
           ConnectFailedLogLine(Latin1ToUtf8(link.StatusText()), reason, kOpenFailureReports + 1));
  context_.sink->ShowMessageBox(ConnectFailedMessage(reason));
  request.Reset();
  openFailures_ = kOpenFailureReports;
}

// Counts the cycles since the last accepted GGA, which sets the count back to 0 in
// CReplyParser::ApplyGga. After 300 cycles without one, the next asks the user's window about
// enabling GGA. On a quiet open link, at 20 ms a cycle, that is about 6 s; arriving lines shorten
// the serial link's cycles and so the time.
void CDataThread::AveragingWatchdog() {
  ReceiverState& state = *context_.state;
  if (!state.averagingRequested) return;
  if (state.averagingIdleCycles.load() < kAveragingCycles) {
    ++state.averagingIdleCycles;
    return;
  }
  // Both are cleared, so the question comes once for each averaging request.
  state.averagingRequested = false;
  state.averagingIdleCycles = 0;
  LinkTarget target = context_.sink->WindowExists(LinkTarget::WizardPosition)
                          ? LinkTarget::WizardPosition
                          : LinkTarget::MainFrame;
  context_.sink->Post(MakeLinkMessage(target, WM_ASK_ENABLE_GGA));
}

void CDataThread::EndOfCycle() {
  if (context_.replay->IsOpen()) {
    Sleep(kCycleWaitMs);
    return;
  }
  CSerialConnection& serial = *context_.serial;
  // With neither link open there is no pause here: a request still set is tried again at once, a
  // withdrawn one leaves the pacing to the wait in RunCycle.
  if (!serial.IsOpen()) return;
  // The event only cuts the pause short. A line that arrives between the wait and the reset is not
  // lost, since the next cycle collects whether or not the event is set.
  if (serial.Ring().LineAvailableEvent().Wait(kCycleWaitMs)) serial.Ring().ResetLineAvailable();
  if (context_.download) context_.download->Watchdog();
}

// The text is split at every carriage return and line feed; empty pieces are skipped, and
// lines left when the link closed are dropped. A replay closes at the end of its file as soon
// as its last lines are collected: those lines are still handled, unless it was stopped.
void CDataThread::HandleCollected(const std::string& text, CReceiverStream& link, bool replay) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    // "\r\n" leaves an empty piece between its two characters. Skipping it also keeps the promise
    // HandleLine relies on when it looks at the line's first character.
    if (end > start) {
      if (!link.IsOpen() && (!replay || link.StopRequested())) return;
      HandleLine(std::string_view(text).substr(start, end - start), replay);
    }
    start = end + 1;
  }
}

void CDataThread::Echo(const std::string& line, bool replay) {
  ILinkSink& sink = *context_.sink;
  // Only a replay set to fast is thinned out; lines of the serial link are all echoed.
  bool throttled = replay && context_.replaySettings && context_.replaySettings->Fast();
  if (throttled && !echoes_.Admit(static_cast<int64_t>(context_.clock->SteadyMilliseconds())))
    return;
  if (echoes_.TakeSkipped())
    sink.Post(MakeLinkMessage(LinkTarget::MainFrame, WM_OUTPUT_TEXT,
                              static_cast<int>(OutputKind::EllipsisMark)));
  PostOutputText(sink, line);
}

// bytes: one received line as the receiver sent it (Latin-1); windows get it as UTF-8.
void CDataThread::HandleLine(std::string_view bytes, bool replay) {
  std::string line = Latin1ToUtf8(bytes);
  // Comes before the echo and every other rule: while a dump runs, its lines are neither echoed
  // nor taken for replies.
  if (replies_.HandleMemoryDump(line)) return;
  Echo(line, replay);
  // Judged on the received bytes: the UTF-8 text of a Latin-1 line is longer.
  if (IsCutLine(bytes)) {
    PostOutput(*context_.sink, static_cast<int>(OutputKind::Log),
               CutLineNote(Latin1ToUtf8(bytes.substr(0, kCutLineNoteHead))) + "\r\n");
    return;
  }
  if (platform::StartsWithNoCase(line, "[BinaryData]")) return;
  // Tried before the rules for '<' and '#', so a transfer line goes to the download alone and not
  // to the reply parser.
  for (std::string_view prefix : kTransferPrefixes) {
    if (!platform::StartsWithNoCase(line, prefix)) continue;
    PostOutput(*context_.sink, static_cast<int>(OutputKind::Log),
               "Abbreviated ASCII Output: " + line + "\r\n");
    if (context_.download) context_.download->OnTransferLine(line);
    return;
  }
  if (platform::StartsWithNoCase(line, "Input:")) {
    replies_.HandleEcho(line);
  } else if (line.front() == '<') {
    replies_.HandleAbbreviated(line);
  } else if (line.front() == '#') {
    replies_.HandleAsciiLog(line);
  } else if (CheckNmeaChecksum(bytes)) {
    // The checksum was taken over the received bytes, as the UTF-8 text differs from them beyond
    // ASCII. A line that fits no rule and fails the checksum has been echoed and goes no further.
    replies_.HandleNmea(line);
  }
}
