#pragma once
// The mark the framer leaves on a text line longer than its 256 bytes, and its test. A cut
// line is shown as it came, but nothing is read from it: its last field is not what the
// receiver sent.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kLongestLine = 256;
inline constexpr std::string_view kCutLineEnd = "...\r\n";

// The line with or without its line end (the data thread splits lines at both). A whole line
// of exactly 256 bytes that ends in "..." looks the same and is taken as cut too.
constexpr bool IsCutLine(std::string_view line) {
  if (line.ends_with("\r\n"))
    line.remove_suffix(2);
  else if (line.ends_with('\n') || line.ends_with('\r'))
    line.remove_suffix(1);
  constexpr std::string_view mark = kCutLineEnd.substr(0, kCutLineEnd.size() - 2);
  return line.size() == kLongestLine - 2 && line.ends_with(mark);
}

// The Log tab's note for a cut line, given the line's first kCutLineNoteHead bytes as UTF-8.
inline constexpr size_t kCutLineNoteHead = 48;
inline std::string CutLineNote(std::string_view head) {
  return "Receiver line longer than 256 bytes, not read: " + std::string(head) + "...";
}
