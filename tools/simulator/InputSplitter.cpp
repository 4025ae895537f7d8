/*
 * Gathers incoming bytes in pending_ one at a time, so a line or frame may be spread over several
 * Feed calls. While inFrame_ is set, the length computed from the header closes the item instead
 * of a line end. A frame with a wrong checksum, or one given up by the caller, runs through the
 * same byte path again without its first byte.
 */
#include "tools/simulator/InputSplitter.h"

#include "stationdesk/core/gnss/ByteReader.h"
#include "stationdesk/core/gnss/GnssHelpers.h"

namespace simulator {

namespace {

constexpr char kSync[] = {'\xAA', '\x44', '\x12'};
constexpr size_t kShortHeader = 10;

bool IsCommandText(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x20 && byte <= 0x7E) || c == '\r' || c == '\n' || c == '\t';
}

}  // namespace

std::vector<InputSplitter::Item> InputSplitter::Feed(std::string_view bytes) {
  std::vector<Item> out;
  for (char c : bytes) FeedByte(c, out);
  return out;
}

void InputSplitter::Reset() {
  pending_.clear();
  inFrame_ = false;
}

void InputSplitter::FeedByte(char c, std::vector<Item>& out) {
  if (inFrame_) {
    FeedFrameByte(c, out);
    return;
  }
  if (c == '\r' || c == '\n') {
    if (!pending_.empty()) out.push_back({Item::Kind::Line, std::move(pending_)});
    pending_.clear();
    return;
  }
  pending_ += c;
  // A frame is only recognised at the start of a line; the sync bytes elsewhere stay text.
  if (pending_.size() == sizeof kSync && pending_ == std::string_view(kSync, sizeof kSync))
    inFrame_ = true;
}

// Byte 3 holds the header length, with 0 meaning 10, and bytes 8 and 9 the body length, low byte
// first. A header of 28 and a body of 12 give 28 + 12 + 4 = 44. Fields not yet received read as 0,
// so the result counts only from 10 bytes on.
size_t InputSplitter::FrameLength() const {
  const ByteReader bytes(
      std::span(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size()));
  const uint8_t headerField = bytes.U8(3).value_or(0);
  const size_t header = headerField == 0 ? kShortHeader : headerField;
  const size_t body = bytes.U16le(8).value_or(0);
  const size_t length = header + body + 4;
  return length < kShortHeader ? kShortHeader : length;
}

void InputSplitter::FeedFrameByte(char c, std::vector<Item>& out) {
  pending_ += c;
  if (pending_.size() < kShortHeader || pending_.size() < FrameLength()) return;
  const ByteReader bytes(
      std::span(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size()));
  const size_t body = pending_.size() - 4;
  if (bytes.U32le(body) != Crc32(reinterpret_cast<const uint8_t*>(pending_.data()), body)) {
    SplitAgain(out);
    return;
  }
  out.push_back({Item::Kind::Frame, std::move(pending_)});
  pending_.clear();
  inFrame_ = false;
}

std::vector<InputSplitter::Item> InputSplitter::GiveUpFrame() {
  std::vector<Item> out;
  if (inFrame_) SplitAgain(out);
  return out;
}

// Binary bytes of the false frame are no command text: a command line behind them begins after
// the last of them. A frame inside is still found.
void InputSplitter::SplitAgain(std::vector<Item>& out) {
  // Each retry is at least one byte shorter, so nested calls through FeedByte come to an end. The
  // copy is needed because FeedByte rewrites pending_.
  const std::string rest = pending_.substr(1);
  pending_.clear();
  inFrame_ = false;
  for (char c : rest) {
    // Outside a frame, 0xAA and 0x12 are no command text and survive only where they continue a
    // sync sequence begun in pending_.
    const bool startsSync =
        std::string_view(kSync, sizeof kSync).starts_with(std::string_view(pending_ + c));
    if (!inFrame_ && !IsCommandText(c) && !startsSync) {
      pending_.clear();
      continue;
    }
    FeedByte(c, out);
  }
}

}  // namespace simulator
