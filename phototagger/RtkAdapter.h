#pragma once
// The RTK post-processor the chain starts with its list file: it reads config.ini, runs the
// installed RTK engine (rnx2rtkp) with the list's files and the "[set]" options, and leaves the
// rover's GGA track where the list's ".nmea" line says, with the "$GPGGA" talker the chain
// draws. Its console lines end in CR LF, the last one "Program finished".

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "phototagger/ListFile.h"

struct AdapterList {
  std::string rover;
  std::string base;
  std::optional<BasePosition> basePosition;
  std::vector<std::string> navigation;
  std::string trackPath;
  std::string resultPath;
  std::map<std::string, std::string> settings;  // the "[set]" keys
};

// nullopt when the list names no rover, base or track, or follows the base with a text that is
// no position (three plain numbers, the angles on the globe).
std::optional<AdapterList> ReadAdapterList(std::istream& list);

// The engine's options file for the "[set]" values and the base position; nullopt (with the
// reason) for a value the engine cannot take.
std::optional<std::string> BuildEngineOptions(const AdapterList& list, std::string& problem);

std::vector<std::string> BuildEngineArguments(const std::string& engine,
                                              const std::string& optionsPath,
                                              const std::string& outputPath,
                                              const AdapterList& list);

// The engine's NMEA output as the track: its GGA sentences whose fix the suite's GGA reader
// reads, and its RMC sentences with a time of day and a calendar date (the track plotter dates
// the track by them; the pairing reads the GGA sentences only); talker "GP", checksum
// recomputed, CR LF line ends. A sentence holding a byte that is no printable text (a NUL would
// cut the written line but not its checksum) is dropped. kept counts the GGA sentences.
std::string PlotTrackFromEngineOutput(const std::string& nmea, int& kept);

// The whole program; progress and errors go to out.
int RunRtkAdapter(const std::string& listPath, std::ostream& out);
