#pragma once
// Stationdesk's data thread: serves the connect requests, opens and stops the links, collects
// the received lines and hands each to the reply, log and NMEA handling.

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "stationdesk/core/LinkContext.h"
#include "stationdesk/core/link/CPaneRepaintRule.h"
#include "stationdesk/core/link/CReplyParser.h"

namespace platform {
class Clock;
class ManualResetEvent;
}  // namespace platform
class CReceiverStream;
class CSerialConnection;
class IDownloadLineHandler;
class ILinkSink;
class ReceiverState;
struct LinkRequests;

struct DataThreadContext {
  ILinkSink* sink = nullptr;
  ReceiverState* state = nullptr;
  const platform::Clock* clock = nullptr;
  CSerialConnection* serial = nullptr;
  CReceiverStream* replay = nullptr;
  LinkRequests* requests = nullptr;
  ReplaySettings* replaySettings = nullptr;
  IDownloadLineHandler* download = nullptr;
};

class CDataThread {
 public:
  static constexpr int kOpenFailureReports = 10;
  static constexpr int kAveragingCycles = 300;
  static constexpr int kCycleWaitMs = 20;
  static constexpr int kExitStopRounds = 100;
  static constexpr int kExitStopPauseMs = 100;

  explicit CDataThread(DataThreadContext context);
  ~CDataThread();
  CDataThread(const CDataThread&) = delete;
  CDataThread& operator=(const CDataThread&) = delete;

  // DataThreadProc on its own thread.
  void Start();
  void Join();
  int DataThreadProc();
  // One cycle; false once the application exit has been served.
  bool RunCycle();

  // Resets SerialConnectRequest and stops the serial link (the Stop command).
  void StopSerialLink();

 private:
  void ExitLinks();
  void ServeReplay();
  void ServeSerial();
  void ReportOpened(CReceiverStream& link);
  void CountFailure(CReceiverStream& link, platform::ManualResetEvent& request);
  void AveragingWatchdog();
  void EndOfCycle();
  void HandleCollected(const std::string& text, CReceiverStream& link, bool replay);
  void HandleLine(std::string_view bytes, bool replay);
  void Echo(const std::string& line, bool replay);
  void SendText(int kind, const std::string& text);

  DataThreadContext context_;
  std::vector<uint8_t> identityRequest_;
  int openFailures_ = kOpenFailureReports;
  FastReplayThrottle echoes_;
  CPaneRepaintRule repaints_;
  CReplyParser replies_;
  std::thread thread_;
};
