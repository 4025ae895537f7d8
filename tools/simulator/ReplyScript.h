#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

// One scripted answer. `command` matches a received command that equals it or whose first
// words are its words (blanks between words and letter case do not count).
struct ReplyRule {
  std::string command;
  std::vector<std::string> lines;  // each sent with "\r\n"
  std::string bytes;               // sent after the lines, as they are
  std::chrono::milliseconds delay{0};
};

// The rules of one simulated receiver. Where several rules match, the one with the most words
// wins; among equals, the first.
//
// Text form, one directive a line ('#' starts a comment line):
//   command log versiona        starts a rule
//   delay 50                    milliseconds before the answer
//   line #VERSIONA,...          a reply line (the rest of the line, as it is)
//   hex AA 44 12 0A             binary bytes (pairs of hex digits, blanks allowed)
class ReplyScript {
 public:
  void Add(ReplyRule rule);
  const ReplyRule* Find(std::string_view command) const;
  bool Empty() const { return rules_.empty(); }

  // Returns an empty text on success, else what is wrong and on which line.
  std::string Parse(std::string_view text);
  std::string LoadFile(const std::string& path);

  // The bytes a rule sends: its lines, each ended by "\r\n", then its binary bytes.
  static std::string ReplyBytes(const ReplyRule& rule);

 private:
  std::vector<ReplyRule> rules_;
};

std::vector<std::string> SplitWords(std::string_view text);

}  // namespace simulator
