/*
 * Works through the fixed pairs in order: copy the picture, tag the copy, add its line to ppk.txt,
 * then read the copy back for the result list. TagCopy chooses between the shared tool process,
 * which lives as long as the run, and a process for that picture alone. A failed copy or tagging
 * ends the whole run, whereas a mark without a position only leaves its picture untagged. The
 * abort flag is looked at between pictures, and everything the user sees goes through the report.
 */
#include "phototagger/GeotagRun.h"

#include <filesystem>
#include <fstream>

#include "phototagger/CExifReader.h"
#include "phototagger/ExiftoolStayOpen.h"
#include "phototagger/ProcessChain.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextFormat.h"

namespace fs = std::filesystem;

namespace {

struct TypeCounts {
  int fixed = 0;
  int floating = 0;
  int single = 0;
  int other = 0;

  // Case does not matter, and a type that is none of the three names, an empty one included,
  // counts as other.
  void Count(const std::string& type) {
    if (platform::EqualsNoCase(type, "FIX"))
      ++fixed;
    else if (platform::EqualsNoCase(type, "FLOAT"))
      ++floating;
    else if (platform::EqualsNoCase(type, "SINGLE"))
      ++single;
    else
      ++other;
  }
};

// A copy left by an earlier run is overwritten. The error_code form returns file system failures
// as a value, whose text goes into problem for the run's message.
bool CopyPicture(const std::string& from, const std::string& to, std::string& problem) {
  std::error_code error;
  if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) && !error) return true;
  problem = error.message();
  return false;
}

// The tool's verdict on one copy, from the run's own tool process when it can carry the
// arguments, else from a process of its own; with the tool's reason when it failed.
enum class TagResult { Tagged, Failed, NotStarted };

struct TagVerdict {
  TagResult result = TagResult::Failed;
  std::string reason;
};

TagVerdict TagWithOwnProcess(const std::vector<std::string>& arguments) {
  platform::Process tool;
  platform::Process::Request request;
  request.arguments = arguments;
  request.output = platform::Process::Output::PipeWithErrors;
  if (!tool.Start(request)) return {TagResult::NotStarted, {}};
  // The output is drained before Wait; a tool blocked on a full pipe would otherwise never end.
  const std::string output = tool.ReadAllOutput();
  if (tool.Wait() == 0) return {TagResult::Tagged, {}};
  return {TagResult::Failed, ToolFailureReason(output)};
}

TagVerdict TagCopy(const GeotagJob& job, ExiftoolStayOpen& tool, bool& toolStarted,
                   const GeotagPair& pair, const std::string& height, const std::string& copy) {
  const std::vector<std::string> arguments =
      BuildTagArguments(job.toolPath, pair, height, copy, job.replaceCaptureTime);
  // The first argument is the tool's path, which the running process already has; only a process
  // of its own needs the full list.
  const std::vector<std::string> own(arguments.begin() + 1, arguments.end());
  if (job.toolPerPicture || !ExiftoolStayOpen::Carries(own)) return TagWithOwnProcess(arguments);
  // The shared process starts with the first copy that needs it. toolStarted belongs to the
  // caller, so later copies reuse the process, and a run that never needs it starts none.
  if (!toolStarted && !(toolStarted = tool.Start())) return {TagResult::NotStarted, {}};
  const auto reply = tool.Run(own);
  if (!reply) return {TagResult::Failed, "the picture tool ended"};
  if (!reply->ok) return {TagResult::Failed, reply->reason};
  return {TagResult::Tagged, {}};
}

// "Failed to tag file a.jpg: Corrupted JPEG image"; the tool's reason when it gave one.
std::string TagFailureText(const std::string& picture, const std::string& reason) {
  return "Failed to tag file " + picture + (reason.empty() ? "" : ": " + reason);
}

}  // namespace

std::string PpkTableFailureText(const std::string& workingFolder) {
  // A problem with the working folder itself is the more useful answer, so the table's own message
  // is used only when none is found there.
  return WorkingFolderWriteProblem(workingFolder, workingFolder)
      .value_or("Failed to Create ppk.txt File.Please check the working directory.");
}

std::string GeotagFinishedText(const std::string& geotagFolder) {
  return "Finished! You can check the GeoTagged pictures and ppk.txt in " + geotagFolder;
}

