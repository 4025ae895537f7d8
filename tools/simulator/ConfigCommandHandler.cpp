/*
 * Plays the configuration side of a receiver: it keeps log tables per port, a fixed position,
 * averaging settings, an antenna height and a list of stored positions, and answers queries from
 * them. OnCommand splits a line into words and either changes this state or hands LOG and UNLOG to
 * HandleLog, which tries HandleQuery before it adds a log. OnTick sends what depends on time:
 * delayed LOGFILEA replies and the GPGGA sentences. The public setters and getters take the same
 * mutex_ as the callbacks, while the private helpers rely on the caller holding it.
 */
#include "tools/simulator/ConfigCommandHandler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tools/simulator/ReplyScript.h"
#include "tools/simulator/SimulatorLink.h"

namespace simulator {

namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Tells "log com2 gpgga" from "log gpgga", where the port is left out.
bool IsPortWord(const std::string& word) {
  const std::string upper = Upper(word);
  return upper == "COM1" || upper == "COM2" || upper == "USB" || upper == "FILE";
}

// "#NAME,COM1,0;body*crc" with the CRC-32 of what lies between '#' and '*'.
std::string AsciiLog(const std::string& name, const std::string& body) {
  const std::string inner = name + ",COM1,0;" + body;
  return platform::Format("#%s*%08x\r\n", inner.c_str(), Crc32(inner));
}

// The checksum is the XOR of the characters between '$' and '*'. The cast keeps a char above 127
// from being sign-extended into the upper bits.
std::string NmeaWithChecksum(const std::string& inner) {
  unsigned sum = 0;
  for (char c : inner) sum ^= static_cast<unsigned char>(c);
  return platform::Format("$%s*%02X\r\n", inner.c_str(), sum);
}

// Degrees and minutes run together: 31.5 with two degree digits gives "3130.0000000". The sign is
// lost here, so the caller adds the hemisphere letter.
std::string Ddmm(double degrees, int degreeDigits) {
  const double magnitude = std::fabs(degrees);
  const int whole = static_cast<int>(magnitude);
  const double minutes = (magnitude - whole) * 60;
  return platform::Format("%0*d%010.7f", degreeDigits, whole, minutes);
}

}  // namespace

ConfigCommandHandler::ConfigCommandHandler() {
  for (const char* port : {"COM1", "COM2", "USB", "FILE"}) logs_[port];
}

// True means claimed, not answered: most of the setting commands send nothing back. A known verb
// with too few words falls through to the end and is left to later handlers.
bool ConfigCommandHandler::OnCommand(const std::string& command, SimulatorLink& link) {
  const std::vector<std::string> words = SplitWords(command);
  if (words.empty()) return false;
  const std::string verb = Upper(words[0]);
  std::unique_lock lock(mutex_);
  if (verb == "LOG" || verb == "UNLOG") return HandleLog(words, link);
  if (verb == "SAVECONFIG") {
    ++saveCount_;
    return true;
  }
  if (verb == "FIX" && words.size() >= 2) {
    if (Upper(words[1]) == "POSITION" && words.size() >= 5) {
      fixType_ = "POSITION";
      fixLatitude_ = words[2];
      fixLongitude_ = words[3];
      fixHeight_ = words[4];
    } else if (Upper(words[1]) == "NONE") {
      // The old coordinates stay in their fields, but FIXA reports zeros as long as the type is
      // NONE.
      fixType_ = "NONE";
    }
    return true;
  }
  if (verb == "POSAVE" && words.size() >= 2) {
    // Any word but ON switches averaging off, and the three limits then keep their last values.
    posaveOn_ = Upper(words[1]) == "ON";
    if (posaveOn_) {
      posaveTime_ = words.size() > 2 ? words[2] : "0";
      posaveHorizontal_ = words.size() > 3 ? words[3] : "0";
      posaveVertical_ = words.size() > 4 ? words[4] : "0";
    }
    return true;
  }
  if (verb == "THISANTENNASET" && words.size() >= 3 && Upper(words[1]) == "HEIGHT") {
    antennaHeight_ = words[2];
    return true;
  }
  if (verb == "LISTFIXPOS") {
    if (answerStoredPositions_) SendStoredPositions(link);
    return true;
  }
  if (verb == "ADDFIXPOS" && words.size() >= 4) {
    // Ids come from a running counter, so one freed by DELFIXPOS is not given out again.
    stored_[nextStoredId_++] = {words[1], words[2], words[3]};
    return true;
  }
  if (verb == "DELFIXPOS" && words.size() >= 2) {
    // An id that is not stored erases nothing, and the command still counts as handled.
    stored_.erase(std::atoi(words[1].c_str()));
    return true;
  }
  if (verb == "FIXPOSRANGE" && words.size() >= 2) {
    range_ = std::atoi(words[1].c_str());
    return true;
  }
  return verb == "SAVEPOSITION";
}

