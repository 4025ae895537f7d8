#include "stationdesk/core/link/NmeaParsers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "platform/TextFormat.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/ReceiverText.h"
#include "stationdesk/core/gnss/GgaSentence.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

using platform::EqualsNoCase;
using platform::StartsWithNoCase;

constexpr size_t kMaxSentence = 8095;
constexpr size_t kMaxFields = 24;
constexpr int kMaxInView = 99;

int Integer(std::string_view field) {
  double value = LeadingNumber(field);
  if (value > 2147483647.0 || value < -2147483648.0) return 0;
  return static_cast<int>(value);
}

std::optional<double> OptionalNumber(std::string_view field) {
  if (field.empty()) return std::nullopt;
  return LeadingNumber(field);
}

std::string_view Field(NmeaFieldsFrom1 fields, size_t number) {
  return number >= 1 && number <= fields.size() ? fields[number - 1] : std::string_view{};
}

bool Present(NmeaFieldsFrom1 fields, size_t number) {
  return number >= 1 && number <= fields.size();
}

char FirstChar(std::string_view field) {
  return field.empty() ? '\0' : field.front();
}

// "$G" or "$B" and six characters ending with the type.
bool IsSentenceOf(std::string_view field0, std::string_view type) {
  if (field0.size() != 6) return false;
  if (!StartsWithNoCase(field0, "$G") && !StartsWithNoCase(field0, "$B")) return false;
  return EqualsNoCase(field0.substr(3), type);
}

int GsvTableIndex(char letter) {
  switch (letter) {
    case 'G':
    case 'J':
      return SystemGps;
    case 'R':
      return SystemGlonass;
    case 'B':
      return SystemBeidou;
    case 'E':
      return SystemGalileo;
    default:
      return -1;
  }
}

int CompletedBit(int system) {
  constexpr std::array<int, 5> kBits = {GsvCompletedGps, GsvCompletedGlonass, GsvCompletedBeidou,
                                        GsvCompletedGalileo, GsvCompletedQzss};
  return kBits[static_cast<size_t>(system)];
}

bool SameGroupLetter(char group, char satellite) {
  auto gpsLike = [](char c) { return c == 'G' || c == 'J'; };
  return group == satellite || (gpsLike(group) && gpsLike(satellite));
}

void FillPage(SatellitePage& page, NmeaFieldsFrom1 fields, std::string_view talker,
              char groupLetter, int capacity) {
  page.messages = Integer(Field(fields, 1));
  page.messageNumber = Integer(Field(fields, 2));
  page.inView = Integer(Field(fields, 3));
  page.entries.assign(static_cast<size_t>(capacity), SatelliteEntry{});
  int filled = 0;
  // A satellite has all four of its fields: a trailing signal id (NMEA 4.11) is no satellite.
  for (size_t at = 4; filled < capacity && Present(fields, at + 3); at += 4) {
    std::string_view numberField = Field(fields, at);
    if (numberField.empty() || numberField.find('*') != std::string_view::npos) break;
    SatelliteEntry& entry = page.entries[static_cast<size_t>(filled++)];
    entry.number = AdjustSatelliteNumber(talker, Integer(numberField));
    entry.elevation = OptionalNumber(Field(fields, at + 1));
    entry.azimuth = OptionalNumber(Field(fields, at + 2));
    entry.signal[0] = Integer(Field(fields, at + 3));
    if (!SameGroupLetter(groupLetter, SatelliteSystemLetter(entry.number))) entry.number = 0;
  }
  page.filled = filled;
}

}  // namespace

NmeaFields SplitNmeaFields(std::string_view sentence) {
  sentence = sentence.substr(0, std::min(sentence.size(), kMaxSentence));
  while (!sentence.empty() && (sentence.back() == '\r' || sentence.back() == '\n'))
    sentence.remove_suffix(1);
  NmeaFields fields;
  while (fields.size() < kMaxFields) {
    size_t comma = sentence.find(',');
    if (comma == std::string_view::npos) {
      fields.push_back(sentence.substr(0, sentence.find('*')));
      break;
    }
    fields.push_back(sentence.substr(0, comma));
    sentence.remove_prefix(comma + 1);
  }
  return fields;
}

namespace {

// Many receivers number BeiDou 1-63 as 201-263.
bool BeidouFrom201(int number) {
  return number >= 201 && number <= 263;
}
constexpr int kBeidouFrom201 = 201 - 161;

}  // namespace

