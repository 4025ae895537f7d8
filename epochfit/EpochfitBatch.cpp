/*
 * Turns a GGA track and a RINEX observation file into an output file of event marks, with paths
 * given directly or through a list file. RunListFile collects the three paths and hands them to
 * RunBatch, which supplies the merging step as a callback to OpenAndRunMarkFiles. That function
 * opens and checks the files in order and commits the output only if the callback succeeds.
 * Results come back as 0 or 1, with an explanation written to notes when the caller gave a stream.
 */
#include "epochfit/EpochfitBatch.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "epochfit/CMarkPositioner.h"
#include "platform/ReplacingFile.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/FileKind.h"
#include "stationdesk/core/gnss/GgaSentence.h"
#include "stationdesk/core/gnss/GpsTime.h"
#include "stationdesk/core/gnss/RinexFileKind.h"

namespace {

constexpr int kMaxCountedLines = 7;
constexpr size_t kMaxExtensionLength = 9;

// The line end counts as one character, as it did in the list file's home text mode, so a
// CR LF list file is judged as a LF one.
bool IsCountedLine(std::string_view line, bool hadLineEnd) {
  // The five characters "a.o" with their quotes count when a line end follows (5 + 1 = 6), but not
  // as an unterminated last line.
  return !line.empty() && line[0] == '"' && line.size() + (hadLineEnd ? 1 : 0) > 5;
}

// Trailing blanks go first, so that the last character left is the closing quote. A line holding
// nothing but one quote gives an empty path.
std::string_view PathOfLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' ||
                           line.back() == '\t')) {
    line.remove_suffix(1);
  }
  if (!line.empty()) {
    line.remove_suffix(1);  // the closing quote
  }
  return line.empty() ? line : line.substr(1);
}

std::string_view ExtensionOf(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) {
    return {};
  }
  const std::string_view extension = path.substr(dot + 1);
  // An extension of more than 9 characters is treated as none.
  return extension.size() > kMaxExtensionLength ? std::string_view{} : extension;
}

}  // namespace

bool IsRinexObservationPath(const std::string& path) {
  return (!path.empty() && (path.back() == 'o' || path.back() == 'O')) ||
         IsRinexObservationFile(path);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // Compares the files themselves, so two spellings of one path match. An output that does not
  // exist yet makes the comparison fail, which counts as different.
  return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}

ListFileAssignments ReadListFile(std::istream& list) {
  ListFileAssignments result;
  std::string line;
  int counted = 0;
  while (counted < kMaxCountedLines && std::getline(list, line)) {
    // getline reaches the end of the stream only on a last line without a line end.
    const bool hadLineEnd = !list.eof();
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!IsCountedLine(line, hadLineEnd)) {
      continue;
    }
    if (line.size() > kMaxListLineLength) {
      result.lineTooLong = true;
      return result;
    }
    ++counted;
    const std::string_view path = PathOfLine(line);
    const std::string_view extension = ExtensionOf(path);
    // Only the first counted line can name the RINEX file. If it is none, it is still tried as
    // output or track. Each match raises assignments, even one that replaces an earlier path,
    // which is how RunListFile notices repeats.
    if (counted == 1 && IsRinexObservationPath(std::string(path))) {
      result.rinexPath = path;
      ++result.assignments;
    } else if (extension == "ppk") {
      result.outputPath = path;
      ++result.assignments;
    } else if (extension == "nmea" || IsGgaTrackFile(std::string(path))) {
      result.ggaPath = path;
      ++result.assignments;
    }
  }
  return result;
}

MarkFilesOutcome OpenAndRunMarkFiles(const std::string& ggaPath, const std::string& rinexPath,
                                     const std::string& outputPath, const MarkFilesWriter& write) {
  std::ifstream gga(ggaPath, std::ios::binary);
  if (!gga.is_open()) {
    return MarkFilesOutcome::GgaNotOpened;
  }
  if (!CMarkPositioner::CheckGgaContent(gga)) {
    return MarkFilesOutcome::GgaContentFailed;
  }
  std::ifstream rinex(rinexPath);
  if (!rinex.is_open()) {
    return MarkFilesOutcome::RinexNotOpened;
  }
  // Writing over an input would destroy it before it is read.
  if (IsSameFile(outputPath, ggaPath) || IsSameFile(outputPath, rinexPath)) {
    return MarkFilesOutcome::OutputRefused;
  }
  // Opened only after both inputs are known to open and to differ from it, so the earlier failures
  // leave the output path untouched.
  platform::ReplacingFile output;
  if (!output.Open(outputPath)) {
    return MarkFilesOutcome::OutputRefused;
  }
  // Returning here skips Commit, so what the callback has written so far is not put in place.
  if (!write(gga, rinex, output.Stream())) {
    return MarkFilesOutcome::OutputDiscarded;
  }
  return output.Commit() ? MarkFilesOutcome::Written : MarkFilesOutcome::OutputNotWritten;
}

