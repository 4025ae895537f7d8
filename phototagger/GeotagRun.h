#pragma once
// One geotagging run: each pair's picture is copied into "geotag" of the working folder, the
// picture tool writes the mark's position into the copy, the copy is read back for the result
// list, and ppk.txt lists every tagged picture. The pairs are fixed before the run starts.

#include <atomic>
#include <string>
#include <vector>

#include "phototagger/GeotagPlan.h"

struct GeotagResultRow {
  std::string fileName;
  std::string latitude;  // "N22.50833333"
  std::string longitude;
  std::string altitude;  // "-12.345000" below sea level
  std::string captureTime;
  std::string type;
};

// Where the run reports to; called on the run's thread.
class IGeotagReport {
 public:
  virtual ~IGeotagReport() = default;
  virtual void InsertResult(int index, const GeotagResultRow& row) = 0;
  virtual void UpdateResult(int index, const GeotagResultRow& row) = 0;
  virtual void Progress(int percent, const std::string& counts) = 0;
  virtual void Message(const std::string& text) = 0;
};

struct GeotagJob {
  std::string workingFolder;
  std::string toolPath;
  std::vector<GeotagPair> pairs;
  double heightOffset = 0;
  bool replaceCaptureTime = false;
  int tickedPictures = 0;
  // The tool started anew for every picture rather than kept running (for comparisons).
  bool toolPerPicture = false;
};

enum class GeotagEnd { Finished, Interrupted, Failed };

// Why ppk.txt could not be created: RUN's message when the working folder takes no file at all,
// else the table's own.
std::string PpkTableFailureText(const std::string& workingFolder);

// The run's last message, naming the folder of the copies.
std::string GeotagFinishedText(const std::string& geotagFolder);

// The abort flag is cleared when the run sees it.
GeotagEnd RunGeotag(const GeotagJob& job, IGeotagReport& report, std::atomic<int>& abort);

// The result row's GPS values and capture time, read back from a tagged copy.
// An angle tag that holds no angle is shown as its tag's name and this.
inline constexpr const char* kUnreadableTagSuffix = " unreadable";
bool ReadBackTags(const std::string& path, GeotagResultRow& row);
