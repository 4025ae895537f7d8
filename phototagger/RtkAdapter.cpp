#include "phototagger/RtkAdapter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "phototagger/BasePositionText.h"
#include "phototagger/RtkOptions.h"
#include "platform/Process.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/core/gnss/GgaSentence.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kEngine = "rnx2rtkp";

struct Choice {
  const char* key;
  std::map<std::string, std::string> values;  // list value -> engine value
  const char* option;
};

// The list's codes and the engine's names for them, as the engine's own saved options list them
// (an unknown name only warns, and the engine then goes on with its default).
const Choice kChoices[] = {
    {"nfreq", {{"1", "l1"}, {"2", "l1+2"}}, "pos1-frequency"},
    {"gpsmodear",
     {{"1", "continuous"}, {"2", "instantaneous"}, {"3", "fix-and-hold"}},
     "pos2-armode"},
    {"glomodear", {{"0", "off"}, {"1", "on"}}, "pos2-gloarmode"},
    {"bdsmodear", {{"0", "off"}, {"1", "on"}}, "pos2-bdsarmode"},
};

std::optional<std::string> QuotedPath(const std::string& line, std::string& rest) {
  if (line.size() < 2 || line[0] != '"') return std::nullopt;
  const std::size_t close = line.find('"', 1);
  if (close == std::string::npos) return std::nullopt;
  rest = line.substr(close + 1);
  return line.substr(1, close - 1);
}

// "lat lon height" after the base path, as the list file writes it: three plain numbers, the
// angles on the globe. No text is no position; any other text makes the list unusable, never a
// run without the position it names.
bool ReadListedBasePosition(std::string_view rest, std::optional<BasePosition>& position) {
  const std::vector<std::string_view> words = SplitWords(TrimAny(rest, kBlanksAndLineEnds));
  if (words.empty()) return true;
  if (words.size() != 3) return false;
  // The list writes eight decimals of whatever height was taken, however many digits it has.
  constexpr size_t kAnyLength = std::numeric_limits<size_t>::max();
  const std::optional<double> latitude = PlainNumber(words[0], kAnyLength);
  const std::optional<double> longitude = PlainNumber(words[1], kAnyLength);
  const std::optional<double> height = PlainNumber(words[2], kAnyLength);
  if (!latitude || !longitude || !height || std::fabs(*latitude) > 90 ||
      std::fabs(*longitude) > 180)
    return false;
  position = BasePosition{*latitude, *longitude, *height};
  return true;
}

// CR ends the line the chain shows; the LF after it, which the chain passes over, ends it on a
// terminal too.
void Say(std::ostream& out, const std::string& text) {
  out << text << "\r\n" << std::flush;
}

std::string EngineOnPath() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / kEngine;
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

unsigned NmeaChecksum(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  return sum;
}

// The suite's one GGA reader: a sentence whose fix Epochfit and the track would refuse is not
// kept.
bool HasTimeAndPosition(const std::string& body) {
  return ParseGgaLine("$" + body).has_value();
}

// GPRMC,time,status,lat,N,lon,E,speed,course,date,...: a time of day and a calendar date.
bool HasRmcTimeAndDate(const std::string& body) {
  const std::vector<std::string_view> fields = SplitFields(body, ',');
  return fields.size() > 9 && NmeaTimeToDaySeconds(fields[1]) && ReadNmeaDate(fields[9]);
}

}  // namespace

