#pragma once
// The folder the map pages are shown from: the data folder's "map", which the user can write, so
// the marker images "st0.png" to "st9.png" go beside the pages that show them. Stationdesk fills
// it at start-up from the "map" folder shipped beside the program.

#include <string>

std::string MapFolder();

struct MapFolderFill {
  bool ok = true;
  std::string error;  // the first failure: what and why
  int copied = 0;
};

// Copies every file of shipped (sub-folders included) into target when it is missing there or
// differs; tiles.js, the user's tile service, only when missing. Deletes nothing. Each file is
// written beside its name and renamed when whole.
MapFolderFill FillMapFolder(const std::string& shipped, const std::string& target);
