/*
 * Holds reply rules read from a small text format and picks the one whose command words best match
 * a received line. Parsing collects rules aside and adds them to the script only once the whole
 * text is accepted. Lookup and building the reply bytes are separate steps, and a rule's delay is
 * only stored here: the caller has to apply it.
 */
#include "tools/simulator/ReplyScript.h"

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/TextFields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace simulator {

namespace {

bool StartsWithWords(const std::vector<std::string>& words,
                     const std::vector<std::string>& prefix) {
  // The size check must come first, since std::equal reads as many words as the prefix has.
  if (prefix.empty() || prefix.size() > words.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), words.begin(), platform::EqualsNoCase);
}

// The digits are collected and checked before anything is appended, so bad input leaves out
// unchanged. Blanks are ignored even inside a pair: "0D 0 A" gives the bytes 13 and 10.
bool AppendHex(std::string_view text, std::string& out) {
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    if (platform::HexDigitValue(c) < 0) return false;
    digits += c;
  }
  if (digits.size() % 2 != 0) return false;
  for (size_t i = 0; i < digits.size(); i += 2)
    out += static_cast<char>(platform::HexDigitValue(digits[i]) * 16 +
                             platform::HexDigitValue(digits[i + 1]));
  return true;
}

std::string_view TrimLineEnd(std::string_view line) {
  return TrimEndAny(line, "\r\n");
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  // The leading :: picks the global function; without it this function would call itself.
  for (std::string_view word : ::SplitWords(text)) words.emplace_back(word);
  return words;
}

void ReplyScript::Add(ReplyRule rule) {
  rules_.push_back(std::move(rule));
}

// The rule with the most matching words wins, and among equals the one added first. For "log
// version once", a rule "log version" (2 words) beats "log" (1 word). The pointer leads into
// rules_, so adding rules may invalidate it.
const ReplyRule* ReplyScript::Find(std::string_view command) const {
  const std::vector<std::string> words = SplitWords(command);
  const ReplyRule* best = nullptr;
  size_t bestWords = 0;
  for (const ReplyRule& rule : rules_) {
    const std::vector<std::string> ruleWords = SplitWords(rule.command);
    if (ruleWords.size() > bestWords && StartsWithWords(words, ruleWords)) {
      best = &rule;
      bestWords = ruleWords.size();
    }
  }
  return best;
}

// Text lines go out before the raw bytes, whatever their order in the script.
std::string ReplyScript::ReplyBytes(const ReplyRule& rule) {
  std::string out;
  for (const std::string& line : rule.lines) out += line + "\r\n";
  return out + rule.bytes;
}

std::string ReplyScript::Parse(std::string_view text) {
  std::vector<ReplyRule> parsed;
  std::istringstream in{std::string(text)};
  std::string raw;
  for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
    const std::string_view line = TrimLineEnd(raw);
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] == '#') continue;
    const std::string_view body = line.substr(start);
    // Only the first space separates the argument, so further leading spaces belong to the reply
    // text. A bare "line" yields an empty reply line.
    const size_t space = body.find(' ');
    const std::string_view directive = body.substr(0, space);
    const std::string_view arg = space == std::string_view::npos ? "" : body.substr(space + 1);
    const std::string where = "line " + std::to_string(lineNo) + ": ";

    if (directive == "command") {
      // A rule without words could never match in Find.
      if (SplitWords(arg).empty()) return where + "command without words";
      parsed.push_back(ReplyRule{std::string(arg), {}, {}, {}});
      continue;
    }
    if (parsed.empty())
      return where + "\"" + std::string(directive) + "\" before the first command";
    // Directives apply to the latest command; repeated "line" and "hex" add up, while a repeated
    // "delay" replaces the earlier one.
    ReplyRule& rule = parsed.back();
    if (directive == "line") {
      rule.lines.emplace_back(arg);
    } else if (directive == "hex") {
      if (!AppendHex(arg, rule.bytes)) return where + "bad hex bytes";
    } else if (directive == "delay") {
      int ms = 0;
      const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), ms);
      // The end check rejects trailing characters, such as "50ms".
      if (ec != std::errc() || end != arg.data() + arg.size() || ms < 0) return where + "bad delay";
      rule.delay = std::chrono::milliseconds(ms);
    } else {
      return where + "unknown directive \"" + std::string(directive) + "\"";
    }
  }
  for (ReplyRule& rule : parsed) rules_.push_back(std::move(rule));
  return {};
}

std::string ReplyScript::LoadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return path + ": cannot open";
  std::ostringstream text;
  text << file.rdbuf();
  const std::string error = Parse(text.str());
  return error.empty() ? error : path + ": " + error;
}

}  // namespace simulator
