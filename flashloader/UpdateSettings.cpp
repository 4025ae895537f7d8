/*
 * Turns raw user input into values the update can use: a file path into a checked size, port text
 * into a port name, and arguments into start settings. The functions keep no state and report
 * through their results, and the file queries take an error code instead of throwing.
 */
#include "flashloader/UpdateSettings.h"

#include "flashloader/BootLoaderProtocol.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace flashloader {

UpdateFileCheck CheckUpdateFile(const std::string& path) {
  UpdateFileCheck check;
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (path.empty() || error || !std::filesystem::is_regular_file(status)) {
    check.error = "Invalidate Update File";
    return check;
  }
  const uint64_t size = std::filesystem::file_size(path, error);
  if (error || size == 0) {
    check.error = "Invalidate Update File";
    return check;
  }
  if (size > kMaxUpdateFileSize) {
    check.error = "Selected File is too large!";
    return check;
  }
  // Rounds up to whole KB: 1025 bytes give 2. The limit checked above keeps the result at 16384 or
  // less, which fits 16 bits.
  check.sizeKb = static_cast<uint16_t>((size + 1023) / 1024);
  return check;
}

std::optional<std::string> NormalisePortName(const std::string& text) {
  if (!text.empty() && text[0] == '/') return text;
  if (!platform::StartsWithNoCase(text, "COM")) return std::nullopt;
  // Rebuilding the name from the number drops leading zeros, so com07 gives COM7.
  const int number = std::atoi(text.c_str() + 3);
  return "COM" + std::to_string(number);
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  line.hasText = !arguments.empty();
  if (arguments.size() >= 2) {
    line.portText = arguments[0];
    const int baud = std::atoi(arguments[1].c_str());
    // A rate that is not in the scan list is ignored, and the scan index stays 0.
    const auto found = std::find(kScanBauds.begin(), kScanBauds.end(), baud);
    if (found != kScanBauds.end())
      line.firstScanIndex = static_cast<int>(found - kScanBauds.begin());
  } else if (!arguments.empty()) {
    line.portText = arguments[0];
  }
  return line;
}

}  // namespace flashloader
