#pragma once
// Latitude and longitude as the users type them (degrees, DDmm.mm, d,m,s) and as the dialogs
// print them. Every value is a double; a negative angle keeps its sign also when its whole
// degrees are 0.

#include <optional>
#include <string>
#include <string_view>

#include "stationdesk/core/gnss/TextFields.h"

// The run-time library's decimal conversion: leading blanks skipped, stops at the first character
// that does not fit, 0 when nothing converts.
double LeadingDouble(std::string_view text);

// The checked readers of typed values: each takes a text only when the whole of it (blanks
// around it allowed) is one value of its form, so no typed text turns into a number it does not
// say (no exponent, no "inf" or "nan", nothing after the number).

// One plain decimal number: an optional sign, digits with at most one point. A typed value is
// at most 40 characters (the command buffers' room); a file this suite wrote sets its own limit.
inline constexpr size_t kTypedNumberLength = 40;
std::optional<double> PlainNumber(std::string_view text, size_t longest = kTypedNumberLength);

// DDmm.mm as one plain number with its minutes below 60: 2230.5 gives 22.508333..., -30.5 gives
// -0.508333...
std::optional<double> DdmmTextToDegrees(std::string_view text);

enum class DmsSeconds { kWhole, kDecimal };

// The forms an angle is typed in, as a radio chose: decimal degrees, DDmm.mm, "d,m,s". The
// numbers are the radios' order.
enum class AngleForm { Degrees = 0, DegreesMinutes = 1, DegreesMinutesSeconds = 2 };

// "d,m,s": whole degrees and minutes, the seconds whole or with decimals as asked, minutes and
// seconds below 60; the sign only in front, so "-0,30,0" is -0.5.
std::optional<double> DmsTextToDegrees(std::string_view text,
                                       DmsSeconds seconds = DmsSeconds::kWhole);

// An angle text read in the form a radio chose: one plain number, DDmm.mm, or "d,m,s" with the
// seconds whole or with decimals; nothing for a text that is no value of its form.
std::optional<double> AngleTextToDegrees(std::string_view text, AngleForm form);

// "d m s": three plain numbers between blanks, the sign on the degrees ("-0 30 0" is -0.5),
// minutes and seconds from 0 below 60.
std::optional<double> DmsSpacedTextToDegrees(std::string_view text);

// DDmm.mm with the minutes to the given decimals and the sign in front ("-30.00000" for -0.5 at
// five decimals).
std::string DegreesToDdmmText(double degrees, int decimals);

// d°m’s.sssss" with the sign in front ("-0°30’0.00000\"" for -0.5).
std::string DegreesToDmsText(double degrees);

// Of |degrees|: whole degrees, minutes and the seconds' text at the given decimals, the rounding
// carried into the minutes and degrees.
struct DmsParts {
  int degrees = 0;
  int minutes = 0;
  std::string seconds;
};
DmsParts RoundedDmsParts(double degrees, int decimals);
