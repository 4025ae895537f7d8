#include "stationdesk/core/GoodLineWatch.h"

#include <string_view>

#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace {

constexpr size_t kMaxGoodLine = 256;

std::string_view WithoutCarriageReturn(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

// Replies, command echoes and ASCII logs of the receiver.
bool IsReceiverReply(std::string_view line) {
  line = WithoutCarriageReturn(line);
  if (line.size() < 3) return false;
  return line.front() == '#' || line.front() == '<' || platform::StartsWithNoCase(line, "Input:");
}

}  // namespace

bool GoodLineWatch::CanBeText(uint8_t byte) {
  return (byte >= 0x20 && byte <= 0x7E) || byte == '\r' || byte == '\t';
}

std::string GoodLineWatch::GoodLineSoFar() const {
  if (linePrintable_ && IsReceiverReply(line_)) return line_ + '\n';
  if (inSentence_ && CheckNmeaChecksum(WithoutCarriageReturn(sentence_))) return sentence_ + '\n';
  return {};
}

bool GoodLineWatch::WouldEndGoodLine(uint8_t byte) const {
  return byte == '\n' && !GoodLineSoFar().empty();
}

bool GoodLineWatch::Feed(uint8_t byte) {
  if (byte == '\n') {
    std::string good = GoodLineSoFar();
    Reset();
    if (good.empty()) return false;
    good_ = std::move(good);
    return true;
  }
  if (!CanBeText(byte)) {
    inSentence_ = false;
    linePrintable_ = false;
    return false;
  }
  if (byte == '$') {
    sentence_.clear();
    inSentence_ = true;
  }
  if (inSentence_) {
    sentence_.push_back(static_cast<char>(byte));
    inSentence_ = sentence_.size() < kMaxGoodLine;
  }
  if (linePrintable_) {
    line_.push_back(static_cast<char>(byte));
    linePrintable_ = line_.size() < kMaxGoodLine;
  }
  return false;
}

void GoodLineWatch::Reset() {
  sentence_.clear();
  inSentence_ = false;
  line_.clear();
  linePrintable_ = true;
}
