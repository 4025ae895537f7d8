/*
 * Turns the entries of a port's log map into the texts of the message pages' boxes, and edited
 * boxes back into entries. The storing functions work in two passes: the first fills a list of
 * choices and returns a refusal at the first bad box, the second writes them through Store and
 * TurnOff. Boxes left alone skip the judging: the base and file pages find them against a
 * ShownPage taken earlier, the rover pages by filling a fresh page from the map and comparing.
 */
#include "stationdesk/config/MessagePageLogic.h"

#include <memory>
#include <optional>

#include "platform/TextFormat.h"
#include "stationdesk/config/LogPeriod.h"

namespace {

// The name is copied into a std::string because %s needs a terminating null, which a string_view
// does not promise.
std::string NotCorrect(std::string_view name) {
  return platform::Format("%s's config is not correct.", std::string(name).c_str());
}

// Sets an existing entry, or stores a new one of kind 0.
void Store(PortLogMap& map, const std::string& name, const std::string& trigger, float period) {
  // operator[] adds a null slot for a new name, so the entry has to be created before it is
  // written. An existing entry keeps its kind.
  auto& slot = map[name];
  if (!slot) slot = std::make_unique<LogConfigEntry>();
  slot->trigger = trigger;
  slot->period = period;
}

// A name without an entry stays without one.
void TurnOff(PortLogMap& map, const std::string& name) {
  LogConfigEntry* entry = LookUpEntry(map, name);
  if (!entry) return;
  entry->trigger = "OFF";
  entry->period = 0;
}

// One judged box: off, or a trigger and its period.
struct Choice {
  // The defaults mean off, so a choice the judging pass leaves alone ends in TurnOff.
  bool on = false;
  std::string trigger = "OFF";
  float period = 0;
};

bool IsOff(const LogConfigEntry& entry) {
  return platform::EqualsNoCase(entry.trigger, "OFF");
}

// A box left as the page showed it: the entry it was shown from, unjudged, when there is one.
std::optional<Choice> KeptChoice(const ShownPage& shown, size_t i, const std::string& name,
                                 const std::string& text) {
  // No value means the box must be judged, while a Choice that is off is a real answer. With an
  // empty ShownPage the index test holds for every row, so every box is judged.
  if (i >= shown.texts.size() || TriggerBoxTouched(shown.texts[i], text)) return std::nullopt;
  const LogConfigEntry* entry = EntryOf(shown.entries, name);
  if (!entry || IsOff(*entry)) return Choice{};
  return Choice{true, entry->trigger, entry->period};
}

// What a rover box shows of an entry that is on: the period text for ONTIME, else the trigger.
std::string RoverBoxText(const LogConfigEntry& entry) {
  return platform::EqualsNoCase(entry.trigger, "ONTIME") ? PeriodText(entry.period) : entry.trigger;
}

// Lists the bare and the A names but not the B ones: at 0.1 s JudgeRoverText refuses RANGE and
// RANGEA and takes RANGEB.
bool IsHighRateLog(std::string_view name) {
  for (std::string_view limited :
       {"RANGE", "RANGECMP", "SATVIS", "TRACKSTAT", "RANGEA", "RANGECMPA", "SATVISA", "TRACKSTATA"})
    if (platform::EqualsNoCase(limited, name)) return true;
  return false;
}

std::optional<Choice> JudgeRoverText(const std::string& name, const std::string& text,
                                     PageRefusal& refusal) {
  if (platform::StartsWithNoCase(text, "ontime ")) {
    std::optional<float> period = ParseOntimeText(text);
    if (!period) {
      refusal = NotCorrect(name);
      return std::nullopt;
    }
    int ms = PeriodMilliseconds(*period);
    // ParseOntimeText leaves only 0, 50, 100 and 200 ms below one second, so this refuses the last
    // three: "ontime 0.2" gives 200 and fails, while "ontime 1" gives 1000 and passes, as does 0.
    if (IsHighRateLog(name) && ms > 0 && ms < 500) {
      refusal = platform::Format("%s's frequency is too high for display.", name.c_str());
      return std::nullopt;
    }
    return Choice{true, "ONTIME", *period};
  }
  // Only the start of the text is compared, so "onchanged 5" counts as onchanged and the rest is
  // dropped.
  if (platform::StartsWithNoCase(text, "onchanged")) return Choice{true, "onchanged", 0};
  if (platform::StartsWithNoCase(text, "onmark")) return Choice{true, "onmark", 0};
  refusal = NotCorrect(name);
  return std::nullopt;
}

}  // namespace

