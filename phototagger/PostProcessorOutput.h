#pragma once
// The RTK post-processor's console output, byte by byte: every CR-ended line is a progress text
// and the last one is the error text on failure; "Program finished" marks the end of its work.
// LF-ended lines are never shown.

#include <optional>
#include <string>

class PostProcessorOutput {
 public:
  // The line to show when this byte ended one.
  std::optional<std::string> Feed(char byte);

  bool Finished() const { return finished_; }
  const std::string& LastLine() const { return lastLine_; }

 private:
  // A line without an end is cut here; the rest of it is dropped.
  static constexpr std::size_t kMaxLine = 4096;

  std::string line_;
  std::string lastLine_;
  bool finished_ = false;
};
