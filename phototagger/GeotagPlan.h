#pragma once
// Before tagging: the ticked pictures and the ticked marks must be as many, and the intervals
// between their times are compared; then the pairs are fixed once, in order, for the run.

#include <optional>
#include <string>
#include <vector>

#include "phototagger/PictureListing.h"
#include "phototagger/PpkResults.h"

struct IntervalWarning {
  std::string label;              // "first--second"
  long long pictureInterval = 0;  // whole seconds
  float markInterval = 0;         // seconds
};

struct GeotagCheck {
  int result = 0;       // 0 go on, -2 some intervals differ, -1 stop
  std::string message;  // for -1
  int tickedPictures = 0;
  std::vector<IntervalWarning> warnings;
};

// The pictures and marks are the ticked rows, in list order.
GeotagCheck CheckGeotag(const std::vector<PictureItem>& pictures,
                        const std::vector<MarkRow>& marks);

// Seconds since the GPS origin of "YYYY:MM:DD HH:MM:SS" (pictures, whole seconds) and of the
// marks' "YYYY:MM:DD HH:MM:SS.sss"; nullopt when empty, unreadable or refused as a date.
std::optional<long long> PictureTime(const std::string& captureTime);
std::optional<double> MarkTime(const std::string& utcTime);

struct GeotagPair {
  std::string picture;  // file name in the working folder
  MarkRow mark;
};

// The height text to tag and to list: the record's text, or with a non-zero offset "%.3f" of
// height plus offset.
std::string TaggedHeightText(const std::string& altitude, double offset);

// A mark's "UTC TIME" ("2013:10:09 16:04:44.250") as the date, the time of day and the digits of
// its fraction of a second; nullopt when it is no readable time.
struct MarkUtcParts {
  std::string date;      // "2013:10:09"
  std::string time;      // "16:04:44"
  std::string fraction;  // "250"
};
std::optional<MarkUtcParts> SplitMarkUtcTime(const std::string& utcTime);

// The tool's command for one copy: the copy's GPS group is replaced by the mark's fix with its
// UTC date and time. The altitude goes as its magnitude with the altitude reference from its
// sign, as the standard stores it (the value itself is unsigned). With the capture time
// replaced, it is the mark's UTC time with the UTC offset.
std::vector<std::string> BuildTagArguments(const std::string& toolPath, const GeotagPair& pair,
                                           const std::string& heightText,
                                           const std::string& copyPath, bool replaceCaptureTime);

// ppk.txt when there are no pictures: one line per mark row, ticked or not.
std::string MarksOnlyTable(const std::vector<MarkRow>& marks, double heightOffset);
