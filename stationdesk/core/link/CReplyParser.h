#pragma once
// The receiver's text replies on the data thread: command echoes, abbreviated replies, ASCII
// logs, NMEA results and the memory dump, applied to the shared receiver state.

#include <string>
#include <string_view>

#include "stationdesk/core/link/CPaneRepaintRule.h"

namespace platform {
class Clock;
}
class IDownloadLineHandler;
class ILinkSink;
class ReceiverState;

class CReplyParser {
 public:
  CReplyParser(ILinkSink& sink, ReceiverState& state, const platform::Clock& clock,
               CPaneRepaintRule& repaints, IDownloadLineHandler* download);

  // Whether the serial link (not a replay) is the source, for the repaint rule.
  void SetSerialSource(bool serial) { serialSource_ = serial; }
  // A new connection or replay: its satellites only, so the views are handed empty tables.
  void StartNewSource();

  // True when the line belongs to a memory dump (its start, its body or its end marker).
  bool HandleMemoryDump(std::string_view line);
  void HandleEcho(std::string_view line);
  void HandleAbbreviated(std::string_view line);
  void HandleAsciiLog(std::string_view line);
  void HandleNmea(std::string_view line);

  bool LogListRunning() const { return logListRunning_; }

 private:
  void HandleLogListLine(std::string_view line);
  void StartLogListCount(std::string_view line);
  void StoreLogListEntry(std::string_view line);
  void HandleNumberedReply(std::string_view line);
  void HandlePosave(std::string_view line);
  void HandleFix(std::string_view line);
  void HandleAntenna(std::string_view line);
  void HandleLogFile(std::string_view line);
  void HandleHeadingLog(std::string_view line);
  void ApplyGga();
  void ApplyVtg();
  void ApplyGsv(int completed);
  void SendTables(int system);
  void SendLinkStatus();
  void Log(std::string text);
  void Console(std::string text);

  ILinkSink& sink_;
  ReceiverState& state_;
  const platform::Clock& clock_;
  CPaneRepaintRule& repaints_;
  IDownloadLineHandler* download_;
  bool serialSource_ = true;
  bool logListRunning_ = false;
  bool logListCountPending_ = false;
  int logListRemaining_ = 0;
};
