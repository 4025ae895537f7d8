#include "stationdesk/config/LogConfigModel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "platform/TextFormat.h"
#include "stationdesk/config/MessageTables.h"

namespace {

constexpr std::array<std::string_view, 4> kCmrNames = {"CMRREF", "CMRDESC", "CMROBS", "CMRPLUS"};
constexpr std::array<std::string_view, 3> kRtcm2Names = {"RTCM22", "RTCM3", "RTCM1819"};

bool SameTrigger(const LogConfigEntry& a, const LogConfigEntry& b) {
  return platform::EqualsNoCase(a.trigger, b.trigger);
}

bool IsOff(const LogConfigEntry& entry) {
  return platform::EqualsNoCase(entry.trigger, "OFF");
}

std::string LogCommand(ConfigDialog dialog, const char* port, const std::string& name,
                       const LogConfigEntry& entry, bool filePort) {
  double period = static_cast<double>(entry.period);
  if (platform::EqualsNoCase(entry.trigger, "ONTIME"))
    return platform::Format("log %s %s ontime %.2f\r\n", port, name.c_str(), period);
  if (dialog == ConfigDialog::Base && filePort) {
    if (platform::EqualsNoCase(entry.trigger, "ONCHANGED"))
      return platform::Format("log file %s onchanged\r\n", name.c_str());
    if (platform::EqualsNoCase(entry.trigger, "ONMARK"))
      return platform::Format("log file %s onmark\r\n", name.c_str());
    return {};
  }
  // Any other trigger goes out as stored, on the base dialog's serial ports as well: an
  // "onchanged" entry is not turned into a periodic log.
  return platform::Format("log %s %s %s\r\n", port, name.c_str(), entry.trigger.c_str());
}

bool Owns(ConfigDialog dialog, std::string_view name) {
  return dialog == ConfigDialog::Base ? IsBaseOwnedName(name) : IsRoverLogName(name);
}

int KindOfFamily(unsigned family) {
  switch (family) {
    case FamilyRtcm2:
      return KindRtcm2;
    case FamilyRtcm3:
      return KindRtcm3;
    case FamilyCmr:
      return KindCmr;
    default:
      return KindReceived;
  }
}

}  // namespace

LogConfigEntry* LookUpEntry(PortLogMap& map, const std::string& name) {
  return map.try_emplace(name).first->second.get();
}

unsigned FamilyOfName(std::string_view name) {
  auto in = [name](const auto& names) {
    return std::any_of(names.begin(), names.end(),
                       [name](std::string_view n) { return platform::EqualsNoCase(n, name); });
  };
  if (in(kCmrNames)) return FamilyCmr;
  if (in(kRtcm2Names)) return FamilyRtcm2;
  for (const MessageRow& row : Rtcm3Messages())
    if (platform::EqualsNoCase(row.name, name)) return FamilyRtcm3;
  return 0;
}

unsigned FamiliesOn(const PortLogMap& map) {
  unsigned families = 0;
  for (const auto& [name, entry] : map)
    if (entry && !IsOff(*entry)) families |= FamilyOfName(name);
  return families;
}

unsigned HighestFamily(unsigned families) {
  for (unsigned family : {FamilyRtcm3, FamilyRtcm2, FamilyCmr})
    if (families & family) return family;
  return 0;
}

std::string FamilyWarningText(unsigned families) {
  static constexpr std::array<std::pair<unsigned, const char*>, 3> kLabels = {
      {{FamilyRtcm3, "[RTCM3]"}, {FamilyRtcm2, "[RTCM2]"}, {FamilyCmr, "[CMR]"}}};
  int count = 0;
  std::string text = "Warning! Output config ";
  for (const auto& [family, label] : kLabels) {
    if (!(families & family)) continue;
    text += label;
    ++count;
  }
  if (count < 2) return {};
  unsigned highest = HighestFamily(families);
  for (const auto& [family, label] : kLabels)
    if (family == highest)
      text.append(" founded, ").append(label).append("have the higher priorty");
  return text;
}

