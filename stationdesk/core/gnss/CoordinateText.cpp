/*
 * Converts between angle texts and decimal degrees. The readers split a text into its parts, check
 * each part strictly and then add degrees, minutes / 60 and seconds / 3600; a part that fails
 * makes the whole result empty. The writers work on the magnitude, round to text first and carry a
 * rounded 60 upwards. In both directions the sign is kept apart from the magnitude, because whole
 * degrees of 0 cannot carry it. No reader limits the degrees themselves, so a caller that needs a
 * latitude or longitude range must check it.
 */
#include "stationdesk/core/gnss/CoordinateText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

bool IsDigit(char c) {
  // The cast matters: isdigit is undefined for a negative char, which bytes above 127 are where
  // char is signed.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Digits only (at least one, at most six): a whole number without sign.
std::optional<int> WholeNumber(std::string_view text) {
  // Six digits keep the value at 999999 or less, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool IsDigitOrPoint(char c) {
  return IsDigit(c) || c == '.';
}

// A plain number without sign or blanks: digits with at most one point.
std::optional<double> UnsignedNumber(std::string_view text) {
  // PlainNumber would accept a sign or surrounding blanks; testing both end characters refuses
  // "-5" and " 5" before it is asked.
  if (text.empty() || !IsDigitOrPoint(text.front()) || !IsDigitOrPoint(text.back()))
    return std::nullopt;
  return PlainNumber(text);
}

// Seconds as the chosen form writes them; built without a conditional optional, which one
// compiler's optimiser takes for a read of an empty value.
std::optional<double> SecondsNumber(std::string_view text, DmsSeconds form) {
  if (form == DmsSeconds::kDecimal) return UnsignedNumber(text);
  const std::optional<int> whole = WholeNumber(text);
  if (!whole) return std::nullopt;
  return static_cast<double>(*whole);
}

}  // namespace

