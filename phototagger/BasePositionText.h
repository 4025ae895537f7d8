#pragma once
// The typed base position: a latitude or longitude in one of the three forms the main dialog
// offers, turned into signed decimal degrees.

#include <optional>
#include <string>

enum class AngleForm { Degrees, DegreesMinutes, DegreesMinutesSeconds };

// Blanks and line ends around the text are ignored. Degrees and ddmm.mm read the leading decimal
// number; degrees, minutes, seconds must be "d,m,s" with all three fields (else nullopt), the
// seconds may have decimals. The sign is
// that of the text, so "-0,7,30" lies west or south of zero.
std::optional<double> ParseAngle(const std::string& text, AngleForm form);
