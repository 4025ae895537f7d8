#pragma once
// The checks and conversions of what the user (or the command line) gives page 1.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace flashloader {

// The largest update file that the transfer accepts; page 1 refuses a larger one before the
// receiver is reset into its boot loader.
inline constexpr uint64_t kMaxUpdateFileSize = 0x1000000;

struct UpdateFileCheck {
  std::string error;  // the message to show; empty when the file is fit
  uint16_t sizeKb = 0;
};

// The file must exist, hold at least one byte and at most kMaxUpdateFileSize bytes.
UpdateFileCheck CheckUpdateFile(const std::string& path);

// "COM" in any case followed by a number gives "COM<n>"; a device path (beginning with '/')
// is taken as it is. Anything else: nothing.
std::optional<std::string> NormalisePortName(const std::string& text);

struct CommandLine {
  bool hasText = false;  // anything after the program name
  std::string portText;
  int firstScanIndex = 0;
};

// `arguments` without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace flashloader