// "LOG COM2 GPGGA ONTIME 0.5" stores GPGGA in COM2's table with a period of 0.5. "LOG GPGGA" has
// no port, trigger or period and becomes COM1, ONTIME and 1.
bool ConfigCommandHandler::HandleLog(const std::vector<std::string>& words, SimulatorLink& link) {
  const bool unlog = Upper(words[0]) == "UNLOG";
  size_t at = 1;
  std::string port = "COM1";  // the port the command came in on
  if (at < words.size() && IsPortWord(words[at])) port = Upper(words[at++]);
  if (at >= words.size()) return false;
  const std::string name = words[at++];
  // Only a bare name can be a query: "log fixa" is answered at once, while "log fixa ontime 1"
  // becomes an entry in the table.
  if (!unlog && at == words.size() && HandleQuery(Upper(name), link)) return true;
  auto& table = logs_[port];
  if (unlog) {
    table.erase(Upper(name));
    return true;
  }
  LogEntry entry;
  entry.trigger = at < words.size() ? Upper(words[at++]) : "ONTIME";
  // Other triggers have no period, so the entry keeps its default.
  if (entry.trigger == "ONTIME")
    entry.period = at < words.size() ? std::atof(words[at].c_str()) : 1;
  table[Upper(name)] = entry;
  return true;
}

// True for every known query name, even when a switch holds the reply back; otherwise HandleLog
// would take the name for a new log.
bool ConfigCommandHandler::HandleQuery(const std::string& name, SimulatorLink& link) {
  if (name == "LOGLIST") {
    SendLogList(link);
  } else if (name == "FIXA") {
    const std::string body =
        fixType_ == "POSITION" ? "POSITION," + fixLatitude_ + "," + fixLongitude_ + "," + fixHeight_
                               : std::string("NONE,0,0,0");
    link.Send(AsciiLog("FIXA", body));
  } else if (name == "POSAVEA") {
    if (answerStoredPositions_)
      link.Send(AsciiLog("POSAVEA", std::string(posaveOn_ ? "ON," : "OFF,") + posaveTime_ + "," +
                                        posaveHorizontal_ + "," + posaveVertical_ + ",NONE"));
  } else if (name == "THISANTENNAA") {
    link.Send(AsciiLog("THISANTENNAA", "ARP,0.0000," + antennaHeight_));
  } else if (name == "LOGFILEA") {
    // With a delay only the due time is queued. OnTick builds the reply, so it shows the recording
    // mode at the time of sending.
    if (answerLogFile_ && logFileDelay_.count() > 0)
      logFileDue_.push_back(std::chrono::steady_clock::now() + logFileDelay_);
    else if (answerLogFile_)
      link.Send(AsciiLog("LOGFILEA", "open mode:" + recordingMode_));
  } else {
    return false;
  }
  return true;
}

// The total stands ahead of the entries, so the tables are counted first.
void ConfigCommandHandler::SendLogList(SimulatorLink& link) {
  size_t count = 0;
  for (const auto& [port, table] : logs_) count += table.size();
  std::string reply = "<loglist COM1\r\n" + platform::Format("<     %zu\r\n", count);
  // Lists the ports in this fixed order, not in the map's alphabetical one.
  for (const char* port : {"COM1", "COM2", "USB", "FILE"})
    for (const auto& [name, entry] : logs_[port])
      reply += platform::Format("<%s %s %s %.6f 0.000000 NOHOLD\r\n", port, name.c_str(),
                                entry.trigger.c_str(), entry.period);
  link.Send(reply);
}

// The first row carries the range and the undulation; the positions follow in ascending id.
void ConfigCommandHandler::SendStoredPositions(SimulatorLink& link) {
  std::string reply = platform::Format("<%d metre, undulation:%f\r\n", range_, gga_.undulation);
  for (const auto& [id, p] : stored_)
    reply += platform::Format("<%d %s %s %s\r\n", id, p.latitude.c_str(), p.longitude.c_str(),
                              p.height.c_str());
  link.Send(reply);
}

void ConfigCommandHandler::OnTick(std::chrono::steady_clock::time_point now, SimulatorLink& link) {
  std::lock_guard lock(mutex_);
  // Due times stand in the order of the queries, so one queued with a shorter delay still waits
  // for those ahead of it.
  while (!logFileDue_.empty() && logFileDue_.front() <= now) {
    logFileDue_.erase(logFileDue_.begin());
    link.Send(AsciiLog("LOGFILEA", "open mode:" + recordingMode_));
  }
  // The entry on COM1 only switches the sentences on and off; their pace is gga_.interval, not the
  // period given in the LOG command.
  const auto& com1 = logs_["COM1"];
  if (com1.find("GPGGA") == com1.end() || now < nextGga_) return;
  nextGga_ = now + gga_.interval;
  link.Send(GgaSentence());
}

