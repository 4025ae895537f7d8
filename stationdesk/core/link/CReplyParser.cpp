/*
 * Turns the receiver's lines into receiver state, window messages and repaint requests. The data
 * thread picks the Handle method by how a line begins; NMEA sentences then go on to the Apply
 * methods. Some replies span several lines: a memory dump runs until its end marker, and a log
 * list runs from its header through a count to that many entries. Configuration replies are stored
 * only during a readback, which HandleLogFile ends. Posted messages carry their own copy of the
 * data, while sent ones may lend a pointer into the state.
 */
#include "stationdesk/core/link/CReplyParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/Clock.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/DownloadProtocol.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/OutputText.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/download/IDownloadLineHandler.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/gnss/TextFields.h"
#include "stationdesk/core/link/NmeaParsers.h"

using platform::Format;

namespace {

constexpr std::string_view kDumpStart = "h00100000@h800000";
constexpr std::string_view kDumpEnd = "!Memory dump finished.";
// Longer words are cut to this length, not refused.
constexpr size_t kFixedPositionTextMax = 63;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A missing field reads as empty, so the handlers need no length checks for a short log.
std::string_view Body(const std::vector<std::string_view>& fields, size_t i) {
  return i < fields.size() ? fields[i] : std::string_view{};
}

// Takes the CRC off a log's last field: "12.5*1a2b" gives "12.5". Without a '*' the find gives
// npos and the field stays whole.
std::string_view CutAtStar(std::string_view field) {
  return field.substr(0, field.find('*'));
}

// A bounded reading of texts shaped like the scanf forms of the replies: whitespace in the form
// matches any run of blanks, every field is read into a std::string or a number.
class Scanner {
 public:
  // Each read takes its text off the front and tells whether it matched, so a form is a chain of
  // reads joined by &&. A failed read may already have taken blanks or a number, so another form
  // needs a new Scanner on the same text.
  explicit Scanner(std::string_view text) : text_(text) {}
  Scanner& Space() {
    while (!text_.empty() && std::isspace(static_cast<unsigned char>(text_.front())))
      text_.remove_prefix(1);
    return *this;
  }
  bool Int(long long& value) {
    Space();
    // from_chars skips no blanks, hence Space before it, and takes no leading '+'. A number too
    // large for the type is an error too, not a clipped value.
    auto result = std::from_chars(text_.data(), text_.data() + text_.size(), value);
    if (result.ec != std::errc()) return false;
    text_.remove_prefix(static_cast<size_t>(result.ptr - text_.data()));
    return true;
  }
  bool Int(int& value) {
    long long wide = 0;
    // Read wide first, so a number beyond 32 bits is refused instead of being cut to a wrong one.
    if (!Int(wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
    value = static_cast<int>(wide);
    return true;
  }
  bool Double(double& value) {
    Space();
    // "inf" and "nan" are read as numbers as well; a caller that cannot use them has to test the
    // value.
    auto result = std::from_chars(text_.data(), text_.data() + text_.size(), value);
    if (result.ec != std::errc()) return false;
    text_.remove_prefix(static_cast<size_t>(result.ptr - text_.data()));
    return true;
  }
  bool Word(std::string_view& word) {
    Space();
    size_t end = 0;
    while (end < text_.size() && !std::isspace(static_cast<unsigned char>(text_[end]))) ++end;
    if (end == 0) return false;
    word = text_.substr(0, end);
    text_.remove_prefix(end);
    return true;
  }
  bool Literal(std::string_view literal) {
    // Skips no blanks and minds the case: where a form allows blanks before the literal, Space is
    // called first.
    if (!text_.starts_with(literal)) return false;
    text_.remove_prefix(literal.size());
    return true;
  }

 private:
  std::string_view text_;
};

// Matches a line such as "3 a.dat 2020/5/7 10:15 2048": index, name, date, time, size. Only the
// shape is tested, not whether the date exists, and text after the size is ignored.
bool IsFileListLine(std::string_view text) {
  Scanner s(text);
  int index, year, month, day, hour, minute;
  long long size;
  std::string_view name;
  return s.Int(index) && s.Word(name) && s.Int(year) && s.Literal("/") && s.Int(month) &&
         s.Literal("/") && s.Int(day) && s.Int(hour) && s.Literal(":") && s.Int(minute) &&
         s.Int(size) && size >= 0;
}

bool ScanUndulation(std::string_view text, int& metres, double& undulation) {
  Scanner s(text);
  return s.Int(metres) && s.Space().Literal("metre,") && s.Space().Literal("undulation:") &&
         s.Double(undulation);
}

// A number and any three words match, so this form is the loosest of the numbered replies. The
// coordinates are kept as the text received, without a test that they are numbers.
bool ScanFixedPosition(std::string_view text, FixedPositionEntry& entry) {
  Scanner s(text);
  std::array<std::string_view, 3> words;
  if (!s.Int(entry.id) || !s.Word(words[0]) || !s.Word(words[1]) || !s.Word(words[2])) return false;
  entry.latitude = std::string(words[0].substr(0, kFixedPositionTextMax));
  entry.longitude = std::string(words[1].substr(0, kFixedPositionTextMax));
  entry.height = std::string(words[2].substr(0, kFixedPositionTextMax));
  return true;
}

int PortOfKeyword(std::string_view keyword) {
  constexpr std::array<std::pair<std::string_view, int>, 4> kPorts = {
      {{"<COM1", PortCom1}, {"<COM2", PortCom2}, {"<FILE", PortFile}, {"<USB", PortUsb}}};
  for (auto& [name, port] : kPorts)
    if (keyword.size() == name.size() && platform::StartsWithNoCase(keyword, name)) return port;
  return -1;
}

// What the echo of an unlog command undoes: the arrival flag it clears, as a pointer to member,
// and the panes it redraws. Only the first paneCount panes count; the other slots hold the enum's
// zero value, not a pane to draw.
struct UnlogEcho {
  std::string_view prefix;
  std::atomic<bool> LogArrivalFlags::*flag;
  std::array<WatchPane, 3> panes;
  size_t paneCount;
};

const std::array<UnlogEcho, 6> kUnlogEchoes = {{
    {"Input: - unlog gpgsv",
     &LogArrivalFlags::gpgsv,
     {WatchPane::SignalStrength, WatchPane::SkyPlot},
     2},
    {"Input: - unlog rangeb", &LogArrivalFlags::rangeb, {WatchPane::SignalStrength}, 1},
    {"Input: - unlog gpgga",
     &LogArrivalFlags::gpgga,
     {WatchPane::Trajectory, WatchPane::Altitude, WatchPane::Clock},
     3},
    {"Input: - unlog gpvtg", &LogArrivalFlags::gpvtg, {WatchPane::Speed}, 1},
    {"Input: - unlog headinga", &LogArrivalFlags::headinga, {WatchPane::Heading}, 1},
    {"Input: - unlog headingb", &LogArrivalFlags::headingb, {WatchPane::Heading}, 1},
}};

}  // namespace

// The references are kept, so what they refer to must outlive the parser. download may be null;
// each use of it is checked.
CReplyParser::CReplyParser(ILinkSink& sink, ReceiverState& state, const platform::Clock& clock,
                           CPaneRepaintRule& repaints, IDownloadLineHandler* download)
    : sink_(sink), state_(state), clock_(clock), repaints_(repaints), download_(download) {}

void CReplyParser::Log(std::string text) {
  PostOutput(sink_, static_cast<int>(OutputKind::Log), std::move(text));
}

void CReplyParser::Console(std::string text) {
  PostOutputText(sink_, std::move(text));
}

// The end marker is looked for in every line, so a dump never stays on because its end arrived
// split over two cycles.
bool CReplyParser::HandleMemoryDump(std::string_view line) {
  // True means that the line belonged to the dump and the caller must not handle it further. The
  // start line turns the dump on; after it each line is swallowed and only its length shown, up to
  // and including the one with the end marker. The start is matched in either case, the end marker
  // exactly.
  if (!state_.memoryDumpActive) {
    if (!platform::StartsWithNoCase(line, kDumpStart)) return false;
    state_.memoryDumpActive = true;
    Console("####### Start Dump #################\r\n");
    return true;
  }
  Console(Format("####### receive %d\r\n", static_cast<int>(line.size())));
  if (line.starts_with(kDumpEnd)) {
    Console("####### Stop Dump #################\r\n");
    state_.memoryDumpActive = false;
  }
  return true;
}

void CReplyParser::HandleEcho(std::string_view line) {
  Log(std::string("Command ").append(line).append("\r\n"));
  if (platform::StartsWithNoCase(line, kUnlinkFileEcho) ||
      platform::StartsWithNoCase(line, kStopDownloadEcho)) {
    if (download_) download_->OnEcho(line);
    return;
  }
  if (platform::StartsWithNoCase(line, "Input: - delfixpos")) {
    // Signals that the receiver has echoed the delete command, for whoever waits on the event.
    state_.delFixPosEchoEvent.Set();
    return;
  }
  for (const auto& echo : kUnlogEchoes) {
    if (!platform::StartsWithNoCase(line, echo.prefix)) continue;
    (state_.arrivals.*echo.flag) = false;
    // Drawn at once, not by Request: with the log switched off, no further data may come to bring
    // a repaint dropped within the interval.
    for (size_t i = 0; i < echo.paneCount; ++i) repaints_.Now(echo.panes[i]);
    return;
  }
}

void CReplyParser::HandleAbbreviated(std::string_view line) {
  Log(std::string("Abbreviated ASCII Output: ").append(line).append("\r\n"));
  // A count written without blanks after the '<' is still the log list's count.
  if (logListRunning_ && logListCountPending_) {
    StartLogListCount(line);
    return;
  }
  // Stands before the log list rule, so a numbered reply that arrives among the list's entries is
  // handled for itself and uses up none of their count.
  if (line.size() >= 2 && IsDigit(line[1])) {
    HandleNumberedReply(line);
    return;
  }
  if (platform::StartsWithNoCase(line, "<attr ")) {
    if (download_) download_->OnAttributeLine(line);
    return;
  }
  int mode = state_.receivedLogConfig.readbackMode;
  if (platform::StartsWithNoCase(line, "<loglist ")) {
    // Without a readback in progress the header starts no list.
    if (mode != ReadbackBase && mode != ReadbackRover) return;
    std::vector<std::string_view> words = SplitWords(line);
    state_.receivedLogConfig.logListText = words.size() > 1 ? std::string(words[1]) : "";
    // The next abbreviated line is now read as the count, and the lines after it as entries.
    logListRunning_ = true;
    logListCountPending_ = true;
    return;
  }
  if (logListRunning_) HandleLogListLine(line);
}

void CReplyParser::HandleLogListLine(std::string_view line) {
  if (logListCountPending_)
    StartLogListCount(line);
  else
    StoreLogListEntry(line);
}

void CReplyParser::StartLogListCount(std::string_view line) {
  std::string_view rest = line.substr(1);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  // from_chars leaves the value alone when it finds no number or one too large, so such a line
  // counts as 0 and ends the list at once.
  int count = 0;
  std::from_chars(rest.data(), rest.data() + rest.size(), count);
  {
    // The new list replaces the old one, so the stored entries go before the first new one comes.
    // Names whose pointer is null stay in the maps. The lock covers this change as it does the
    // insertion in StoreLogListEntry.
    platform::ReaderWriterLock::Exclusive lock(state_.receiverStateLock);
    for (PortLogMap& map : state_.receivedLogConfig.portLogMaps)
      std::erase_if(map, [](const auto& item) { return item.second != nullptr; });
  }
  logListCountPending_ = false;
  // A negative count becomes 0; with "<   5" the next five entry lines belong to the list.
  logListRemaining_ = std::max(count, 0);
  logListRunning_ = logListRemaining_ > 0;
}

void CReplyParser::StoreLogListEntry(std::string_view line) {
  // Counted before the line is judged: one that gives no entry still uses up its place, so the
  // list ends where the receiver's count says.
  --logListRemaining_;
  std::vector<std::string_view> words = SplitWords(line);
  // The words are port, log name, trigger and period: "<COM1 GPGGA ONTIME 1" goes into the map of
  // COM1 under GPGGA with trigger ONTIME and period 1. A line with fewer words is left out.
  if (words.size() >= 4) {
    int port = PortOfKeyword(words[0]);
    const double period = LeadingNumber(words[3]);
    // A period no log can have (negative, not a number, beyond a million seconds) is no entry.
    if (port >= 0 && period >= 0.0 && period <= kLongestLogPeriod) {
      auto entry = std::make_unique<LogConfigEntry>();
      entry->trigger = std::string(words[2]);
      entry->period = static_cast<float>(period);
      entry->kind = 0;
      // Taken only now, with the entry built, so the lock is held just for the map. A log named
      // twice on one port keeps the later entry.
      platform::ReaderWriterLock::Exclusive lock(state_.receiverStateLock);
      state_.receivedLogConfig.portLogMaps[static_cast<size_t>(port)][std::string(words[1])] =
          std::move(entry);
    }
  }
  if (logListRemaining_ <= 0) logListRunning_ = false;
}

void CReplyParser::HandleNumberedReply(std::string_view line) {
  std::string_view text = line.substr(1);
  // The forms are tried from the strictest to the loosest. "12 metre, undulation: 34.5" would also
  // pass as fixed position 12 with the words "metre,", "undulation:" and "34.5", and a file list
  // line likewise, so ScanFixedPosition has to come last.
  if (IsFileListLine(text)) {
    if (download_) download_->OnFileListLine(line);
    return;
  }
  int metres = 0;
  double undulation = 0;
  if (ScanUndulation(text, metres, undulation)) {
    // Converting a value that is not finite or does not fit the integer is undefined in C++, and
    // the scanner lets "inf" and "nan" through, so these become 0 before the cast.
    if (!std::isfinite(undulation) || std::fabs(undulation) > 2e9) undulation = 0;
    sink_.Post(MakeLinkMessage(LinkTarget::BaseNetwork, WM_UNDULATION_REPLY, metres,
                               static_cast<int64_t>(undulation)));
    return;
  }
  FixedPositionEntry entry;
  if (ScanFixedPosition(text, entry)) {
    // The id is copied into the message before the entry is moved into the payload.
    LinkMessage message = MakeLinkMessage(LinkTarget::BaseNetwork, WM_FIXPOS_ENTRY, entry.id);
    message.payload = MakePayload(std::move(entry));
    sink_.Post(std::move(message));
  }
}

void CReplyParser::HandleAsciiLog(std::string_view line) {
  // These logs leave no line in the Log tab and change no state here; the data thread has already
  // echoed them.
  if (platform::StartsWithNoCase(line, "#BEST") || platform::StartsWithNoCase(line, "#RANGE"))
    return;
  // Fix and antenna logs are taken only while a base readback runs; at other times they fall
  // through to the last branch and are merely logged.
  bool baseReadback = state_.receivedLogConfig.readbackMode == ReadbackBase;
  if (platform::StartsWithNoCase(line, "#HEADINGA")) {
    HandleHeadingLog(line);
  } else if (platform::StartsWithNoCase(line, "#POSAVEA")) {
    HandlePosave(line);
  } else if (platform::StartsWithNoCase(line, "#FIXA") && baseReadback) {
    HandleFix(line);
  } else if (platform::StartsWithNoCase(line, "#THISANTENNAA") && baseReadback) {
    HandleAntenna(line);
  } else if (platform::StartsWithNoCase(line, "#LOGFILEA,")) {
    HandleLogFile(line);
  } else {
    Log(std::string("ASCII Output: ").append(line).append("\r\n"));
  }
}

void CReplyParser::HandleHeadingLog(std::string_view line) {
  // Set before the body is looked at: even a heading log without one shows that the log arrives.
  state_.arrivals.headinga = true;
  if (line.find(';') == std::string_view::npos) return;
  // The heading is the fourth body field; the cut matters only when the log ends there.
  state_.panes.heading = LeadingNumber(CutAtStar(Body(AsciiLogBodyFields(line), 3)));
  repaints_.Request(WatchPane::Heading, serialSource_);
}

void CReplyParser::HandlePosave(std::string_view line) {
  std::vector<std::string_view> f = AsciiLogBodyFields(line);
  PosaveRecord record;
  record.on = Body(f, 0) == "ON" ? 1 : 0;
  record.averagingTime = static_cast<float>(LeadingNumber(Body(f, 1)));
  record.horizontalLimit = static_cast<float>(LeadingNumber(Body(f, 2)));
  // The log may end here or one field later, with "RTK", so the CRC is cut off both. Without the
  // later field, Body gives an empty text and rtk is 0.
  record.verticalLimit = static_cast<float>(LeadingNumber(CutAtStar(Body(f, 3))));
  record.rtk = CutAtStar(Body(f, 4)) == "RTK" ? 1 : 0;
  if (state_.receivedLogConfig.readbackMode == ReadbackBase) {
    LogConfigBlock& block = state_.receivedLogConfig;
    block.positionAveragingOn = record.on;
    if (record.on) {
      // Read again as doubles because the record holds floats, which would show in four decimals:
      // 1234.5678 would print as 1234.5677.
      double time = LeadingNumber(Body(f, 1));
      double h = LeadingNumber(Body(f, 2));
      double v = LeadingNumber(CutAtStar(Body(f, 3)));
      // Limits of 0 are left out of the text: time 24 with both at 0 gives "24.0000", with 2 and 3
      // it gives "24.0000 2.0000 3.0000".
      block.positionAveragingText =
          h == 0 && v == 0 ? Format("%.4f", time) : Format("%.4f %.4f %.4f", time, h, v);
      if (record.rtk) block.positionAveragingText += " RTK";
    }
  }
  // Posted with or without a readback; only the stored settings above depend on the mode.
  LinkMessage message = MakeLinkMessage(LinkTarget::BaseNetwork, WM_POSAVE_REPLY);
  message.payload = MakePayload(record);
  sink_.Post(std::move(message));
}

void CReplyParser::HandleFix(std::string_view line) {
  std::vector<std::string_view> f = AsciiLogBodyFields(line);
  LogConfigBlock& block = state_.receivedLogConfig;
  // Any other kind of fix empties all three coordinates, so none from an earlier readback remain.
  if (Body(f, 0) != "POSITION") {
    block.fixedLatitude.clear();
    block.fixedLongitude.clear();
    block.fixedHeight.clear();
    return;
  }
  block.fixedLatitude = std::string(Body(f, 1));
  block.fixedLongitude = std::string(Body(f, 2));
  std::string_view height = Body(f, 3);
  // The '*' shows that the log came through to its CRC; a height without it may be cut short and
  // is not taken.
  if (height.find('*') != std::string_view::npos)
    block.fixedHeight = std::string(CutAtStar(height));
}

void CReplyParser::HandleAntenna(std::string_view line) {
  std::string_view antenna = Body(AsciiLogBodyFields(line), 2);
  // As with the fixed height, the field counts only with the '*' that ends the log.
  if (antenna.find('*') != std::string_view::npos)
    state_.receivedLogConfig.antenna = std::string(CutAtStar(antenna));
}

// Ends a readback: it stores the log file's mode, sets readbackMode back to none and tells the
// window that asked. Base settings and log lists are taken only while the mode is set, so this log
// has to be the last reply of a readback.
void CReplyParser::HandleLogFile(std::string_view line) {
  LogConfigBlock& block = state_.receivedLogConfig;
  // Copied before the reset below, as the message's target still depends on it.
  int mode = block.readbackMode;
  if (line.find(';') == std::string_view::npos || (mode != ReadbackBase && mode != ReadbackRover))
    return;
  {
    platform::ReaderWriterLock::Exclusive lock(state_.receiverStateLock);
    std::string_view field = CutAtStar(Body(AsciiLogBodyFields(line), 0));
    if (platform::StartsWithNoCase(field, "open") || platform::StartsWithNoCase(field, "clos")) {
      size_t at = field.find("mode:");
      // The text after "mode:", five characters on, or empty when the field names no mode.
      block.logFileMode = at == std::string_view::npos ? "" : std::string(field.substr(at + 5));
    }
    block.readbackMode = ReadbackNone;
  }
  // Posted once the lock is released and the mode reset, so the window finds the readback
  // finished.
  sink_.Post(MakeLinkMessage(mode == ReadbackBase ? LinkTarget::BaseMode : LinkTarget::RoverDlg,
                             WM_CONFIG_REPLIES_PARSED));
}

void CReplyParser::HandleNmea(std::string_view line) {
  const NmeaFields fields = SplitNmeaFields(line);
  int kind = ParseNmeaPosition(state_.solution, fields, &state_.arrivals);
  // A GGA or VTG closes the satellite groups still open, even when its own content was rejected.
  // The rejected kinds do nothing more: no Apply method runs for them.
  if (kind == NmeaGga || kind == NmeaGgaRejected || kind == NmeaVtg || kind == NmeaVtgRejected) {
    int completed = CloseGsvEpochs(state_.satellites);
    if (completed != 0) ApplyGsv(completed);
  }
  if (kind == NmeaGga) {
    ApplyGga();
  } else if (kind == NmeaVtg) {
    ApplyVtg();
  } else if (kind == NmeaOther || kind == NmeaRmc) {
    int completed = HandleGsvSentence(state_.satellites, fields, &state_.arrivals,
                                      static_cast<int64_t>(clock_.SteadyMilliseconds()));
    // GsvNotGsv marks a sentence of another type and must not reach ApplyGsv, which would take it
    // for completion bits. 0 is a GSV that completes no group yet.
    if (completed != GsvNotGsv && completed != 0) ApplyGsv(completed);
  }
}

void CReplyParser::ApplyGga() {
  const NmeaSolution& s = state_.solution;
  MapTrackData& position = state_.currentPosition;
  position.time = s.time;
  // NMEA writes degrees and minutes in one number: 4830.0 is 48 degrees 30 minutes, or 48.5
  // degrees.
  position.latitude = DdmmToDegrees(s.latitude);
  position.longitude = DdmmToDegrees(s.longitude);
  position.height = s.altitude;
  position.quality = s.quality;
  position.undulation = s.undulation;
  // Tells CDataThread::AveragingWatchdog that GGA still arrives; this counts even when the
  // sentence holds no position.
  state_.averagingIdleCycles = 0;
  // A zero in either coordinate is taken as no position: the map, the track and the trajectory
  // pane get nothing, while altitude, clock and status below are still renewed.
  if (s.latitude != 0 && s.longitude != 0) {
    // Posted copies: every fix reaches the map and the track in order, however far the window
    // thread lags; a sent pointer to the one current position would drop or tear a fix once the
    // send's wait runs out.
    LinkMessage toMap = MakeLinkMessage(LinkTarget::MapView, WM_POSITION_UPDATE);
    toMap.payload = MakePayload(position);
    sink_.Post(std::move(toMap));
    LinkMessage toTrack = MakeLinkMessage(LinkTarget::TrajectoryView, WM_TRACK_POINT);
    toTrack.payload = MakePayload(position);
    sink_.Post(std::move(toTrack));
    repaints_.Request(WatchPane::Trajectory, serialSource_);
  }
  state_.panes.altitude = position.height;
  repaints_.Request(WatchPane::Altitude, serialSource_);
  state_.panes.utcTime = position.time;
  repaints_.Request(WatchPane::Clock, serialSource_);
  // Gets the solution as parsed, with latitude and longitude still in the NMEA form, not the
  // converted position.
  sink_.UpdatePositionSummary(s);
  SendLinkStatus();
}

void CReplyParser::ApplyVtg() {
  state_.panes.speedKmh = state_.solution.speed;
  repaints_.Request(WatchPane::Speed, serialSource_);
  sink_.UpdatePositionSummary(state_.solution);
  SendLinkStatus();
}

void CReplyParser::SendLinkStatus() {
  sink_.Send(MakeLinkMessage(LinkTarget::MainFrame, WM_LINK_STATUS,
                             static_cast<int>(LinkStatusField::SatellitesInUse),
                             state_.solution.satellitesInUse));
  sink_.Send(MakeLinkMessage(LinkTarget::MainFrame, WM_LINK_STATUS,
                             static_cast<int>(LinkStatusField::SolutionQuality),
                             state_.solution.quality));
}

void CReplyParser::SendTables(int system) {
  // Both messages lend the live table, which later GSV sentences change, so they are sent and not
  // posted.
  const SatelliteTable* table = &state_.satellites.tables[static_cast<size_t>(system)];
  LinkMessage toSky = MakeLinkMessage(LinkTarget::SkyView, WM_SATELLITES_UPDATE, system);
  toSky.shared = table;
  sink_.Send(std::move(toSky));
  LinkMessage toSignal = MakeLinkMessage(LinkTarget::SignalView, WM_SNR_GSV_UPDATE, system);
  toSignal.shared = table;
  sink_.Send(std::move(toSignal));
}

void CReplyParser::StartNewSource() {
  state_.satellites = SatelliteTables{};
  // Counts through the enum, so the system values from SystemGps to SystemQzss must stay without
  // gaps and within the table array.
  for (int system = SystemGps; system <= SystemQzss; ++system) {
    // Complete and empty: nothing in view, drawn at once.
    state_.satellites.tables[static_cast<size_t>(system)].complete = true;
    SendTables(system);
  }
  // The complete marks served only to have the empty tables drawn; the new source's groups have to
  // start as incomplete ones.
  state_.satellites = SatelliteTables{};
  // Drawn without regard to the interval, so that the former source's satellites do not linger.
  repaints_.Now(WatchPane::SkyPlot);
  repaints_.Now(WatchPane::SignalStrength);
}

void CReplyParser::ApplyGsv(int completed) {
  // completed holds one bit per system, and each bit is paired with its table's index. Several
  // systems may complete together, as when a GGA closes all open groups.
  constexpr std::array<std::pair<int, int>, 5> kBits = {{{GsvCompletedGps, SystemGps},
                                                         {GsvCompletedGlonass, SystemGlonass},
                                                         {GsvCompletedBeidou, SystemBeidou},
                                                         {GsvCompletedGalileo, SystemGalileo},
                                                         {GsvCompletedQzss, SystemQzss}}};
  for (auto [bit, system] : kBits)
    if (completed & bit) SendTables(system);
  // Asked once after the loop, however many systems were completed, since these two panes show
  // them together.
  repaints_.Request(WatchPane::SkyPlot, serialSource_);
  repaints_.Request(WatchPane::SignalStrength, serialSource_);
}
