/*
 * Turns the text of a GGA sentence into numbers in two stages. ReadGgaSentence finds the sentence,
 * checks its checksum and reads the fields one by one into optionals; ParseGgaLine then decides
 * which of them a usable fix must have and copies them into plain values. The string views passed
 * between the steps point into the caller's line, so that text must stay alive during the call.
 * The position, time and date readers also work alone on single fields and keep no state.
 */
#include "stationdesk/core/gnss/GgaSentence.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

// The values are indexes into the array SplitFields returns, so their order is the order of the
// comma-separated fields after "GGA,". kFieldCount comes last to give the array its size, 13.
enum GgaField {
  kTime = 0,
  kLatitude,
  kLatitudeLetter,
  kLongitude,
  kLongitudeLetter,
  kQuality,
  kSatellites,
  kHdop,
  kAltitude,
  kAltitudeUnit,
  kUndulation,
  kUndulationUnit,
  kAge,
  kFieldCount
};

// A number as written in a sentence: no exponent, no "nan" or "inf".
std::optional<double> ToDouble(std::string_view text) {
  // A field that trimming would change is refused, not repaired, so a number with blanks around it
  // is no value.
  if (text.empty() || text != TrimBlanks(text)) return std::nullopt;
  return PlainNumber(text);
}

// True for empty text as well: callers that need at least one digit check the length themselves,
// and NmeaTimeToDaySeconds relies on it for a time without decimals.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number without sign, up to the highest value its field holds.
std::optional<int> ToInt(std::string_view text, int64_t highest = 9999) {
  const std::optional<int64_t> value = platform::ParseInteger(text, 0, highest);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// CheckNmeaChecksum expects the '*' exactly three characters from the end, so a line end left in
// place would make a good sentence fail.
std::string_view TrimLineEnd(std::string_view text) {
  return TrimEndAny(text, "\r\n ");
}

// Fields after "GGA," up to the checksum; fields beyond the array are ignored.
std::array<std::string_view, kFieldCount> SplitFields(std::string_view body, size_t& found) {
  // Empty fields are kept: "a,,b" gives "a", "" and "b" with found 3. Entries past found stay
  // empty views, so found is what tells a missing field from an empty one.
  std::array<std::string_view, kFieldCount> fields{};
  found = 0;
  while (found < kFieldCount) {
    const size_t comma = body.find(',');
    fields[found++] = body.substr(0, comma);
    if (comma == std::string_view::npos) {
      break;
    }
    body.remove_prefix(comma + 1);
  }
  return fields;
}

// One angle field: digits with at most one point, no sign or blank, minutes below 60.
std::optional<double> UnsignedAngle(std::string_view field, double limit) {
  // The direction comes from the hemisphere letter alone, so a leading sign is refused before the
  // number is converted.
  if (field.empty() || !(AllDigits(field.substr(0, 1)) || field.front() == '.')) {
    return std::nullopt;
  }
  const std::optional<double> degrees = DdmmTextToDegrees(field);
  // The limit itself is allowed: exactly 90 or 180 degrees passes.
  if (!degrees || field != TrimBlanks(field) || *degrees > limit) {
    return std::nullopt;
  }
  return degrees;
}

// The letter must be exactly one of the two given characters, upper case as the callers pass them;
// without it the angle has no sign and is dropped.
std::optional<double> SignedAngle(std::string_view field, std::string_view letter, double limit,
                                  char positive, char negative) {
  const std::optional<double> degrees = UnsignedAngle(field, limit);
  if (!degrees || letter.size() != 1 || (letter[0] != positive && letter[0] != negative)) {
    return std::nullopt;
  }
  return letter[0] == negative ? -*degrees : *degrees;
}

}  // namespace

std::optional<NmeaPosition> ReadNmeaPosition(std::string_view latitude, std::string_view northSouth,
                                             std::string_view longitude,
                                             std::string_view eastWest) {
  const std::optional<double> north = SignedAngle(latitude, northSouth, 90.0, 'N', 'S');
  const std::optional<double> east = SignedAngle(longitude, eastWest, 180.0, 'E', 'W');
  if (!north || !east) {
    return std::nullopt;
  }
  return NmeaPosition{*north, *east};
}

bool IsGgaText(std::string_view line) {
  return line.find("GGA") != std::string_view::npos && line.find('$') != std::string_view::npos;
}

