#include "stationdesk/core/link/NmeaParsers.h"

#include <algorithm>
#include <cmath>

#include "platform/TextFormat.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/ReceiverText.h"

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

std::string_view Field(const std::vector<std::string_view>& fields, size_t number) {
  return number >= 1 && number <= fields.size() ? fields[number - 1] : std::string_view{};
}

bool Present(const std::vector<std::string_view>& fields, size_t number) {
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
  switch (system) {
    case SystemGps:
      return GsvCompletedGps;
    case SystemGlonass:
      return GsvCompletedGlonass;
    case SystemBeidou:
      return GsvCompletedBeidou;
    default:
      return GsvCompletedGalileo;
  }
}

bool SameGroupLetter(char group, char satellite) {
  auto gpsLike = [](char c) { return c == 'G' || c == 'J'; };
  return group == satellite || (gpsLike(group) && gpsLike(satellite));
}

void FillPage(SatellitePage& page, const std::vector<std::string_view>& fields,
              std::string_view talker, char groupLetter, int capacity) {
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
    entry.elevation = LeadingNumber(Field(fields, at + 1));
    entry.azimuth = LeadingNumber(Field(fields, at + 2));
    entry.signal[0] = Integer(Field(fields, at + 3));
    if (!SameGroupLetter(groupLetter, SatelliteSystemLetter(entry.number))) entry.number = 0;
  }
  page.filled = filled;
}

}  // namespace

