#pragma once
// printf-style formatting into std::string, for fixed-width RINEX lines.

#include "platform/TextFormat.h"

#include <string>

using platform::Format;

// A value for a "%14.4f" header field: non-finite gives 0 and the value is held to the field's
// width, so a patched line never grows into the next one.
double ClampToFixed14(double value);

// Appends value as printf's "%<width>.<decimals>f" would (decimals up to 7), without going
// through printf for the common case: observation records print millions of these.
void AppendFixed(std::string& out, double value, int width, int decimals);

// Printable ASCII only: control characters and bytes above 126 become '_'.
std::string PrintableAscii(const std::string& text);