// The empty text for a trigger such as ONCHANGED would read as off if judged; KeptChoice brings
// the real entry back as long as the box stays empty.
std::string BasePageBoxText(const LogConfigEntry* entry) {
  if (!entry || platform::EqualsNoCase(entry->trigger, "OFF")) return "OFF";
  if (platform::EqualsNoCase(entry->trigger, "ONTIME")) return PeriodText(entry->period);
  return {};
}

std::string FilePageBoxText(const LogConfigEntry* entry) {
  if (!entry) return "OFF";
  if (platform::EqualsNoCase(entry->trigger, "ONTIME")) return PeriodText(entry->period);
  return entry->trigger;
}

ShownPage ShowPage(std::span<const MessageRow> rows, const PortLogMap& map, bool filePage) {
  ShownPage shown;
  for (const MessageRow& row : rows) {
    std::string name(row.name);
    const LogConfigEntry* entry = EntryOf(map, name);
    shown.texts.push_back(filePage ? FilePageBoxText(entry) : BasePageBoxText(entry));
    // A copy, so that KeptChoice still finds the shown trigger and period after the map itself has
    // changed.
    if (entry) shown.entries[name] = std::make_unique<LogConfigEntry>(*entry);
  }
  return shown;
}

PageRefusal FinishBasePage(std::span<const MessageRow> rows, const std::vector<std::string>& texts,
                           int kind, PortLogMap& edited, const ShownPage& shown) {
  std::vector<Choice> choices(rows.size());
  bool anyOn = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& text = i < texts.size() ? texts[i] : std::string();
    std::string name(rows[i].name);
    // Asked before the other tests because an untouched box can be empty although its entry is on,
    // and because a stored period such as 0.5 s would be refused as typed text.
    if (std::optional<Choice> kept = KeptChoice(shown, i, name, text)) {
      choices[i] = *kept;
    } else if (!IsOffText(text)) {
      std::optional<float> period = ParseOntimeText(text);
      if (!period) return NotCorrect(name);
      choices[i] = {true, "ONTIME", *period};
    }
    anyOn = anyOn || choices[i].on;
  }
  // Kept choices count as on too. The map is still untouched here.
  if (!anyOn) return "No valid option!";
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string name(rows[i].name);
    if (choices[i].on)
      Store(edited, name, choices[i].trigger, choices[i].period);
    else
      TurnOff(edited, name);
    // Needed because Store creates new entries with kind 0. Entries just turned off get the kind
    // as well.
    if (LogConfigEntry* entry = LookUpEntry(edited, name)) entry->kind = kind;
  }
  return {};
}

// Unlike the base page, this one accepts a page with every log off, takes the onchanged and onmark
// triggers and leaves kind alone.
PageRefusal FinishFilePage(const std::vector<std::string>& texts, PortLogMap& edited,
                           const ShownPage& shown) {
  std::span<const MessageRow> rows = FileLogMessages();
  std::vector<Choice> choices(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string& text = i < texts.size() ? texts[i] : std::string();
    std::string name(rows[i].name);
    if (std::optional<Choice> kept = KeptChoice(shown, i, name, text)) {
      choices[i] = *kept;
    } else if (IsOffText(text)) {
      continue;
    } else if (platform::StartsWithNoCase(text, "ontime ")) {
      std::optional<float> period = ParseOntimeText(text);
      if (!period) return NotCorrect(name);
      choices[i] = {true, "ONTIME", *period};
    } else if (platform::StartsWithNoCase(text, "onchanged")) {
      choices[i] = {true, "ONCHANGED", 0};
    } else if (platform::StartsWithNoCase(text, "onmark")) {
      choices[i] = {true, "ONMARK", 0};
    } else {
      return NotCorrect(name);
    }
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string name(rows[i].name);
    if (choices[i].on)
      Store(edited, name, choices[i].trigger, choices[i].period);
    else
      TurnOff(edited, name);
  }
  return {};
}