int AdjustSatelliteNumber(std::string_view talker, int number) {
  // "$GB" is the newer BeiDou talker.
  if (StartsWithNoCase(talker, "$B") || StartsWithNoCase(talker, "$GB")) {
    if (BeidouFrom201(number)) return number - kBeidouFrom201;
    return number < 160 ? number + 160 : number;
  }
  if (StartsWithNoCase(talker, "$GL")) return number < 64 ? number + 64 : number;
  if (StartsWithNoCase(talker, "$GA")) return number < 250 ? number + 250 : number;
  if ((StartsWithNoCase(talker, "$GP") || StartsWithNoCase(talker, "$GN")) && BeidouFrom201(number))
    return number - kBeidouFrom201;
  if (StartsWithNoCase(talker, "$GP"))
    return number >= 193 && number <= 499 ? number + 308 : number;
  // QZSS's own talker numbers J1 as 1 (or as 193, as the GPS talker does).
  if (StartsWithNoCase(talker, "$GQ")) {
    if (number >= 193 && number <= 499) return number + 308;
    return number >= 1 && number < 193 ? number + 500 : number;
  }
  return number;
}

constexpr double kKmhPerKnot = 1.852;

namespace {

// The position through the suite's one NMEA position reader, kept as the record holds it
// (signed ddmm.mmmm). A position it refuses (minutes of 60 or more, past 90 or 180 degrees, no
// hemisphere letter) is none, 0 and 0, and every reader of the record relies on that.
void StorePosition(NmeaSolution& s, std::string_view latitude, std::string_view northSouth,
                   std::string_view longitude, std::string_view eastWest) {
  const std::optional<NmeaPosition> position =
      ReadNmeaPosition(latitude, northSouth, longitude, eastWest);
  s.latitude = position ? DegreesToDdmm(position->latitude) : 0;
  s.longitude = position ? DegreesToDdmm(position->longitude) : 0;
}

// The record keeps the time as the sentence writes it (hhmmss.ss), once it reads as a time of
// day.
bool StoreTime(NmeaSolution& s, std::string_view field) {
  if (!NmeaTimeToDaySeconds(field)) return false;
  s.time = LeadingNumber(field);
  return true;
}

// The sentence again from its fields, for the suite's one GGA reader.
std::string GgaSentenceOf(NmeaFieldsFrom1 f) {
  std::string sentence = "$GPGGA";
  for (std::string_view field : f) sentence.append(",").append(field);
  return sentence;
}

}  // namespace

int ParseNmeaRmc(NmeaFieldsFrom1 f, NmeaSolution& s) {
  StoreTime(s, Field(f, 1));
  StorePosition(s, Field(f, 3), Field(f, 4), Field(f, 5), Field(f, 6));
  // RMC gives knots; the record holds km/h as VTG gives it, so a reader never sees both units.
  s.speed = LeadingNumber(Field(f, 7)) * kKmhPerKnot;
  // 0 is no date: "320299" is none.
  const std::optional<int> date = ReadNmeaDate(Field(f, 9));
  s.date = date ? *date : 0;
  return 0;
}

// Through the suite's one GGA reader, so that Epochfit and Phototagger give the same sentence
// the same answer: a sentence whose fix does not read whole (quality "4x", an empty height,
// "1e3") gives no position and quality 0, and a sentence without a time of day gives nothing.
int ParseNmeaGga(NmeaFieldsFrom1 f, NmeaSolution& s) {
  const std::string sentence = GgaSentenceOf(f);
  if (!ReadGgaSentence(sentence) || !StoreTime(s, Field(f, 1))) return -1;
  s.hdop = LeadingNumber(Field(f, 8));
  const std::optional<GgaFix> fix = ParseGgaLine(sentence);
  if (!fix) {
    s.latitude = 0;
    s.longitude = 0;
    s.quality = 0;
    s.satellitesInUse = 0;
    s.altitude = 0;
    s.undulation = 0;
    s.differentialAge = 0;
    return 0;
  }
  s.latitude = DegreesToDdmm(fix->latitude);
  s.longitude = DegreesToDdmm(fix->longitude);
  s.quality = fix->quality;
  s.satellitesInUse = fix->satellites;
  s.altitude = fix->altitude;
  s.undulation = fix->undulation;
  s.differentialAge = std::trunc(fix->age);
  return 0;
}

int ParseNmeaVtg(NmeaFieldsFrom1 f, NmeaSolution& s) {
  if (f.empty()) return -1;
  bool trueOrMagnetic = FirstChar(Field(f, 2)) == 'T' || FirstChar(Field(f, 4)) == 'M';
  bool knotsOrKm = FirstChar(Field(f, 6)) == 'N' || FirstChar(Field(f, 8)) == 'K';
  if (!trueOrMagnetic || !knotsOrKm) return -1;
  s.course = LeadingNumber(Field(f, 1));
  s.speed = LeadingNumber(Field(f, 7));
  return 0;
}

