#pragma once
// The batch mode: a list file names the RINEX observation file, the GGA track and the output;
// the run writes the merged result (GGA lines with the mark records) and gives an exit code.

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "epochfit/CMarkPositioner.h"

struct ListFileAssignments {
  std::string rinexPath;
  std::string ggaPath;
  std::string outputPath;
  int assignments = 0;
  bool lineTooLong = false;  // a quoted line too long to be a path: the list is refused
};

// Paths longer than this are refused rather than cut.
inline constexpr size_t kMaxListLineLength = 4096;

// The first quoted line is the RINEX observation file when its path ends in 'o' or 'O' or the
// file's first line says RINEX observation data (RINEX 3's long names end in "_MO.rnx"). The
// output is the line ending in ".ppk"; the GGA track the one ending in ".nmea" or any other that
// holds GGA sentences ("track.gga").
ListFileAssignments ReadListFile(std::istream& list);

bool IsRinexObservationPath(const std::string& path);

// How opening the three files and running over them ended; each caller words it its own way.
enum class MarkFilesOutcome {
  Written,
  GgaNotOpened,
  GgaContentFailed,
  RinexNotOpened,
  OutputRefused,    // one of the inputs, or it cannot be created
  OutputDiscarded,  // the writer turned its result down
  OutputNotWritten,
};

// Fills the output from the two opened inputs; false discards what it wrote.
using MarkFilesWriter =
    std::function<bool(std::istream& gga, std::istream& rinex, std::ostream& output)>;

// The run both the dialog and the batch mode make: checks the GGA content, opens the inputs and
// the output (never over an input), lets the writer fill it and keeps it only when whole.
MarkFilesOutcome OpenAndRunMarkFiles(const std::string& ggaPath, const std::string& rinexPath,
                                     const std::string& outputPath, const MarkFilesWriter& write);

// 0 on success; 1 for a missing or unreadable GGA file or one without GGA content, a missing
// RINEX file or one without a header, an output that is one of the inputs or cannot be written.
// notes, when given, is told why it failed, and when no mark lies within the track's time.
int RunBatch(const std::string& ggaPath, const std::string& rinexPath,
             const std::string& outputPath, std::ostream* notes = nullptr);

// The whole batch mode from the list file's path: 1 when it cannot be read or does not name
// exactly the three files (notes says which it lacks).
int RunListFile(const std::string& listPath, std::ostream* notes = nullptr);

// When the file has marks and none of them lies within the track's time (a track of another
// recording or day): the text that says so, with both spans.
std::optional<std::string> OutsideTrackNote(const CMarkPositioner::RunSummary& summary,
                                            const std::string& ggaPath);
// UTC seconds of day as hh:mm:ss.
std::string DayTimeText(double daySeconds);

// True when the two paths name one existing file.
bool IsSameFile(const std::string& a, const std::string& b);
