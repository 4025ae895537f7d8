#pragma once
// Epochfit's processing object: collects the event marks of a RINEX observation file, walks the
// GGA track alongside, fits each mark's position over the epochs around it and writes it in the
// current output form.

#include <deque>
#include <istream>
#include <optional>
#include <ostream>
#include <vector>

#include "epochfit/CPowerRinex.h"
#include "epochfit/MarkRecords.h"
#include "epochfit/RinexRecords.h"
#include "stationdesk/core/gnss/GpsTime.h"

class CGgaTrack;

class CMarkPositioner {
 public:
  struct RunSummary {
    bool headerFound = false;  // false: the RINEX file has no header, so no marks were read
    int marks = 0;
    int positioned = 0;
    // Marks with a track epoch at or before them and one after: the others lie outside the
    // track's time.
    int withinTrack = 0;
    std::optional<double> firstMarkUtc;  // UTC seconds of day of the first and the last mark
    std::optional<double> lastMarkUtc;
  };

  void Reset();
  void SetOutputFormat(int format);

  // True when three of the first 30000 lines contain "GGA"; the read position is restored.
  static bool CheckGgaContent(std::istream& gga);

  // Dialog run: one line per positioned mark in format 0, 1 or 2.
  RunSummary ProcessMarksOnly(std::istream& gga, std::istream& rinex, std::ostream& out);
  // Batch run: the GGA lines copied with a MARKPOSA and a MARKTIMEA record for every mark.
  RunSummary ProcessMergedStream(std::istream& gga, std::istream& rinex, std::ostream& out);

  // (s - leap seconds) modulo 86400, with the leap seconds of the mark's date (today's by default).
  static double GpsSecondsToUtcDaySeconds(double gpsSeconds, int leapSeconds = kLatestLeapSeconds);

 private:
  struct WindowShape {
    size_t epochsBefore;  // epochs at or before the mark
    size_t extraAfter;    // epochs after the first one after the mark, within 3 s of the mark
  };

  RunSummary Process(std::istream& gga, std::istream& rinex, std::ostream& out, bool merged);
  std::vector<EpochRecord> ReadMarks(std::istream& rinex, bool& headerFound, double& anchorTime);
  int LeapSecondsAt(int week, double seconds) const;
  std::vector<EpochRecord> CollectWindow(CGgaTrack& track, const EpochRecord& mark,
                                         const WindowShape& shape, std::ostream* copy);
  MarkResult InterpolateAndWrite(const EpochRecord& mark, const std::vector<EpochRecord>& window,
                                 std::ostream& out);

  CPowerRinex rinex_;
  RinexObsHeader header_;
  RinexObsEpoch epoch_;
  std::vector<EpochRecord> marks_;
  std::deque<EpochRecord> before_;
  int outputFormat_ = 0;
  bool mergedRun_ = false;
};