int ParseNmeaPosition(NmeaSolution& solution, std::string_view sentence, LogArrivalFlags* flags) {
  return ParseNmeaPosition(solution, SplitNmeaFields(sentence), flags);
}

int ParseNmeaPosition(NmeaSolution& solution, const NmeaFields& fields, LogArrivalFlags* flags) {
  std::string_view field0 = fields.front();
  const NmeaFieldsFrom1 rest = NmeaFieldsFrom1(fields).subspan(1);
  if (IsSentenceOf(field0, "RMC")) {
    ParseNmeaRmc(rest, solution);
    return NmeaRmc;
  }
  if (IsSentenceOf(field0, "GGA") || field0 == "$GGA") {
    if (flags) flags->gpgga = true;
    return ParseNmeaGga(rest, solution) == 0 ? NmeaGga : NmeaGgaRejected;
  }
  if (IsSentenceOf(field0, "VTG")) {
    if (flags) flags->gpvtg = true;
    return ParseNmeaVtg(rest, solution) == 0 ? NmeaVtg : NmeaVtgRejected;
  }
  return NmeaOther;
}

namespace {

// What a GSV sentence says before its satellites are read.
struct GsvHeader {
  NmeaFieldsFrom1 fields;
  std::string_view talker;
  char groupLetter = 0;
  int system = -1;  // no system: the sentence is ignored
  bool hasSignalId = false;
  std::string_view signalId;
};

// The system of a group still being received from this talker that this message continues.
int ContinuedGroup(const SatelliteTables& tables, std::string_view talker, int messageNumber) {
  for (size_t system = 0; system < tables.groups.size(); ++system) {
    const SatelliteTable& group = tables.groups[system];
    if (tables.groupInProgress[system] && tables.groupTalkers[system] == talker &&
        !group.pages.empty() && group.pages.back().messageNumber + 1 == messageNumber)
      return static_cast<int>(system);
  }
  return -1;
}

constexpr std::array<char, 5> kSystemLetters = {'G', 'R', 'B', 'E', 'J'};

// A new group's system comes from its first satellite that belongs to one (SBAS belongs to none).
char FirstSatelliteLetter(const GsvHeader& h) {
  for (size_t at = 4; Present(h.fields, at); at += 4) {
    std::string_view number = Field(h.fields, at);
    if (number.empty() || number.find('*') != std::string_view::npos) break;
    char letter = SatelliteSystemLetter(AdjustSatelliteNumber(h.talker, Integer(number)));
    if (letter != 0) return letter;
  }
  return 0;
}

GsvHeader ReadGsvHeader(const SatelliteTables& tables, const NmeaFields& all) {
  GsvHeader h;
  h.talker = all.front();
  h.fields = NmeaFieldsFrom1(all).subspan(1);
  // The group's satellites come in fours after the three counts; one more field is the signal id.
  h.hasSignalId = h.fields.size() >= 4 && (h.fields.size() - 3) % 4 == 1;
  if (h.hasSignalId) h.signalId = h.fields.back();
  if (Field(h.fields, 4).empty()) return h;
  const int messageNumber = Integer(Field(h.fields, 2));
  // A later message is its group's, whatever its first satellite (an SBAS one has no system).
  if (int continued = ContinuedGroup(tables, h.talker, messageNumber);
      messageNumber > 1 && continued >= 0) {
    h.system = continued;
    h.groupLetter = kSystemLetters[static_cast<size_t>(continued)];
    return h;
  }
  // QZSS's own talker has its own table; the GPS talker's QZSS satellites move there later.
  if (StartsWithNoCase(h.talker, "$GQ")) {
    h.system = SystemQzss;
    h.groupLetter = 'J';
    return h;
  }
  h.groupLetter = FirstSatelliteLetter(h);
  h.system = GsvTableIndex(h.groupLetter);
  return h;
}

// A sentence that is no GSV of the system, or starts a signal the epoch already holds, ends
// that system's epoch of signal groups.
bool ContinuesEpoch(const SatelliteTables& tables, int system, const GsvHeader* gsv) {
  if (!gsv || gsv->system != system) return false;
  if (tables.groupInProgress[static_cast<size_t>(system)]) return true;
  return gsv->hasSignalId && !tables.epochs[static_cast<size_t>(system)].HasSignal(gsv->signalId);
}

int CloseEpochs(SatelliteTables& tables, const GsvHeader* gsv) {
  int result = 0;
  for (int system = 0; system < static_cast<int>(tables.epochs.size()); ++system) {
    GsvSignalEpoch& epoch = tables.epochs[static_cast<size_t>(system)];
    if (!epoch.Open() || ContinuesEpoch(tables, system, gsv)) continue;
    tables.tables[static_cast<size_t>(system)] = epoch.Publish();
    result |= CompletedBit(system);
  }
  return result;
}

int ParseGsv(SatelliteTables& tables, const GsvHeader& h) {
  if (h.system < 0) return 0;
  const auto system = static_cast<size_t>(h.system);
  SatelliteTable& group = tables.groups[system];
  bool& inProgress = tables.groupInProgress[system];
  int messageNumber = Integer(Field(h.fields, 2));
  // A first message always begins the group afresh: a group that lost its last message does
  // not hold up the ones after it.
  if (messageNumber == 1) {
    ClearSatelliteTable(group);
    tables.groupTalkers[system] = std::string(h.talker);
  } else if (!inProgress || group.pages.empty() ||
             messageNumber != group.pages.back().messageNumber + 1) {
    return 0;
  }
  int capacity = group.pages.empty() ? std::clamp(Integer(Field(h.fields, 3)), 0, kMaxInView)
                                     : static_cast<int>(group.pages.front().entries.size());
  group.pages.emplace_back();
  FillPage(group.pages.back(), h.fields, h.talker, h.groupLetter, capacity);
  if (messageNumber != group.pages.back().messages) {
    inProgress = true;
    return 0;
  }
  inProgress = false;
  group.complete = true;
  // Groups of different signals fill one table; it is complete when the epoch's groups are in.
  if (h.hasSignalId) {
    tables.epochs[system].Merge(h.signalId, group);
    ClearSatelliteTable(group);
    return 0;
  }
  tables.tables[system] = std::move(group);
  ClearSatelliteTable(group);
  return CompletedBit(h.system);
}

}  // namespace