bool ReadBackTags(const std::string& path, GeotagResultRow& row) {
  ExifInfo info;
  CExifReader reader(&info);
  // A failed decode returns before the row is touched, so the caller's row keeps its name and type
  // and gains no half-read values.
  if (!reader.DecodeExifFile(path)) return false;
  const ExifGpsBlock& gps = reader.Gps();
  const auto angle = [](bool unreadable, char ref, double degrees, const char* tag) {
    // A missing reference letter prints as a blank so the digits keep their column. An angle that
    // cannot be read shows as "GPSLatitude unreadable" rather than as a number.
    return unreadable ? std::string(tag) + kUnreadableTagSuffix
                      : platform::Format("%c%.8lf", ref ? ref : ' ', degrees);
  };
  row.latitude = angle(gps.latitudeUnreadable, gps.latitudeRef, gps.latitude, "GPSLatitude");
  row.longitude = angle(gps.longitudeUnreadable, gps.longitudeRef, gps.longitude, "GPSLongitude");
  row.altitude =
      platform::Format("%s%f", gps.altitudeRef == 1 ? "-" : "", static_cast<double>(gps.altitude));
  row.captureTime = info.dateTime;
  return true;
}

GeotagEnd RunGeotag(const GeotagJob& job, IGeotagReport& report, std::atomic<int>& abort) {
  const std::string working = fs::absolute(job.workingFolder).string();
  const std::string geotag = platform::JoinPath(working, "geotag");
  // Opening a stream creates no folder, so geotag has to exist by now. Truncating drops an earlier
  // run's rows, and binary mode keeps "\r\n" from being translated again.
  std::ofstream table(platform::JoinPath(geotag, "ppk.txt"), std::ios::binary | std::ios::trunc);
  if (!table.is_open()) {
    report.Message(PpkTableFailureText(job.workingFolder));
    return GeotagEnd::Failed;
  }
  ExiftoolStayOpen tool(job.toolPath);
  bool toolStarted = false;
  int tagged = 0;
  int done = 0;
  TypeCounts counts;
  // This is only the divisor for the percentage; at least 1 avoids a division by zero when no
  // ticked count was set.
  const int ticked = job.tickedPictures > 0 ? job.tickedPictures : 1;
  const auto progress = [&] {
    // The percentage follows done, which includes pictures skipped for want of a position, while
    // the text shows tagged. With 4 ticked and 2 done, one of them skipped, it reports 50 and
    // "(1/4)".
    report.Progress(done * 100 / ticked,
                    platform::Format("(%d/%d) Fixed: %d, Float: %d, Single: %d, Other: %d", tagged,
                                     job.tickedPictures, counts.fixed, counts.floating,
                                     counts.single, counts.other));
  };
  for (const GeotagPair& pair : job.pairs) {
    // Reading and clearing are one atomic step, so a request ends one run and does not linger for
    // the next. A picture already being worked on is finished first.
    if (abort.exchange(0) != 0) return GeotagEnd::Interrupted;
    const int row = done;
    GeotagResultRow result;
    result.fileName = pair.picture;
    result.type = pair.mark.posType;
    if (!pair.mark.hasPosition) {
      // Its picture stays untagged and keeps the later pictures on their own marks.
      report.InsertResult(row, result);
      ++done;
      progress();
      continue;
    }
    const std::string height = TaggedHeightText(pair.mark.altitude, job.heightOffset);
    const std::string copy = platform::JoinPath(geotag, pair.picture);
    if (std::string error; !CopyPicture(platform::JoinPath(working, pair.picture), copy, error)) {
      report.Message(
          TagFailureText(pair.picture, "it could not be copied into geotag (" + error + ")"));
      return GeotagEnd::Failed;
    }
    const TagVerdict verdict = TagCopy(job, tool, toolStarted, pair, height, copy);
    if (verdict.result != TagResult::Tagged) {
      report.Message(verdict.result == TagResult::NotStarted
                         ? "Failed to start exiftool"
                         : TagFailureText(pair.picture, verdict.reason));
      // A copy without its tags would pass for a tagged one.
      std::error_code ignored;
      fs::remove(copy, ignored);
      fs::remove(copy + "_original", ignored);
      return GeotagEnd::Failed;
    }
    table << platform::Format("%s\t%s\t%s\t%s\t%s\r\n", pair.picture.c_str(),
                              pair.mark.latitude.c_str(), pair.mark.longitude.c_str(),
                              height.c_str(), pair.mark.posType.c_str());
    // Flushing after each row hands it to the system at once, so a run that stops early still
    // leaves the rows of the pictures it tagged.
    table.flush();
    ++tagged;
    ++done;
    counts.Count(pair.mark.posType);
    // The row appears first with name and type alone, then is updated from the copy. A failed
    // read-back leaves it that way and does not fail the run.
    report.InsertResult(row, result);
    if (ReadBackTags(copy, result)) report.UpdateResult(row, result);
    progress();
    std::error_code ignored;
    // ExifTool keeps the untouched file under this name when it rewrites one; here that is only a
    // second copy of the picture.
    fs::remove(copy + "_original", ignored);
  }
  report.Message(GeotagFinishedText(geotag));
  return GeotagEnd::Finished;
}