std::optional<std::string> OutsideTrackNote(const CMarkPositioner::RunSummary& summary,
                                            const std::string& ggaPath) {
  // The note is for the case where every mark missed the track; one mark within it is enough to
  // stay silent.
  if (summary.marks == 0 || summary.withinTrack > 0 || !summary.firstMarkUtc) return std::nullopt;
  std::ifstream gga(ggaPath, std::ios::binary);
  std::optional<double> first;
  std::optional<double> last;
  std::string line;
  while (std::getline(gga, line)) {
    if (const std::optional<GgaFix> fix = ParseGgaLine(line)) {
      // First and last are taken in file order, not as smallest and largest, so a track across
      // midnight reads as 23:50:00 to 00:10:00.
      if (!first) first = fix->utcDaySeconds;
      last = fix->utcDaySeconds;
    }
  }
  // Relies on lastMarkUtc being set whenever several marks are counted.
  const std::string marks = summary.marks == 1
                                ? "the mark is at " + DayTimeText(*summary.firstMarkUtc)
                                : platform::Format("the %d marks run from %s to %s", summary.marks,
                                                   DayTimeText(*summary.firstMarkUtc).c_str(),
                                                   DayTimeText(*summary.lastMarkUtc).c_str());
  const std::string track =
      first ? platform::Format("the track runs from %s to %s", DayTimeText(*first).c_str(),
                               DayTimeText(*last).c_str())
            : "the track has no usable GGA epoch";
  return platform::Format(
      "No event mark lies within the GGA track's time: %s, %s (UTC). Are the track and the "
      "RINEX file of the same recording and day?",
      track.c_str(), marks.c_str());
}

std::string DayTimeText(double daySeconds) {
  const TimeOfDay t = SplitTimeOfDay(daySeconds);
  // The fraction is cut, not rounded, so 59.9 seconds shows as 59 and never as 60.
  return platform::Format("%02d:%02d:%02d", t.hours, t.minutes, static_cast<int>(t.seconds));
}

int RunBatch(const std::string& ggaPath, const std::string& rinexPath,
             const std::string& outputPath, std::ostream* notes) {
  CMarkPositioner positioner;
  positioner.Reset();
  CMarkPositioner::RunSummary summary;
  const auto writeMerged = [&positioner, &summary](std::istream& gga, std::istream& rinex,
                                                   std::ostream& output) {
    // Kept outside the callback because the note about the track needs it after the files are
    // done. Returning headerFound makes a RINEX file without a header end as OutputDiscarded,
    // hence the message for that case below.
    summary = positioner.ProcessMergedStream(gga, rinex, output);
    return summary.headerFound;
  };
  const MarkFilesOutcome outcome = OpenAndRunMarkFiles(ggaPath, rinexPath, outputPath, writeMerged);
  const auto say = [notes](const std::string& text) {
    if (notes) *notes << "epochfit: " << text << "\n";
  };
  switch (outcome) {
    case MarkFilesOutcome::GgaNotOpened:
      say("cannot open the GGA track " + ggaPath);
      return 1;
    case MarkFilesOutcome::GgaContentFailed:
      say("the GGA track " + ggaPath + " holds no GGA sentences");
      return 1;
    case MarkFilesOutcome::RinexNotOpened:
      say("cannot open the RINEX observation file " + rinexPath);
      return 1;
    case MarkFilesOutcome::OutputRefused:
    case MarkFilesOutcome::OutputNotWritten:
      say("cannot write the output " + outputPath);
      return 1;
    case MarkFilesOutcome::OutputDiscarded:
      say("the RINEX observation file " + rinexPath + " has no RINEX header");
      return 1;
    case MarkFilesOutcome::Written:
      break;
  }
  // Only a hint: the output has been written, so the result is still 0.
  if (auto note = OutsideTrackNote(summary, ggaPath)) say(*note);
  return 0;
}

namespace {

// Which of the three files a list file left out.
std::string MissingFilesText(const ListFileAssignments& files) {
  std::string missing;
  const auto add = [&missing](bool absent, const char* what) {
    // Joins the absent names with commas; with only the RINEX path given, the text is: GGA track,
    // ".ppk" output.
    if (absent) missing += std::string(missing.empty() ? "" : ", ") + what;
  };
  add(files.rinexPath.empty(), "RINEX observation file (as its first quoted line)");
  add(files.ggaPath.empty(), "GGA track");
  add(files.outputPath.empty(), "\".ppk\" output");
  return missing;
}

}  // namespace

int RunListFile(const std::string& listPath, std::ostream* notes) {
  std::ifstream list(listPath);
  if (!list.is_open()) {
    if (notes) *notes << "epochfit: cannot read the list file " << listPath << "\n";
    return 1;
  }
  const ListFileAssignments files = ReadListFile(list);
  if (files.lineTooLong) {
    if (notes) *notes << "epochfit: a quoted line of " << listPath << " is too long for a path\n";
    return 1;
  }
  // Each role must be assigned once. A RINEX line, a track line and two ".ppk" lines make 4 with
  // nothing missing, which gives the "more than once" message.
  if (files.assignments != 3) {
    if (notes) {
      const std::string missing = MissingFilesText(files);
      *notes << "epochfit: " << listPath
             << (missing.empty() ? std::string(" names one of its files more than once")
                                 : " names no " + missing)
             << "\n";
    }
    return 1;
  }
  return RunBatch(files.ggaPath, files.rinexPath, files.outputPath, notes);
}
