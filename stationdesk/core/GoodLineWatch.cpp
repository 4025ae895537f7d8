#include "stationdesk/core/GoodLineWatch.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

constexpr size_t kMaxGoodLine = 256;
constexpr size_t kAsciiLogCrcDigits = 8;

std::string_view WithoutCarriageReturn(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

// Replies, command echoes and ASCII logs of the receiver, taken as a whole line of text.
bool IsReceiverReply(std::string_view line) {
  line = WithoutCarriageReturn(line);
  if (line.size() < 3) return false;
  return line.front() == '#' || line.front() == '<' || platform::StartsWithNoCase(line, "Input:");
}

// "#NAME,header;body*" and eight hexadecimal digits of the CRC-32 over the text between '#'
// and '*'.
bool IsCheckedAsciiLog(std::string_view log) {
  log = WithoutCarriageReturn(log);
  if (log.size() < kAsciiLogCrcDigits + 3 || log.front() != '#') return false;
  const size_t star = log.size() - kAsciiLogCrcDigits - 1;
  if (log[star] != '*' || log.find(';') == std::string_view::npos) return false;
  uint32_t sent = 0;
  for (char c : log.substr(star + 1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    sent = sent << 4 |
           static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                     ? c - '0'
                                     : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  }
  return Crc32(log.substr(1, star - 1)) == sent;
}

// The beginnings of the abbreviated replies the receiver sends, after the '<'.
constexpr std::array<std::string_view, 13> kReplyWords = {"OK",
                                                          "ERROR",
                                                          "loglist ",
                                                          "COM1 ",
                                                          "COM2 ",
                                                          "FILE ",
                                                          "USB ",
                                                          "attr ",
                                                          "datalog ",
                                                          "BEGINTRANSFER ",
                                                          "ENDTRANSFER ",
                                                          "INTERRUPTTRANSFER ",
                                                          "Requested file does not exist!"};

// '<' followed by a word of a reply, or by a number (a list line, a count) after blanks.
bool IsKnownReplyForm(std::string_view reply) {
  reply = WithoutCarriageReturn(reply);
  if (reply.size() < 2 || reply.front() != '<') return false;
  std::string_view rest = reply.substr(1);
  for (std::string_view word : kReplyWords)
    if (platform::StartsWithNoCase(rest, word)) return true;
  const size_t digits = rest.find_first_not_of(" \t");
  if (digits == std::string_view::npos || !std::isdigit(static_cast<unsigned char>(rest[digits])))
    return false;
  const size_t after = rest.find_first_not_of("0123456789", digits);
  return after == std::string_view::npos || rest[after] == ' ';
}

bool IsKnownEcho(std::string_view echo) {
  return platform::StartsWithNoCase(echo, "Input: - ");
}

// The text from the first start character at which `good` holds, or empty.
std::string_view FirstFrom(std::string_view run, char start, bool (*good)(std::string_view)) {
  for (size_t at = run.find(start); at != std::string_view::npos; at = run.find(start, at + 1))
    if (good(run.substr(at))) return run.substr(at);
  return {};
}

std::string_view SentenceAtEnd(std::string_view run) {
  const size_t dollar = run.rfind('$');
  if (dollar == std::string_view::npos) return {};
  std::string_view sentence = run.substr(dollar);
  return CheckNmeaChecksum(WithoutCarriageReturn(sentence)) ? sentence : std::string_view{};
}

std::string_view EchoIn(std::string_view run) {
  for (size_t at = 0; at + 9 <= run.size(); ++at)
    if (IsKnownEcho(run.substr(at))) return run.substr(at);
  return {};
}

}  // namespace

bool GoodLineWatch::CanBeText(uint8_t byte) {
  return (byte >= 0x20 && byte <= 0x7E) || byte == '\r' || byte == '\t';
}

// A checksum that matches wins over a form: "<Z$GNGGA…" is a sentence behind two binary bytes
// that look like text, not a reply.
std::string_view GoodLineWatch::GoodLineIn(std::string_view run, bool wholeLine) {
  std::string_view good = FirstFrom(run, '#', IsCheckedAsciiLog);
  if (good.empty()) good = SentenceAtEnd(run);
  if (good.empty() && wholeLine && IsReceiverReply(run)) good = run;
  if (good.empty()) good = FirstFrom(run, '<', IsKnownReplyForm);
  if (good.empty()) good = EchoIn(run);
  return good.size() < kMaxGoodLine ? good : std::string_view{};
}

bool GoodLineWatch::WouldEndGoodLine(uint8_t byte) const {
  return byte == '\n' && !GoodLineIn(run_, wholeLine_).empty();
}

bool GoodLineWatch::Feed(uint8_t byte) {
  if (byte == '\n') {
    const std::string_view good = GoodLineIn(run_, wholeLine_);
    const bool found = !good.empty();
    if (found) good_.assign(good).push_back('\n');
    Reset();
    return found;
  }
  if (!CanBeText(byte)) {
    run_.clear();
    wholeLine_ = false;
    return false;
  }
  // Only the last bytes can still hold the start of a line short enough to be good.
  if (run_.size() >= 2 * kMaxGoodLine) {
    run_.erase(0, run_.size() - kMaxGoodLine);
    wholeLine_ = false;
  }
  run_.push_back(static_cast<char>(byte));
  return false;
}

void GoodLineWatch::Reset() {
  run_.clear();
  wholeLine_ = true;
}