std::optional<double> NmeaTimeToDaySeconds(std::string_view field) {
  const size_t point = field.find('.');
  const std::string_view whole = field.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : field.substr(point + 1);
  // Digits only: from_chars would take a sign or an exponent, and the fraction stays below 1 s.
  if (whole.size() < 5 || whole.size() > 6 || !AllDigits(whole) || !AllDigits(decimals)) {
    return std::nullopt;
  }
  const std::optional<int> hhmmss = ToInt(whole, 999999);
  double fraction = 0.0;
  if (!decimals.empty()) {
    const std::optional<double> value = ToDouble("0." + std::string(decimals));
    if (!value) {
      return std::nullopt;
    }
    // A long row of nines rounds to 1.0 as a double; the cap keeps the fraction from adding a
    // whole second.
    fraction = std::min(*value, 0.999999999);
  }
  const int hours = *hhmmss / 10000;
  const int minutes = *hhmmss / 100 % 100;
  const int seconds = *hhmmss % 100;
  // Second 60 is a leap second.
  if (hours > 23 || minutes > 59 || seconds > 60) {
    return std::nullopt;
  }
  // Second 60 is accepted in any minute, so "235960" gives 86400.0 and the result can lie just
  // past the end of the day.
  return hours * 3600.0 + minutes * 60.0 + seconds + fraction;
}

std::optional<GgaReading> ReadGgaSentence(std::string_view line) {
  if (line.find("GGA") == std::string_view::npos) {
    return std::nullopt;
  }
  // Searching from the end drops whatever stands before the last '$', such as a sentence that was
  // cut off and run together with the next.
  const size_t dollar = line.rfind('$');
  if (dollar == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view sentence = TrimLineEnd(line.substr(dollar));
  const size_t star = sentence.find('*');
  if (star != std::string_view::npos && !CheckNmeaChecksum(sentence)) {
    return std::nullopt;
  }
  // Without a '*', star is npos and substr keeps the whole sentence.
  const std::string_view content = sentence.substr(0, star);
  // The '$' and two characters of any kind come before "GGA,", so the fields start at index 7. The
  // size test goes first because substr throws when its start lies past the end.
  if (content.size() < 7 || content.substr(3, 4) != "GGA,") {
    return std::nullopt;
  }
  size_t found = 0;
  const auto fields = SplitFields(content.substr(7), found);
  // At least 11 fields are needed, up to the undulation; its unit and the age may be absent.
  if (found <= kUndulation) {
    return std::nullopt;
  }
  GgaReading reading;
  reading.utcDaySeconds = NmeaTimeToDaySeconds(fields[kTime]);
  reading.position = ReadNmeaPosition(fields[kLatitude], fields[kLatitudeLetter],
                                      fields[kLongitude], fields[kLongitudeLetter]);
  reading.quality = ToInt(fields[kQuality]);
  reading.satellites = ToInt(fields[kSatellites]);
  reading.satellitesWritten = !fields[kSatellites].empty();
  reading.hdop = ToDouble(fields[kHdop]);
  reading.altitude = ToDouble(fields[kAltitude]);
  reading.undulation = ToDouble(fields[kUndulation]);
  reading.ageWritten = found > kAge && !fields[kAge].empty();
  if (reading.ageWritten) reading.age = ToDouble(fields[kAge]);
  return reading;
}

std::optional<GgaFix> ParseGgaLine(std::string_view line) {
  const std::optional<GgaReading> reading = ReadGgaSentence(line);
  // A missing hdop does not spoil the fix, since GgaFix has no place for it.
  if (!reading || !reading->utcDaySeconds || !reading->position || !reading->quality ||
      !reading->altitude || !reading->undulation) {
    return std::nullopt;
  }
  // A count or an age that is written must read; an empty one is left 0.
  if ((reading->satellitesWritten && !reading->satellites) ||
      (reading->ageWritten && !reading->age)) {
    return std::nullopt;
  }
  GgaFix fix;
  fix.utcDaySeconds = *reading->utcDaySeconds;
  fix.latitude = reading->position->latitude;
  fix.longitude = reading->position->longitude;
  fix.quality = *reading->quality;
  fix.altitude = *reading->altitude;
  fix.undulation = *reading->undulation;
  if (reading->satellites) fix.satellites = *reading->satellites;
  if (reading->age) fix.age = *reading->age;
  return fix;
}

// The result is a plain number, so a leading zero disappears: "010203" gives 10203, and "290224"
// passes because 2024 is a leap year.
std::optional<int> ReadNmeaDate(std::string_view field) {
  if (field.size() != 6 || !AllDigits(field)) {
    return std::nullopt;
  }
  const int day = (field[0] - '0') * 10 + (field[1] - '0');
  const int month = (field[2] - '0') * 10 + (field[3] - '0');
  const int year = 2000 + (field[4] - '0') * 10 + (field[5] - '0');
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be in range before it is used as an index into kDays.
  if (month < 1 || month > 12 || day < 1) {
    return std::nullopt;
  }
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  const int days = kDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
  if (day > days) {
    return std::nullopt;
  }
  return day * 10000 + month * 100 + (year - 2000);
}
