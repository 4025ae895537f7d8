#pragma once
// The typed base position: a latitude and a longitude in one of the three forms the main dialog
// offers and an ellipsoidal height, checked and turned into signed decimal degrees and metres.

#include <optional>
#include <string>

#include "phototagger/ListFile.h"
#include "stationdesk/core/gnss/CoordinateText.h"

// The typed base position as the edits show it.
struct TypedBasePosition {
  bool use = false;
  AngleForm form = AngleForm::Degrees;
  std::string latitude;
  std::string longitude;
  std::string height;
};

// Blanks and line ends around the text are ignored; the whole text must be one value of the
// form: a decimal number, ddmm.mm with minutes below 60, or "d,m,s" with whole degrees and
// minutes and seconds that may have decimals. The sign is that of the text, so "-0,7,30" lies
// west or south of zero.
std::optional<double> ParseAngle(const std::string& text, AngleForm form);

// The position when each field holds one value of its form inside its range (latitude -90..90,
// longitude -180..180, the height a decimal number); otherwise nullopt, and problem says which
// field is wrong and what it must be.
std::optional<BasePosition> ReadTypedBasePosition(const TypedBasePosition& typed,
                                                  std::string& problem);

// The Height Offset edit: one plain decimal number (a sign allowed, blanks around it) of at most
// 10 km either way; otherwise nullopt, and problem names the field. Nothing else is read as 0.
inline constexpr double kLargestHeightOffset = 10000.0;
std::optional<double> ReadHeightOffset(const std::string& text, std::string& problem);
