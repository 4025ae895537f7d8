#include "epochfit/CMarkPositioner.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "epochfit/CGgaTrack.h"
#include "epochfit/MarkFit.h"
#include "epochfit/MarkOutputForms.h"
#include "stationdesk/core/gnss/FileKind.h"
#include "stationdesk/core/gnss/GgaSentence.h"
#include "stationdesk/core/gnss/GpsTime.h"

namespace {

// A mark without a usable date keeps the offset of today's dates.
constexpr int kUndatedLeapSeconds = kLatestLeapSeconds;
constexpr size_t kSearchBudgetLines = 500;
constexpr double kAfterSearchSeconds = 3.0;

// The dialog run keeps two epochs before the mark and two more after it, the batch run three
// before and one more after.
constexpr size_t kDialogBefore = 2;
constexpr size_t kDialogExtraAfter = 2;
constexpr size_t kBatchBefore = 3;
constexpr size_t kBatchExtraAfter = 1;

// A mark whose date was refused (week 0) keeps its place but gets no position.
bool IsDated(const EpochRecord& mark) {
  return mark.gpsWeek > 0;
}

void WriteText(std::ostream* out, const std::string& text) {
  if (out != nullptr) {
    out->write(text.data(), static_cast<std::streamsize>(text.size()));
  }
}

}  // namespace

void CMarkPositioner::Reset() {
  header_ = RinexObsHeader{};
  CPowerRinex::ClearEpoch(epoch_);
  marks_.clear();
  before_.clear();
  outputFormat_ = 0;
}

void CMarkPositioner::SetOutputFormat(int format) {
  outputFormat_ = format;
}

bool CMarkPositioner::CheckGgaContent(std::istream& gga) {
  return HoldsGgaSentences(gga);
}

CMarkPositioner::RunSummary CMarkPositioner::ProcessMarksOnly(std::istream& gga,
                                                              std::istream& rinex,
                                                              std::ostream& out) {
  return Process(gga, rinex, out, false);
}

CMarkPositioner::RunSummary CMarkPositioner::ProcessMergedStream(std::istream& gga,
                                                                 std::istream& rinex,
                                                                 std::ostream& out) {
  outputFormat_ = kFormatRecords;
  return Process(gga, rinex, out, true);
}

double CMarkPositioner::GpsSecondsToUtcDaySeconds(double gpsSeconds, int leapSeconds) {
  return SecondsOfDay(gpsSeconds - leapSeconds);
}

// The receiver's own value where the file carries it, else the published table's for the date.
int CMarkPositioner::LeapSecondsAt(int week, double seconds) const {
  return header_.leapSeconds ? *header_.leapSeconds : LeapSecondsAtGps(week, seconds);
}

// Every mark, in file order. Times go on one line counted from the midnight (UTC) before the
// file's first dated epoch, which also anchors the GGA track: a recording and its track start
// together, so day changes along either are never mistaken for a 12 h wrap.
std::vector<EpochRecord> CMarkPositioner::ReadMarks(std::istream& rinex, bool& headerFound,
                                                    double& anchorTime) {
  std::vector<EpochRecord> marks;
  header_ = RinexObsHeader{};
  headerFound = rinex_.ReadHeader(rinex, header_) == 1;
  std::optional<int64_t> originUtc;  // UTC seconds (since the GPS origin) of that midnight
  int markNumber = 0;
  while (true) {
    const int result = rinex_.ReadEpoch(rinex, header_, epoch_, markNumber);
    if (result == CPowerRinex::kEndOfFile) {
      break;
    }
    const bool dated = epoch_.gpsWeek > 0;
    const int leapSeconds =
        dated ? LeapSecondsAt(epoch_.gpsWeek, epoch_.gpsSeconds) : kUndatedLeapSeconds;
    // Whole seconds apart from the fraction, which keeps its full precision.
    const int64_t utcWeekStart =
        GpsWeekTime{epoch_.gpsWeek, 0.0}.WeekStartSinceOrigin() - leapSeconds;
    if (dated && !originUtc) {
      const double utc = static_cast<double>(utcWeekStart) + epoch_.gpsSeconds;
      originUtc = static_cast<int64_t>(std::floor(utc / kSecondsPerDay)) * kSecondsPerDay;
      anchorTime = static_cast<double>(utcWeekStart - *originUtc) + epoch_.gpsSeconds;
    }
    if (result != CPowerRinex::kEventMark) {
      continue;
    }
    EpochRecord mark;
    mark.markNumber = markNumber;
    mark.gpsWeek = epoch_.gpsWeek;
    mark.gpsSeconds = epoch_.gpsSeconds;
    mark.leapSeconds = leapSeconds;
    mark.utcDaySeconds = GpsSecondsToUtcDaySeconds(epoch_.gpsSeconds, leapSeconds);
    if (dated) {
      mark.trackTime = static_cast<double>(utcWeekStart - *originUtc) + epoch_.gpsSeconds;
    }
    marks.push_back(mark);
  }
  return marks;
}