std::optional<AdapterList> ReadAdapterList(std::istream& input) {
  AdapterList list;
  std::vector<std::pair<std::string, std::string>> quoted;
  std::string line;
  bool inSettings = false;
  while (std::getline(input, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (platform::EqualsNoCase(TrimAny(line, kBlanksAndLineEnds), "[set]")) {
      inSettings = true;
      continue;
    }
    if (inSettings) {
      const std::size_t equals = line.find('=');
      if (equals != std::string::npos)
        list.settings[platform::ToLower(TrimAny(line.substr(0, equals), kBlanksAndLineEnds))] =
            std::string(TrimAny(line.substr(equals + 1), kBlanksAndLineEnds));
      continue;
    }
    std::string rest;
    if (auto path = QuotedPath(line, rest)) quoted.emplace_back(*path, rest);
  }
  for (std::size_t k = 0; k < quoted.size(); ++k) {
    const auto& [path, rest] = quoted[k];
    if (k == 0) {
      list.rover = path;
    } else if (k == 1) {
      list.base = path;
      if (!ReadListedBasePosition(rest, list.basePosition)) return std::nullopt;
    } else if (platform::EndsWithNoCase(path, ".nmea")) {
      list.trackPath = path;
    } else if (platform::EndsWithNoCase(path, ".ppk")) {
      list.resultPath = path;
    } else {
      list.navigation.push_back(path);
    }
  }
  if (list.rover.empty() || list.base.empty() || list.trackPath.empty()) return std::nullopt;
  return list;
}

std::optional<std::string> BuildEngineOptions(const AdapterList& list, std::string& problem) {
  std::string text = "pos1-posmode       =kinematic\n";
  const auto setting = [&](const char* key) -> std::optional<std::string> {
    const auto found = list.settings.find(key);
    if (found == list.settings.end()) return std::nullopt;
    return found->second;
  };
  const std::string navsys = setting("navsys").value_or("37");
  const std::optional<int> systems = RtkOptionNumber(navsys);
  if (!systems || *systems <= 0 || *systems > 63) {
    problem = "No satellite system chosen (navsys=" + navsys + ")";
    return std::nullopt;
  }
  text += platform::Format("pos1-navsys        =%d\n", *systems);
  for (const Choice& choice : kChoices) {
    const auto value = setting(choice.key);
    if (!value) continue;
    const auto engine = choice.values.find(*value);
    if (engine == choice.values.end()) {
      problem = std::string("Unknown RTK option ") + choice.key + "=" + *value;
      return std::nullopt;
    }
    text += platform::Format("%-19s=%s\n", choice.option, engine->second.c_str());
  }
  if (list.basePosition) {
    text += "ant2-postype       =llh\n";
    text += platform::Format(
        "ant2-pos1          =%.9f\nant2-pos2          =%.9f\nant2-pos3          =%.4f\n",
        list.basePosition->latitude, list.basePosition->longitude, list.basePosition->height);
  } else {
    text += "ant2-postype       =rinexhead\n";
  }
  text += "out-solformat      =nmea\n";
  return text;
}

std::vector<std::string> BuildEngineArguments(const std::string& engine,
                                              const std::string& optionsPath,
                                              const std::string& outputPath,
                                              const AdapterList& list) {
  std::vector<std::string> arguments = {engine,     "-k",       optionsPath, "-o",
                                        outputPath, list.rover, list.base};
  for (const std::string& navigation : list.navigation) arguments.push_back(navigation);
  return arguments;
}

namespace {

// The GGA and RMC sentences that carry what they are kept for.
std::string TrackFromEngineOutput(const std::string& nmea, int& kept) {
  std::string track;
  kept = 0;
  std::istringstream lines(nmea);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // As every GGA reader of the suite, a sentence is taken from its line's last '$': the
    // bytes before it are no part of it.
    const std::size_t start = line.rfind('$');
    if (start == std::string::npos) continue;
    line.erase(0, start);
    if (line.size() < 7 || line[6] != ',') continue;
    const std::string kind = line.substr(3, 3);
    if (kind != "GGA" && kind != "RMC") continue;
    // A sentence is printable text: a NUL or a control byte would cut the written line but not
    // its checksum.
    if (HasControlCharacter(line)) continue;
    std::string body = "GP" + kind + line.substr(6);
    const std::size_t star = body.find('*');
    if (star != std::string::npos) body.resize(star);
    // A sentence without a time or a position draws nothing and fits nothing. The plotter
    // takes the date from the RMC sentences; only the GGA sentences are counted.
    if (kind == "GGA" ? !HasTimeAndPosition(body) : !HasRmcTimeAndDate(body)) continue;
    track += platform::Format("$%s*%02X\r\n", body.c_str(), NmeaChecksum(body));
    if (kind == "GGA") ++kept;
  }
  return track;
}

}  // namespace

