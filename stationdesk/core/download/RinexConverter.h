#pragma once
// RinexConvertThreadProc: converts each finished download to RINEX with Obsmill, one at a time
// on its own thread, with the file's station id in the child's environment only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Environment.h"
#include "platform/ThreadQueue.h"

class ReceiverFileMaps;

inline constexpr unsigned WM_RINEX_CONVERT = 512;

struct ConversionPlan {
  std::string fileName;      // the downloaded file's name
  std::string baseName;      // the file name without ".dat" (or without its extension)
  std::string outputFolder;  // <folder>/RINEX/<base name>
  std::vector<std::string> arguments;
  platform::Environment environment;
};

// Obsmill converts the receiver's recordings: a file named ".dat", or of any name when it holds
// the receiver's binary log frames; a file of any other kind (or one named only ".dat") is kept
// as it was downloaded.
bool IsRinexSource(const std::string& path);

// The name of a conversion's output folder: the file name without a final ".dat" (any case),
// else without its extension.
std::string ConversionBaseName(const std::string& fileName);

// The run of Obsmill for a downloaded file; none for a file that is not a RINEX source.
std::optional<ConversionPlan> PlanConversion(const std::string& path,
                                             const std::string& programFolder,
                                             const ReceiverFileMaps& maps,
                                             const platform::Environment& base);

class RinexConverter {
 public:
  // baseName, whether Obsmill ended with 0 and, when not, why (what Obsmill said, or why it
  // could not run); a failure text for a box when it could not run.
  // fileName: the downloaded file's name.
  using Done = std::function<void(const std::string& fileName, bool ok, const std::string& reason)>;
  using Failure = std::function<void(const std::string& text)>;

  RinexConverter(std::string programFolder, const ReceiverFileMaps& maps, Done done,
                 Failure failure);
  ~RinexConverter();

  // WM_RINEX_CONVERT with the file's full path.
  bool Convert(const std::string& path);

 private:
  bool Handle(platform::Message& message);
  void ConvertOne(const std::string& path);

  std::string programFolder_;
  const ReceiverFileMaps& maps_;
  Done done_;
  Failure failure_;
  std::unique_ptr<platform::ThreadQueue> queue_;
};