int ParseNmeaGsv(SatelliteTables& tables, std::string_view sentence, LogArrivalFlags* flags,
                 int64_t nowMs) {
  return ParseNmeaGsv(tables, SplitNmeaFields(sentence), flags, nowMs);
}

int ParseNmeaGsv(SatelliteTables& tables, const NmeaFields& fields, LogArrivalFlags* flags,
                 int64_t nowMs) {
  if (!IsSentenceOf(fields.front(), "GSV")) return CloseEpochs(tables, nullptr) | GsvNotGsv;
  if (flags) flags->gpgsv = true;
  tables.lastGsvMs = nowMs;
  GsvHeader header = ReadGsvHeader(tables, fields);
  return CloseEpochs(tables, &header) | ParseGsv(tables, header);
}

int CloseGsvEpochs(SatelliteTables& tables) {
  int result = CloseEpochs(tables, nullptr);
  if (result & GsvCompletedGps) result |= BuildQzssTable(tables, result & GsvCompletedQzss);
  return result;
}

int BuildQzssTable(SatelliteTables& tables, bool qzssCompletedToo) {
  std::vector<SatelliteEntry> moved;
  for (SatellitePage& gpsPage : tables.tables[SystemGps].pages) {
    for (int i = 0; i < gpsPage.filled; ++i) {
      SatelliteEntry& entry = gpsPage.entries[static_cast<size_t>(i)];
      if (SatelliteSystemLetter(entry.number) != 'J') continue;
      moved.push_back(entry);
      entry.number = 0;
    }
  }
  if (moved.empty()) return 0;
  SatelliteTable& qzss = tables.tables[SystemQzss];
  if (!qzssCompletedToo || qzss.pages.empty()) {
    ClearSatelliteTable(qzss);
    qzss.pages.emplace_back();
    qzss.pages.front().messages = 1;
    qzss.pages.front().messageNumber = 1;
  }
  SatellitePage& page = qzss.pages.front();
  page.entries.resize(std::max(page.entries.size(), kQzssTableEntries));
  for (const SatelliteEntry& entry : moved) {
    if (static_cast<size_t>(page.filled) >= kQzssTableEntries) break;
    page.entries[static_cast<size_t>(page.filled++)] = entry;
  }
  page.inView = page.filled;
  qzss.complete = true;
  return GsvCompletedQzss;
}

int HandleGsvSentence(SatelliteTables& tables, std::string_view sentence, LogArrivalFlags* flags,
                      int64_t nowMs) {
  return HandleGsvSentence(tables, SplitNmeaFields(sentence), flags, nowMs);
}

int HandleGsvSentence(SatelliteTables& tables, const NmeaFields& fields, LogArrivalFlags* flags,
                      int64_t nowMs) {
  // The views copied the completed tables when they were announced.
  for (SatelliteTable& table : tables.tables) ClearSatelliteTable(table);
  int result = ParseNmeaGsv(tables, fields, flags, nowMs);
  if (result & GsvCompletedGps) result |= BuildQzssTable(tables, result & GsvCompletedQzss);
  return result;
}
