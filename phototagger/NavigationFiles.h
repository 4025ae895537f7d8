#pragma once
// The files that belong with a RINEX observation file, found by what they hold: the navigation
// files beside a rover, and the observation and navigation files Obsmill wrote into a folder.
// Names are only the first guess; a file counts when its first line says what it is.

#include <string>

// One GPS (or mixed) "n", one GLONASS "g" and one BeiDou "c" navigation file; empty when absent.
struct NavigationFiles {
  std::string n;
  std::string g;
  std::string c;
  bool Empty() const { return n.empty() && g.empty() && c.empty(); }
};

// Beside the observation file: first the names the suite has always tried (its name with the
// last letter made n, g or c, in either case; RINEX 3's long names of the same station and
// start), then every file of its folder. Each slot takes a file that holds RINEX navigation data
// of the observations' systems; among the folder's files, those with the observation file's name
// before the extension come first, then the others by name. Of a mixed and a GPS file found the
// same way the mixed one serves the "n" slot, since it holds the others' data too.
NavigationFiles FindNavigationBeside(const std::string& observation);

// Obsmill's output folder: the observation file (of the files that hold RINEX observation data,
// one whose name ends in 'o' before any other; the last by name, or the first when
// firstObservation), and the navigation files beside it. Empty when there is no observation file.
struct ConvertedFiles {
  std::string observation;
  NavigationFiles navigation;
};
ConvertedFiles FindConvertedFiles(const std::string& folder, bool firstObservation);
