#pragma once
// What a RINEX observation file is, by what its first line says rather than by its name: a
// reference network's file comes under RINEX 3's long name ("..._MO.rnx"), a copy under any name
// at all. The navigation files, GGA tracks and recordings: FileKind.h.

#include <string>
#include <string_view>

// The first line of a RINEX observation file of any version: "RINEX VERSION / TYPE" as its
// label (column 61) and 'O' as the file type (column 21).
bool SaysRinexObservation(std::string_view firstLine);

// True when the file can be read and its first line says RINEX observation data.
bool IsRinexObservationFile(const std::string& path);
