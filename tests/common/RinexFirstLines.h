#pragma once
// First lines of RINEX files, by which the suite knows them whatever their names, and a shell
// command that writes them, for stand-in programs that play Obsmill.

#include <initializer_list>
#include <string>
#include <utility>

namespace fixture {

inline constexpr const char* kObservationLine =
    "     3.03           OBSERVATION DATA    M                   RINEX VERSION / TYPE";
inline constexpr const char* kGpsNavigationLine =
    "     2.10           N: GPS NAV DATA                         RINEX VERSION / TYPE";
inline constexpr const char* kGlonassNavigationLine =
    "     2.10           GLONASS NAV DATA                        RINEX VERSION / TYPE";
inline constexpr const char* kBeiDouNavigationLine =
    "     3.02           N: GNSS NAV DATA    C: BeiDou           RINEX VERSION / TYPE";
inline constexpr const char* kMixedNavigationLine =
    "     3.03           N: GNSS NAV DATA    M: MIXED            RINEX VERSION / TYPE";

// "printf" of each line into the file of that name in the folder of the stand-in's second
// argument, as Obsmill writes its outputs there.
inline std::string WriteIntoSecondArgument(
    std::initializer_list<std::pair<const char*, const char*>> files) {
  std::string command;
  for (const auto& [name, line] : files)
    command += "printf '%s\\n' '" + std::string(line) + "' > \"$2/" + name + "\"\n";
  return command;
}

}  // namespace fixture
