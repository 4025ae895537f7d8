#pragma once
// The numbers typed into the configuration dialogs' fields, read before they become command
// arguments: each field holds exactly one number in its range (a position in the type the user
// chose), so no typed text can change the number or the meaning of a command's arguments.

#include <optional>
#include <string>
#include <string_view>

#include "stationdesk/core/gnss/CoordinateText.h"

// A field's name as the messages give it and the values the receiver takes.
struct NumberField {
  const char* name;
  double min;
  double max;
};

inline constexpr NumberField kLatitudeField{"Lat", -90, 90};
inline constexpr NumberField kLongitudeField{"Lng", -180, 180};
inline constexpr NumberField kHeightField{"Height(MSL)", -1000, 10000};
// The same angles where the dialogs label them in full.
inline constexpr NumberField kLatitudeDegreesField{"Latitude", -90, 90};
inline constexpr NumberField kLongitudeDegreesField{"Longitude", -180, 180};
inline constexpr NumberField kEllipsoidalHeightField{"Ellipsoidal Height", kHeightField.min,
                                                     kHeightField.max};
inline constexpr NumberField kPosaveTimeField{"posave timeout", 0.0001, 1000};
inline constexpr NumberField kPosaveLimitField{"posave limit", 0, 1000};
inline constexpr NumberField kRangeField{"Valid Position Range", 0, 100000};
// "Max distance deviation(1~10m)" of both averaging dialogs.
inline constexpr NumberField kMaxDeviationField{"Max distance deviation", 1, 10};

// A fixed-point text without the zeros its last decimals need not show ("22.500" to "22.5",
// "-0.000" to "0").
std::string WithoutTrailingZeros(std::string text);

// The field's value when the text is one plain number in the field's range.
std::optional<double> FieldNumber(std::string_view text, const NumberField& field);
// "The Lat value must be one number from -90 to 90."
std::string NumberRefusal(const NumberField& field);

// A latitude or longitude typed in the given type, in degrees, when it is one value of that type
// (DDmm.mm with minutes below 60; d,m,s with whole degrees and minutes and the seconds with or
// without decimals, minutes and seconds below 60) inside the field's range.
std::optional<double> AngleDegrees(AngleForm type, std::string_view text, const NumberField& field);
// An angle written in the given type, exact to well below a millimetre.
std::string AngleText(AngleForm type, double degrees);
// A typed angle written again in another type, the same place; nothing when the text is no
// angle of its type (it then stays for the save to refuse).
std::optional<std::string> ConvertAngleText(AngleForm from, AngleForm to, std::string_view text,
                                            const NumberField& field);
// The refusal of an angle of that type.
std::string AngleRefusal(AngleForm type, const NumberField& field);

// The averaging time-out as the receiver takes it and the read-back shows it: the time in hours,
// optionally its two limits, optionally "RTK".
bool IsPosaveArgument(std::string_view text);
inline constexpr const char* kPosaveRefusal =
    "The posave timeout must be one number of hours from 0.0001 to 1000, optionally followed by "
    "its two limits from 0 to 1000 and RTK.";

// The valid position range: a whole number of metres.
std::optional<int> RangeMetres(std::string_view text);
