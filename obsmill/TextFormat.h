#pragma once
// printf-style formatting into std::string, for fixed-width RINEX lines.

#include "platform/TextFormat.h"

#include <string>

using platform::CountOf;
using platform::Format;

// A value for a "%14.4f" header field: non-finite gives 0 and the value is held to the field's
// width, so a patched line never grows into the next one.
double ClampToFixed14(double value);

// The digits of value as printf's "%.<decimals>f" prints them, written so that they end just
// before end, for writers that build fields in place (observation records print millions of
// these, and printf would be the slow part); the first character, or null when only
// printf can print the value (decimals outside 1-7, values of 1e15 ticks or more, non-finite
// values). It writes within the kFixedRoom characters before end: any there before the first
// one that it changes become blanks.
inline constexpr int kFixedRoom = 24;
char* PutFixedBefore(char* end, double value, int decimals);

// Printable ASCII only: control characters and bytes above 126 become '_'.
std::string PrintableAscii(const std::string& text);
