#pragma once
// What the RTK engine gets of a list file the chain writes: the contents given (options, base
// position) with the four files every list names, written and read back by the engine's reader.

#include "phototagger/ListFile.h"
#include "phototagger/RtkAdapter.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>
#include <string>

namespace fuzz {

inline AdapterList ReadByTheEngine(ListFileContents contents) {
  contents.roverObservation = "/work/rover.obs";
  contents.baseObservation = "/work/base.obs";
  contents.trackPath = "/work/track.nmea";
  contents.resultPath = "/work/result.ppk";
  const std::optional<std::string> text = FormatListFile(contents);
  Check(text.has_value(), "a list file is written with what was read");
  std::istringstream in(*text);
  std::optional<AdapterList> read = ReadAdapterList(in);
  Check(read.has_value(), "the engine reads the list file");
  return *read;
}

}  // namespace fuzz
