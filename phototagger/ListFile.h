#pragma once
// The list file config.ini that the chain hands to the RTK post-processor and to Epochfit:
// quoted paths, one a line, then the "[set]" section with the RTK options; lines end in CR LF.

#include <optional>
#include <string>

#include "phototagger/RtkOptions.h"

struct BasePosition {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  double height = 0;     // metres, ellipsoidal
};

struct ListFileContents {
  std::string roverObservation;
  std::string baseObservation;
  std::optional<BasePosition> basePosition;  // written after the base path
  std::string navigationN;                   // empty: no line
  std::string navigationG;
  std::string navigationC;
  std::string trackPath;   // result.nmea
  std::string resultPath;  // result.ppk
  RtkOptionTexts options;
};

// The longest path the list file takes: its readers read a line of at most a few kilobytes,
// and the chain's own names add their folders to it.
inline constexpr std::size_t kMaxListedPathLength = 1023;

// Why the path cannot stand in a quoted line of the list file (a double quote or a line break
// would end the line or the quote early, and a path too long would be cut), or nullopt.
std::optional<std::string> ListFilePathProblem(const std::string& path);

// nullopt when one of the paths cannot stand in the file.
std::optional<std::string> FormatListFile(const ListFileContents& contents);