std::vector<std::string_view> SplitNmeaFields(std::string_view sentence) {
  sentence = sentence.substr(0, std::min(sentence.size(), kMaxSentence));
  while (!sentence.empty() && (sentence.back() == '\r' || sentence.back() == '\n'))
    sentence.remove_suffix(1);
  std::vector<std::string_view> fields;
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

int AdjustSatelliteNumber(std::string_view talker, int number) {
  // "$GB" is the newer BeiDou talker.
  if (StartsWithNoCase(talker, "$B") || StartsWithNoCase(talker, "$GB"))
    return number < 160 ? number + 160 : number;
  if (StartsWithNoCase(talker, "$GL")) return number < 64 ? number + 64 : number;
  if (StartsWithNoCase(talker, "$GA")) return number < 250 ? number + 250 : number;
  if (StartsWithNoCase(talker, "$GP"))
    return number >= 193 && number <= 499 ? number + 308 : number;
  return number;
}

constexpr double kKmhPerKnot = 1.852;

int ParseNmeaRmc(const std::vector<std::string_view>& f, NmeaSolution& s) {
  s.time = LeadingNumber(Field(f, 1));
  s.latitude = LeadingNumber(Field(f, 3));
  if (FirstChar(Field(f, 4)) == 'S') s.latitude = -s.latitude;
  s.longitude = LeadingNumber(Field(f, 5));
  if (FirstChar(Field(f, 6)) == 'W') s.longitude = -s.longitude;
  // RMC gives knots; the record holds km/h as VTG gives it, so a reader never sees both units.
  s.speed = LeadingNumber(Field(f, 7)) * kKmhPerKnot;
  s.date = Integer(Field(f, 9));
  return 0;
}

int ParseNmeaGga(const std::vector<std::string_view>& f, NmeaSolution& s) {
  s.time = LeadingNumber(Field(f, 1));
  s.latitude = LeadingNumber(Field(f, 2));
  if (Present(f, 3) && FirstChar(Field(f, 3)) != 'N') s.latitude = -s.latitude;
  s.longitude = LeadingNumber(Field(f, 4));
  if (Present(f, 5) && FirstChar(Field(f, 5)) != 'E') s.longitude = -s.longitude;
  s.quality = Integer(Field(f, 6));
  s.satellitesInUse = Integer(Field(f, 7));
  s.hdop = LeadingNumber(Field(f, 8));
  s.altitude = LeadingNumber(Field(f, 9));
  s.undulation = LeadingNumber(Field(f, 11));
  s.differentialAge = std::trunc(LeadingNumber(Field(f, 13)));
  return 0;
}

int ParseNmeaVtg(const std::vector<std::string_view>& f, NmeaSolution& s) {
  if (f.empty()) return -1;
  bool trueOrMagnetic = FirstChar(Field(f, 2)) == 'T' || FirstChar(Field(f, 4)) == 'M';
  bool knotsOrKm = FirstChar(Field(f, 6)) == 'N' || FirstChar(Field(f, 8)) == 'K';
  if (!trueOrMagnetic || !knotsOrKm) return -1;
  s.course = LeadingNumber(Field(f, 1));
  s.speed = LeadingNumber(Field(f, 7));
  return 0;
}

int ParseNmeaPosition(NmeaSolution& solution, std::string_view sentence, LogArrivalFlags* flags) {
  std::vector<std::string_view> fields = SplitNmeaFields(sentence);
  std::string_view field0 = fields.front();
  std::vector<std::string_view> rest(fields.begin() + 1, fields.end());
  if (IsSentenceOf(field0, "RMC")) {
    ParseNmeaRmc(rest, solution);
    return NmeaRmc;
  }
  if (IsSentenceOf(field0, "GGA") || field0 == "$GGA") {
    if (flags) flags->gpgga = true;
    ParseNmeaGga(rest, solution);
    return NmeaGga;
  }
  if (IsSentenceOf(field0, "VTG")) {
    if (flags) flags->gpvtg = true;
    return ParseNmeaVtg(rest, solution) == 0 ? NmeaVtg : NmeaVtgRejected;
  }
  return NmeaOther;
}

int ParseNmeaGsv(SatelliteTables& tables, std::string_view sentence, LogArrivalFlags* flags,
                 int64_t nowMs) {
  std::vector<std::string_view> fields = SplitNmeaFields(sentence);
  std::string_view talker = fields.front();
  if (!IsSentenceOf(talker, "GSV")) return GsvNotGsv;
  if (flags) flags->gpgsv = true;
  tables.lastGsvMs = nowMs;
  // A QZSS talker's group would replace the GPS group that shares its table.
  if (StartsWithNoCase(talker, "$GQ")) return 0;
  std::vector<std::string_view> rest(fields.begin() + 1, fields.end());

  char groupLetter = SatelliteSystemLetter(AdjustSatelliteNumber(talker, Integer(Field(rest, 4))));
  int system = GsvTableIndex(groupLetter);
  if (system < 0 || Field(rest, 4).empty()) return 0;
  SatelliteTable& table = tables.tables[static_cast<size_t>(system)];
  bool& inProgress = tables.groupInProgress[static_cast<size_t>(system)];
  int messageNumber = Integer(Field(rest, 2));
  if (!inProgress) {
    if (messageNumber != 1) return 0;
    table.pages.clear();
    table.complete = false;
  } else if (table.pages.empty() || messageNumber != table.pages.back().messageNumber + 1) {
    return 0;
  }
  int capacity = table.pages.empty() ? std::clamp(Integer(Field(rest, 3)), 0, kMaxInView)
                                     : static_cast<int>(table.pages.front().entries.size());
  table.pages.emplace_back();
  FillPage(table.pages.back(), rest, talker, groupLetter, capacity);
  if (messageNumber == table.pages.back().messages) {
    table.complete = true;
    inProgress = false;
    return CompletedBit(system);
  }
  inProgress = true;
  return 0;
}

void BuildQzssTable(SatelliteTables& tables) {
  SatelliteTable& qzss = tables.tables[SystemQzss];
  ClearSatelliteTable(qzss);
  SatellitePage page;
  page.entries.assign(kQzssTableEntries, SatelliteEntry{});
  for (SatellitePage& gpsPage : tables.tables[SystemGps].pages) {
    for (int i = 0; i < gpsPage.filled; ++i) {
      SatelliteEntry& entry = gpsPage.entries[static_cast<size_t>(i)];
      if (SatelliteSystemLetter(entry.number) != 'J') continue;
      if (static_cast<size_t>(page.filled) < kQzssTableEntries)
        page.entries[static_cast<size_t>(page.filled++)] = entry;
      entry.number = 0;
    }
  }
  page.inView = page.filled;
  page.messages = 1;
  page.messageNumber = 1;
  qzss.pages.push_back(std::move(page));
  qzss.complete = true;
}

int HandleGsvSentence(SatelliteTables& tables, std::string_view sentence, LogArrivalFlags* flags,
                      int64_t nowMs) {
  for (size_t system = 0; system < tables.groupInProgress.size(); ++system)
    if (!tables.groupInProgress[system]) ClearSatelliteTable(tables.tables[system]);
  int result = ParseNmeaGsv(tables, sentence, flags, nowMs);
  if (result != GsvNotGsv && (result & GsvCompletedGps)) BuildQzssTable(tables);
  return result;
}