// Visits a log with a format box as bare, A and B name in turn, and the last entry found decides
// the trigger. If RANGE and RANGEB are both on, the boxes end up showing RANGEB with form 2. A
// later OFF entry replaces the trigger but leaves the format as it was.
void FillRoverPage(const PortLogMap& received, RoverPage& page) {
  std::span<const RoverLog> logs = RoverLogs();
  page.resize(logs.size());
  for (const RoverLogRow& row : RoverLogTable()) {
    RoverBoxes& boxes = page[static_cast<size_t>(row.log - logs.data())];
    bool hasFormat = row.log->formatBox != 0;
    const LogConfigEntry* entry = EntryOf(received, row.name);
    if (!entry) {
      // Only the bare name sets the defaults; a missing A or B entry must not wipe what an earlier
      // form put into the boxes.
      if (row.form != 0) continue;
      boxes.trigger = "OFF";
      if (hasFormat) boxes.format = kFormatBinary;
    } else if (platform::EqualsNoCase(entry->trigger, "OFF")) {
      boxes.trigger = "OFF";
    } else {
      boxes.trigger = RoverBoxText(*entry);
      if (hasFormat) boxes.format = row.form;
    }
  }
}

namespace {

// The logs whose boxes still show what the stored entries show, so the user did not edit them:
// their entries stay as they are. A trigger the page does not know, shown as received, is then
// not saved as the known one it begins with, and a form the page does not show (a second form
// of a log, or one behind a form that is off) is not turned off.
std::vector<bool> UneditedLogs(const PortLogMap& map, const RoverPage& page) {
  // Starts from a copy of the page because FillRoverPage leaves the format alone for an OFF entry,
  // and such a format must compare equal. Logs past the end of a short page stay false and count
  // as edited.
  RoverPage shown = page;
  FillRoverPage(map, shown);
  std::vector<bool> unedited(shown.size());
  for (size_t i = 0; i < shown.size() && i < page.size(); ++i)
    unedited[i] =
        !TriggerBoxTouched(shown[i].trigger, page[i].trigger) && page[i].format == shown[i].format;
  return unedited;
}

}  // namespace

RoverPage DefaultRoverPage() {
  RoverPage page;
  for (const RoverLog& log : RoverLogs()) {
    bool on =
        log.name == "GPGGA" || log.name == "GPGSV" || log.name == "GPVTG" || log.name == "RANGE";
    page.push_back({on ? "ontime 1" : "OFF", log.formatBox != 0 ? kFormatBinary : -1});
  }
  return page;
}

PageRefusal StoreRoverPages(const std::array<RoverPage, 4>& pages, PortLogMaps& edited) {
  std::span<const RoverLog> logs = RoverLogs();
  const auto& table = RoverLogTable();
  // Judged first, stored after: a refusal keeps nothing.
  std::array<std::vector<Choice>, 4> judged;
  // Indexed by log, while judged is indexed by table row, so the three rows of one log share a
  // flag.
  std::array<std::vector<bool>, 4> unedited;
  for (size_t p = 0; p < kDiffPorts.size(); ++p) {
    unedited[p] = UneditedLogs(edited[static_cast<size_t>(kDiffPorts[p].port)], pages[p]);
    judged[p].resize(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
      const RoverLogRow& row = table[i];
      size_t logIndex = static_cast<size_t>(row.log - logs.data());
      // A box left as the receiver's report is not judged: the receiver's own period (GPGSV
      // at 0.5 s) is no reason to refuse the save of another box.
      if (unedited[p][logIndex]) continue;
      RoverBoxes boxes = logIndex < pages[p].size() ? pages[p][logIndex] : RoverBoxes{};
      // A format of -1 matches each row of the log. Otherwise one form is chosen: RANGE with form
      // 2 and "ontime 1" judges RANGEB, while RANGE and RANGEA keep an off choice and are turned
      // off in the second pass.
      bool chosen = boxes.format == -1 || boxes.format == row.form;
      if (IsOffText(boxes.trigger) || !chosen) continue;
      PageRefusal refusal;
      std::optional<Choice> choice = JudgeRoverText(row.name, boxes.trigger, refusal);
      if (!choice) return refusal;
      judged[p][i] = *choice;
    }
  }
  for (size_t p = 0; p < kDiffPorts.size(); ++p) {
    PortLogMap& map = edited[static_cast<size_t>(kDiffPorts[p].port)];
    for (size_t i = 0; i < table.size(); ++i) {
      if (unedited[p][static_cast<size_t>(table[i].log - logs.data())]) continue;
      if (judged[p][i].on)
        Store(map, table[i].name, judged[p][i].trigger, judged[p][i].period);
      else
        TurnOff(map, table[i].name);
    }
  }
  return {};
}
