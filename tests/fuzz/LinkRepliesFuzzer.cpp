// The receiver's text lines on the data thread: echoes, abbreviated replies, ASCII logs, NMEA
// sentences and memory dumps, routed as the data thread routes them, with the download's line
// parsers behind the download hand-over. Every position a sentence leaves in the solution
// record, the data thread's and the parser's own, is an angle on the globe: ddmm.mmmm with its
// minutes below 60, within 90 and 180 degrees.

#include "platform/ManualClock.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/download/DownloadReplies.h"
#include "stationdesk/core/download/IDownloadLineHandler.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/link/CPaneRepaintRule.h"
#include "stationdesk/core/link/CReplyParser.h"
#include "stationdesk/core/link/NmeaParsers.h"
#include "tests/fuzz/DroppingLinkSink.h"
#include "tests/fuzz/FuzzSupport.h"

#include "platform/TextFormat.h"

#include <chrono>
#include <cmath>
#include <string>

namespace {

struct ParsingDownload : IDownloadLineHandler {
  void OnTransferLine(std::string_view line) override {
    ParseEndSize(line);
    ParseDatalogLine(line);
  }
  void OnEcho(std::string_view) override {}
  void OnAttributeLine(std::string_view line) override { ParseAttributeLine(line); }
  void OnFileListLine(std::string_view line) override { ParseFileListLine(line); }
  void OnLineFromLink(std::string_view line) override { ParseBeginLine(line); }
  void Watchdog() override {}
};

bool DdmmOnTheGlobe(double ddmm, double limit) {
  const double magnitude = std::fabs(ddmm);
  const double minutes = magnitude - 100 * std::trunc(magnitude / 100);
  return std::isfinite(ddmm) && minutes < 60 && std::fabs(DdmmToDegrees(ddmm)) <= limit;
}

void CheckOnTheGlobe(const NmeaSolution& solution) {
  fuzz::Check(DdmmOnTheGlobe(solution.latitude, 90) && DdmmOnTheGlobe(solution.longitude, 180),
              "a sentence's position lies on the globe");
}

constexpr std::string_view kTransferPrefixes[] = {"<BEGINTRANSFER ", "<ENDTRANSFER ",
                                                  "<INTERRUPTTRANSFER ",
                                                  "<Requested file does not exist!", "<datalog "};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DroppingLinkSink sink;
  ReceiverState state;
  platform::ManualClock clock;
  CPaneRepaintRule repaints(sink, clock);
  ParsingDownload download;
  CReplyParser parser(sink, state, clock, repaints, &download);
  parser.SetSerialSource(size % 2 == 0);
  SatelliteTables tables;
  NmeaSolution solution;
  for (std::string_view bytes : fuzz::Lines(fuzz::Text(data, size))) {
    clock.Advance(std::chrono::milliseconds(100));
    if (bytes.empty()) continue;
    download.OnLineFromLink(bytes);
    // The parsers on their own too, whatever the checksum.
    ParseNmeaPosition(solution, bytes, nullptr);
    CheckOnTheGlobe(solution);
    HandleGsvSentence(tables, bytes, nullptr, static_cast<int64_t>(clock.SteadyMilliseconds()));
    const std::string line = Latin1ToUtf8(bytes);
    if (parser.HandleMemoryDump(line)) continue;
    bool transfer = false;
    for (std::string_view prefix : kTransferPrefixes) {
      if (platform::StartsWithNoCase(line, prefix)) transfer = true;
    }
    if (transfer) {
      download.OnTransferLine(line);
    } else if (platform::StartsWithNoCase(line, "Input:")) {
      parser.HandleEcho(line);
    } else if (line.front() == '<') {
      parser.HandleAbbreviated(line);
    } else if (line.front() == '#') {
      parser.HandleAsciiLog(line);
    } else if (CheckNmeaChecksum(bytes)) {
      parser.HandleNmea(line);
      CheckOnTheGlobe(state.solution);
    }
  }
  return 0;
}
