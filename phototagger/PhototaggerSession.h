#pragma once
// What the main dialog shows and RUN, Geotag and ViewPlot use, apart from any window: the
// working folder, the base and rover recordings with the rover's navigation files, the typed
// base position, and the files of the working folder. The dialog only lays out, binds and shows.

#include <optional>
#include <string>
#include <vector>

#include "phototagger/BasePositionText.h"
#include "phototagger/PpkResults.h"
#include "phototagger/ProcessChain.h"

class PhototaggerSession {
 public:
  explicit PhototaggerSession(std::string programFolder);

  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& WorkingFolder() const { return workingFolder_; }
  const std::string& BaseFile() const { return baseFile_; }
  const std::string& RoverFile() const { return roverFile_; }
  bool BaseIsRinex() const { return baseIsRinex_; }
  bool RoverIsRinex() const { return roverIsRinex_; }
  const std::string& NavigationN() const { return navigationN_; }
  const std::string& NavigationG() const { return navigationG_; }

  void SetWorkingFolder(const std::string& folder) { workingFolder_ = folder; }

  // A chosen recording; nullopt when taken, else the message to show, and then the previous
  // choice stays whole (a RINEX rover needs a navigation file beside it).
  std::optional<std::string> ChooseBase(const std::string& path);
  std::optional<std::string> ChooseRover(const std::string& path);

  // RUN takes what the edits show: a text that differs from the chosen file is checked and
  // taken as a pick is. nullopt when both are taken.
  std::optional<std::string> TakeShownRecordings(const std::string& base, const std::string& rover);

  // RUN's checks in their order and the chain's inputs; nullopt with the message in problem.
  std::optional<ChainInputs> PrepareRun(const TypedBasePosition& typed, std::string& problem) const;

  std::string ProcessingFolder() const;  // "workingtemp"
  std::string ResultsPath() const;       // result.ppk
  std::string TrackPath() const;         // result.nmea
  std::string GeotagFolder() const;

  // ppk.txt when there are no pictures; false when it cannot be written.
  bool WriteMarksOnlyTable(const std::vector<MarkRow>& marks, double heightOffset) const;

  // The track plotter beside the program, else on the PATH; empty when there is none.
  std::string FindPlotter() const;
  // ViewPlot's checks of the working folder and its two result files: nullopt when the plots
  // can be drawn, else the message. The plotter is no condition: the trajectory map needs none.
  std::optional<std::string> ViewPlotProblem() const;

 private:
  std::string programFolder_;
  std::string workingFolder_;
  std::string baseFile_;
  std::string roverFile_;
  bool baseIsRinex_ = false;
  bool roverIsRinex_ = false;
  std::string navigationN_;
  std::string navigationG_;
  std::string navigationC_;
};

// A recording is RINEX when its first line says RINEX observation data, whatever its name
// (archives publish "ROVER.13O", converters write "rover.obs" and RINEX 3's long names); a file
// named like RINEX that holds anything else is a recording for Obsmill.
bool IsRinexBase(const std::string& path);
bool IsRinexRover(const std::string& path);

// "N22.5", "S22.5", "W113.25" as signed degrees (negative for the given letter); nullopt for a
// text that is no finite number after its letter.
std::optional<double> HemisphereDegrees(const std::string& text, char negative);

// True for a regular file we may read.
bool IsReadableFile(const std::string& path);
