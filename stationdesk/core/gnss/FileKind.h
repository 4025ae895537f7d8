#pragma once
// What a file is, by what it holds rather than by its name: archives publish RINEX under
// upper-case names, converters under ".obs"/".nav" or RINEX 3's long names, and a GGA track or a
// receiver recording may be called anything. Every place of the suite that decides what a file
// is, or looks for one beside another, asks here.

#include <istream>
#include <optional>
#include <string>
#include <string_view>

enum class GnssSystem { Gps, Glonass, Galileo, BeiDou, Qzss, Irnss, Sbas, Mixed };

enum class RinexFileType { Observation, Navigation };

struct RinexKind {
  RinexFileType type = RinexFileType::Observation;
  // Observation: the systems observed (Mixed for several). Navigation: the ephemerides' system.
  GnssSystem system = GnssSystem::Gps;
};

// The first line of a RINEX file of any version: "RINEX VERSION / TYPE" as its label (column
// 61), the file type in column 21 and the satellite system in column 41. Version 2 names its
// navigation files by the type letter ('N' GPS, 'G' GLONASS, 'H' SBAS); version 3 by the system.
std::optional<RinexKind> RinexKindOfFirstLine(std::string_view firstLine);

// The file's first line, at most 256 characters, without its line end; empty when it cannot be
// read.
std::string FirstLineOf(const std::string& path);

std::optional<RinexKind> RinexKindOfFile(const std::string& path);
bool IsRinexNavigationFile(const std::string& path);

// Whether navigation data of one system serves observations of the other: the same system, or
// either side mixed.
bool SystemsMeet(GnssSystem observed, GnssSystem navigation);

// A GGA track: three of the first 30000 lines contain "GGA". The read position is restored.
bool HoldsGgaSentences(std::istream& file);
bool IsGgaTrackFile(const std::string& path);

// A recording of the receiver's binary logs: a whole frame (sync bytes, 28-byte header, body,
// matching CRC-32) within its first 64 KiB.
bool HoldsReceiverLogFrames(const std::string& path);

// The kind of the first whole, checked frame within a recording's first 64 KiB: the receiver's
// binary log (CRC-32), RTCM 3 (CRC-24Q) or UBX (its two checksum bytes); none when there is none.
enum class StreamKind { ReceiverLog, Rtcm3, Ubx };
std::optional<StreamKind> FirstStreamFrame(const std::string& path);