std::string PlotTrackFromEngineOutput(const std::string& nmea, int& kept) {
  return TrackFromEngineOutput(nmea, kept);
}

int RunRtkAdapter(const std::string& listPath, std::ostream& out) {
  std::ifstream listFile(listPath, std::ios::binary);
  if (!listFile.is_open()) {
    Say(out, "Cannot open the list file " + listPath);
    return 1;
  }
  const auto list = ReadAdapterList(listFile);
  if (!list) {
    Say(out, "The list file names no rover, base or track: " + listPath);
    return 1;
  }
  const std::string engine = EngineOnPath();
  if (engine.empty()) {
    Say(out, "No RTK post-processor installed: rnx2rtkp was not found (Debian package rtklib)");
    return 1;
  }
  std::string problem;
  const auto options = BuildEngineOptions(*list, problem);
  if (!options) {
    Say(out, problem);
    return 1;
  }
  const fs::path folder = fs::path(list->trackPath).parent_path();
  const std::string optionsPath = (folder / "rnx2rtkp.conf").string();
  const std::string rawPath = (folder / "rnx2rtkp.nmea").string();
  {
    std::ofstream optionsFile(optionsPath, std::ios::binary | std::ios::trunc);
    if (!(optionsFile << *options) || !(optionsFile.close(), optionsFile)) {
      Say(out, "Cannot write " + optionsPath);
      return 1;
    }
  }
  Say(out, "Processing " + list->rover);
  platform::Process child;
  platform::Process::Request request;
  request.arguments = BuildEngineArguments(engine, optionsPath, rawPath, *list);
  request.output = platform::Process::Output::PipeWithErrors;
  if (!child.Start(request)) {
    Say(out, "Cannot start " + engine + ": " + child.Error());
    return 1;
  }
  // The engine's own progress ends its lines in CR as well; its messages are passed on.
  std::string line;
  char buffer[4096];
  long got = 0;
  while ((got = child.ReadOutput(buffer, sizeof buffer)) > 0) {
    for (long k = 0; k < got; ++k) {
      const char c = buffer[k];
      if (c == '\r' || c == '\n') {
        if (!TrimAny(line, kBlanksAndLineEnds).empty())
          Say(out, std::string(TrimAny(line, kBlanksAndLineEnds)));
        line.clear();
      } else if (line.size() < 1024) {
        line.push_back(c);
      }
    }
  }
  const int engineExit = child.Wait();
  if (child.EndedBySignal()) {
    Say(out, platform::Format("rnx2rtkp ended early, killed by signal %d", engineExit - 128));
    return 1;
  }
  if (engineExit != 0) {
    Say(out, platform::Format("rnx2rtkp failed (exit code %d)", engineExit));
    return 1;
  }
  std::ifstream raw(rawPath, std::ios::binary);
  std::stringstream rawText;
  rawText << raw.rdbuf();
  int kept = 0;
  const std::string track = PlotTrackFromEngineOutput(rawText.str(), kept);
  if (kept == 0) {
    Say(out, "rnx2rtkp computed no position");
    return 1;
  }
  std::ofstream trackFile(list->trackPath, std::ios::binary | std::ios::trunc);
  if (!(trackFile << track) || !(trackFile.close(), trackFile)) {
    Say(out, "Cannot write " + list->trackPath);
    return 1;
  }
  Say(out, platform::CountOf(kept, "position", "positions"));
  Say(out, "Program finished");
  return 0;
}