double LeadingDouble(std::string_view text) {
  // strtod needs a terminating zero, which a string_view does not promise.
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

std::optional<double> PlainNumber(std::string_view text, size_t longest) {
  text = TrimBlanks(text);
  std::string_view body = text;
  if (!body.empty() && (body.front() == '-' || body.front() == '+')) body.remove_prefix(1);
  int digits = 0, points = 0;
  for (char c : body) {
    if (IsDigit(c))
      ++digits;
    else if (c == '.')
      ++points;
    else
      return std::nullopt;
  }
  // The length is counted without blanks around the number and without its sign. "5." and ".5"
  // pass, a lone "." does not.
  if (digits == 0 || points > 1 || body.size() > longest) return std::nullopt;
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

std::optional<double> AngleTextToDegrees(std::string_view text, AngleForm form) {
  switch (form) {
    case AngleForm::Degrees:
      return PlainNumber(text);
    case AngleForm::DegreesMinutes:
      return DdmmTextToDegrees(text);
    case AngleForm::DegreesMinutesSeconds:
      return DmsTextToDegrees(text, DmsSeconds::kDecimal);
  }
  // Reached when form holds a number outside the enum, such as one cast from an unexpected radio
  // index.
  return std::nullopt;
}

std::optional<double> DdmmTextToDegrees(std::string_view text) {
  const std::optional<double> ddmm = PlainNumber(text);
  if (!ddmm) return std::nullopt;
  const double magnitude = std::fabs(*ddmm);
  // For 12345.6 the hundreds give 123 degrees and leave 45.6 minutes, so the result is 123.76.
  const double minutes = magnitude - 100 * std::trunc(magnitude / 100);
  if (minutes >= 60) return std::nullopt;
  const double degrees = std::trunc(magnitude / 100) + minutes / 60;
  return std::signbit(*ddmm) ? -degrees : degrees;
}

std::optional<double> DmsTextToDegrees(std::string_view text, DmsSeconds seconds) {
  text = TrimBlanks(text);
  // The minus is taken off before the split, as WholeNumber accepts no sign; a leading plus is
  // therefore refused.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::vector<std::string_view> parts = SplitFields(text, ',');
  if (parts.size() != 3) return std::nullopt;
  const std::optional<int> d = WholeNumber(parts[0]);
  const std::optional<int> m = WholeNumber(parts[1]);
  const std::optional<double> s = SecondsNumber(parts[2], seconds);
  if (!d || !m || !s || *m >= 60 || *s >= 60) return std::nullopt;
  // 12,30,36 gives 12 + 0.5 + 0.01 = 12.51. The divisors are doubles, so whole minutes do not
  // divide to 0.
  const double magnitude = *d + *m / 60.0 + *s / 3600.0;
  return negative ? -magnitude : magnitude;
}

std::optional<double> DmsSpacedTextToDegrees(std::string_view text) {
  const std::vector<std::string_view> words = SplitWords(text);
  if (words.size() != 3) return std::nullopt;
  std::optional<double> parts[3];
  for (size_t k = 0; k < 3; ++k) parts[k] = PlainNumber(words[k]);
  if (!parts[0] || !parts[1] || !parts[2]) return std::nullopt;
  // signbit also catches "-0", which a comparison with 0 would let through.
  for (double minutesOrSeconds : {*parts[1], *parts[2]})
    if (std::signbit(minutesOrSeconds) || minutesOrSeconds >= 60) return std::nullopt;
  const double magnitude = std::fabs(*parts[0]) + *parts[1] / 60 + *parts[2] / 3600;
  // "-0" reads as negative zero, which is not below 0, so the sign has to come from signbit.
  return std::signbit(*parts[0]) ? -magnitude : magnitude;
}

std::string DegreesToDdmmText(double degrees, int decimals) {
  // Infinity and NaN have no minutes to split off and are printed as they are.
  if (!std::isfinite(degrees)) return platform::Format("%.*f", decimals, degrees);
  const double magnitude = std::fabs(degrees);
  double whole = std::trunc(magnitude);
  double minutes = (magnitude - whole) * 60.0;
  // Minutes that round up to 60 carry: just below 50 degrees shows 5000.00000, never 4960.00000.
  if (platform::Format("%.*f", decimals, minutes).starts_with("60")) {
    minutes = 0;
    whole += 1;
  }
  const char* sign = degrees < 0 ? "-" : "";
  // Below one degree the minutes stand alone and unpadded, so 5 minutes at two decimals is "5.00".
  if (whole == 0) return platform::Format("%s%.*f", sign, decimals, minutes);
  // Two minute digits, the point and the decimals: at five decimals the width is 8, so 12 degrees
  // 5 minutes prints 1205.00000 and not 125.00000.
  const int width = decimals > 0 ? decimals + 3 : 2;
  return platform::Format("%s%.0f%0*.*f", sign, whole, width, decimals, minutes);
}

DmsParts RoundedDmsParts(double degrees, int decimals) {
  DmsParts parts;
  double seconds = 0;
  DegreesToDms(std::fabs(degrees), parts.degrees, parts.minutes, seconds);
  parts.seconds = platform::Format("%.*f", decimals, seconds);
  // Seconds that round up to a whole minute carry, so no text shows 59'60.00000".
  if (parts.seconds.starts_with("60")) {
    parts.seconds = platform::Format("%.*f", decimals, 0.0);
    // 29 degrees 59 minutes 59.999999 seconds at five decimals carries twice and becomes 30, 0 and
    // "0.00000".
    if (++parts.minutes == 60) {
      parts.minutes = 0;
      ++parts.degrees;
    }
  }
  return parts;
}

std::string DegreesToDmsText(double degrees) {
  const DmsParts parts = RoundedDmsParts(degrees, 5);
  // The parts describe the magnitude, so the sign is taken from the input; a tiny negative angle
  // that rounds to zero still shows its minus.
  return platform::Format("%s%d\xC2\xB0%d\xE2\x80\x99%s\"", std::signbit(degrees) ? "-" : "",
                          parts.degrees, parts.minutes, parts.seconds.c_str());
}