bool IsRoverLogName(std::string_view name) {
  const auto& rows = RoverLogTable();
  return std::any_of(rows.begin(), rows.end(), [name](const RoverLogRow& row) {
    return platform::EqualsNoCase(row.name, name);
  });
}

bool IsBaseOwnedName(std::string_view name) {
  return FamilyOfName(name) != 0;
}

namespace {

// A command carries the period to the hundredth of a second: periods that it cannot tell apart
// (a receiver's 1.000002 s shown as 1) are the same, or an unchanged save would send them again.
bool SamePeriodAsSent(const LogConfigEntry& a, const LogConfigEntry& b) {
  return std::lround(static_cast<double>(a.period) * 100.0) ==
         std::lround(static_cast<double>(b.period) * 100.0);
}

}  // namespace

std::vector<std::string> DiffLogConfig(ConfigDialog dialog, const PortLogMaps& received,
                                       const PortLogMaps& edited) {
  std::vector<std::string> commands;
  for (const ConfigPort& port : kDiffPorts) {
    const PortLogMap& receivedMap = received[static_cast<size_t>(port.port)];
    const PortLogMap& editedMap = edited[static_cast<size_t>(port.port)];
    bool filePort = port.port == PortFile;
    // Both maps' names: a choice for a log the receiver does not report goes out as well.
    std::set<std::string> names;
    for (const auto& [name, entry] : receivedMap) names.insert(name);
    for (const auto& [name, entry] : editedMap) names.insert(name);
    for (const std::string& name : names) {
      const LogConfigEntry* r = EntryOf(receivedMap, name);
      const LogConfigEntry* d = EntryOf(editedMap, name);
      std::string command;
      if (d && r && SameTrigger(*d, *r) && SamePeriodAsSent(*d, *r)) continue;
      if (d && !IsOff(*d)) {
        command = LogCommand(dialog, port.word, name, *d, filePort);
      } else if (r && !IsOff(*r) && (d || Owns(dialog, name))) {
        command = platform::Format("unlog %s %s\r\n", port.word, name.c_str());
      }
      if (!command.empty()) commands.push_back(std::move(command));
    }
  }
  return commands;
}

void ResetEditedToReceived(const PortLogMaps& received, PortLogMaps& edited) {
  for (size_t port = 0; port < received.size(); ++port) {
    edited[port].clear();
    for (const auto& [name, r] : received[port]) {
      if (!r) continue;
      auto copy = std::make_unique<LogConfigEntry>(*r);
      copy->kind = KindOfFamily(FamilyOfName(name));
      edited[port][name] = std::move(copy);
    }
  }
}

void TakeReadback(const PortLogMaps& received, LogConfigChoice& choice) {
  for (size_t port = 0; port < received.size(); ++port) {
    choice.shown[port].clear();
    for (const auto& [name, r] : received[port])
      if (r) choice.shown[port][name] = std::make_unique<LogConfigEntry>(*r);
  }
  ResetEditedToReceived(choice.shown, choice.edited);
}

const LogConfigEntry* EntryOf(const PortLogMap& map, const std::string& name) {
  auto found = map.find(name);
  return found == map.end() ? nullptr : found->second.get();
}

PortLogMap CopyPortLogMap(const PortLogMap& map) {
  PortLogMap copy;
  for (const auto& [name, entry] : map)
    copy[name] = entry ? std::make_unique<LogConfigEntry>(*entry) : nullptr;
  return copy;
}

std::string JoinCommands(const std::vector<std::string>& commands, std::string_view tail) {
  std::string text;
  for (const std::string& command : commands) text += command;
  text += tail;
  return text;
}

std::vector<std::string> SplitAtLineEnds(std::string_view text, size_t limit) {
  std::vector<std::string> pieces;
  std::string piece;
  while (!text.empty()) {
    size_t end = text.find('\n');
    size_t length = end == std::string_view::npos ? text.size() : end + 1;
    if (!piece.empty() && piece.size() + length > limit) pieces.push_back(std::exchange(piece, {}));
    piece.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}