std::string ConfigCommandHandler::GgaSentence() {
  // The distribution needs a deviation above zero, so 1 stands in when noise is off, and draw then
  // returns 0 without using it.
  std::normal_distribution<double> noise(0, gga_.noiseMetres > 0 ? gga_.noiseMetres : 1);
  auto draw = [&] { return gga_.noiseMetres > 0 ? noise(random_) : 0.0; };
  double east = draw(), north = draw(), up = draw();
  ++ggaCount_;
  // With outlierEvery at 10, sentences 10, 20 and so on jump 40 metres to the east.
  if (gga_.outlierEvery > 0 && ggaCount_ % gga_.outlierEvery == 0) east += 40;
  constexpr double kMetresPerDegree = 111320;
  const double lat = gga_.latitude + north / kMetresPerDegree;
  // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is 55660
  // metres, so 40 metres east add about 0.00072 degrees.
  const double lon =
      gga_.longitude + east / (kMetresPerDegree * std::cos(gga_.latitude * M_PI / 180));
  // The time of day is the sentence count and not the clock: sentence 3661 is stamped 01:01:01,
  // whatever the interval, and the count wraps after a day.
  const int seconds = ggaCount_ % 86400;
  const std::string inner = platform::Format(
      "GPGGA,%02d%02d%02d.00,%s,%c,%s,%c,%d,12,0.9,%.4f,M,%.4f,M,,", seconds / 3600,
      seconds / 60 % 60, seconds % 60, Ddmm(lat, 2).c_str(), lat < 0 ? 'S' : 'N',
      Ddmm(lon, 3).c_str(), lon < 0 ? 'W' : 'E', gga_.quality, gga_.height + up, gga_.undulation);
  return NmeaWithChecksum(inner);
}

// Names are stored in upper case, as HandleLog does, so that an UNLOG finds them. A port without a
// table gets one.
void ConfigCommandHandler::SetLog(const std::string& port, const std::string& name,
                                  const std::string& trigger, double period) {
  std::lock_guard lock(mutex_);
  logs_[Upper(port)][Upper(name)] = {Upper(trigger), period};
}

// Returns a copy, which the caller can read after the lock is gone; an unknown port gives an empty
// map.
std::map<std::string, ConfigCommandHandler::LogEntry> ConfigCommandHandler::Logs(
    const std::string& port) const {
  std::lock_guard lock(mutex_);
  auto it = logs_.find(Upper(port));
  return it == logs_.end() ? std::map<std::string, LogEntry>{} : it->second;
}

std::string ConfigCommandHandler::FixedPosition() const {
  std::lock_guard lock(mutex_);
  return fixType_ == "POSITION"
             ? "POSITION " + fixLatitude_ + " " + fixLongitude_ + " " + fixHeight_
             : fixType_;
}

std::string ConfigCommandHandler::AntennaHeight() const {
  std::lock_guard lock(mutex_);
  return antennaHeight_;
}

bool ConfigCommandHandler::PosaveOn() const {
  std::lock_guard lock(mutex_);
  return posaveOn_;
}

int ConfigCommandHandler::SaveCount() const {
  std::lock_guard lock(mutex_);
  return saveCount_;
}

void ConfigCommandHandler::SetRecordingMode(std::string mode) {
  std::lock_guard lock(mutex_);
  recordingMode_ = std::move(mode);
}

std::map<int, ConfigCommandHandler::StoredPosition> ConfigCommandHandler::StoredPositions() const {
  std::lock_guard lock(mutex_);
  return stored_;
}

// Empties the tables but keeps the ports. Stored positions, the range, the save count and the test
// switches are not touched.
void ConfigCommandHandler::ResetToFactory() {
  std::lock_guard lock(mutex_);
  for (auto& [port, logs] : logs_) logs.clear();
  fixType_ = "NONE";
  fixLatitude_ = fixLongitude_ = fixHeight_ = "0";
  posaveOn_ = false;
  posaveTime_ = posaveHorizontal_ = posaveVertical_ = "0";
  antennaHeight_ = "0.0000";
}

// Replies already queued with a delay still go out after this is switched off.
void ConfigCommandHandler::SetAnswerLogFile(bool on) {
  std::lock_guard lock(mutex_);
  answerLogFile_ = on;
}

// Covers both LISTFIXPOS and POSAVEA; when off, they are claimed but stay silent.
void ConfigCommandHandler::SetAnswerStoredPositions(bool on) {
  std::lock_guard lock(mutex_);
  answerStoredPositions_ = on;
}

// Applies to queries made from now on; zero answers them at once.
void ConfigCommandHandler::SetLogFileDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  logFileDelay_ = delay;
}

}  // namespace simulator
