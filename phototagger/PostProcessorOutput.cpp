#include "phototagger/PostProcessorOutput.h"

#include "platform/TextFormat.h"

std::optional<std::string> PostProcessorOutput::Feed(char byte) {
  if (byte != '\r' && byte != '\n') {
    if (line_.size() < kMaxLine) line_.push_back(byte);
    return std::nullopt;
  }
  std::string line;
  line.swap(line_);
  // After the marker the output is only drained, so the child never blocks on a full pipe.
  if (finished_) return std::nullopt;
  if (platform::EqualsNoCase(line, "Program finished")) {
    finished_ = true;
    return std::nullopt;
  }
  if (byte == '\n' || line.empty()) return std::nullopt;
  lastLine_ = line;
  return line;
}