// Consumes the lines at or before the mark (copying the usable ones in the batch run), then
// looks ahead, without consuming, for the first epoch after the mark and the few that follow it
// within 3 s. Lines looked at ahead are read again for the next mark.
std::vector<EpochRecord> CMarkPositioner::CollectWindow(CGgaTrack& track, const EpochRecord& mark,
                                                        const WindowShape& shape,
                                                        std::ostream* copy) {
  while (const CGgaTrack::Line* line = track.Peek(0)) {
    if (line->epoch && EpochAfterMark(line->epoch->trackTime, mark.trackTime)) {
      break;
    }
    if (line->epoch) {
      WriteText(copy, line->text);
      before_.push_back(*line->epoch);
      if (before_.size() > shape.epochsBefore) {
        before_.pop_front();
      }
    }
    track.Pop();
  }
  std::vector<EpochRecord> window(before_.begin(), before_.end());
  const CGgaTrack::Line* first = track.Peek(0);
  if (first == nullptr) {
    return window;
  }
  window.push_back(*first->epoch);
  size_t extra = 0;
  for (size_t i = 1; i <= kSearchBudgetLines && extra < shape.extraAfter; ++i) {
    const CGgaTrack::Line* line = track.Peek(i);
    if (line == nullptr) {
      break;
    }
    if (!line->epoch) {
      continue;
    }
    if (std::fabs(mark.trackTime - line->epoch->trackTime) > kAfterSearchSeconds) {
      break;
    }
    window.push_back(*line->epoch);
    ++extra;
  }
  return window;
}

MarkResult CMarkPositioner::InterpolateAndWrite(const EpochRecord& mark,
                                                const std::vector<EpochRecord>& window,
                                                std::ostream& out) {
  MarkResult result;
  result.markNumber = mark.markNumber;
  result.utcDaySeconds = mark.utcDaySeconds;
  result.gpsWeek = mark.gpsWeek;
  result.gpsSeconds = mark.gpsSeconds;
  result.leapSeconds = mark.leapSeconds;
  result.dated = IsDated(mark);
  if (result.dated) {
    const FitOutcome fit = FitMark(window, mark.trackTime);
    result.computed = fit.computed;
    result.latitude = fit.latitude;
    result.longitude = fit.longitude;
    result.height = fit.height;
    result.solutionClass = fit.solutionClass;
    result.satellites = fit.satellites;
    result.age = fit.age;
    result.undulation = fit.undulation;
  }
  if (!mergedRun_) {
    // The dialog run reads neither satellites nor age from the track.
    result.satellites = 0;
    result.age = 0.0;
  }
  if (outputFormat_ == kFormatRecords) {
    WriteMarkRecords(out, result);
  } else {
    WriteResultLine(out, outputFormat_, result);
  }
  return result;
}

CMarkPositioner::RunSummary CMarkPositioner::Process(std::istream& gga, std::istream& rinex,
                                                     std::ostream& out, bool merged) {
  RunSummary summary;
  mergedRun_ = merged;
  double anchorTime = 0.0;
  marks_ = ReadMarks(rinex, summary.headerFound, anchorTime);
  summary.marks = static_cast<int>(marks_.size());
  before_.clear();
  CGgaTrack track(gga, anchorTime);
  const WindowShape shape = merged ? WindowShape{kBatchBefore, kBatchExtraAfter}
                                   : WindowShape{kDialogBefore, kDialogExtraAfter};
  for (const EpochRecord& mark : marks_) {
    std::vector<EpochRecord> window;
    if (IsDated(mark)) {
      window = CollectWindow(track, mark, shape, merged ? &out : nullptr);
      if (!before_.empty() && window.size() > before_.size()) ++summary.withinTrack;
    }
    if (!summary.firstMarkUtc) summary.firstMarkUtc = mark.utcDaySeconds;
    summary.lastMarkUtc = mark.utcDaySeconds;
    if (InterpolateAndWrite(mark, window, out).computed) {
      ++summary.positioned;
    }
  }
  if (merged) {
    // The rest of the track goes out as it is, unparsed.
    while (const CGgaTrack::Line* line = track.Peek(0)) {
      if (IsGgaText(line->text)) {
        WriteText(&out, line->text);
      }
      track.Pop();
    }
  }
  return summary;
}
