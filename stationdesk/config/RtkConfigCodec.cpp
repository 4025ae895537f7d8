#include "stationdesk/config/RtkConfigCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/TextFormat.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/core/BinaryFrame.h"
#include "stationdesk/core/gnss/CoordinateText.h"

namespace {

// Block offsets.
constexpr size_t kBlockMode = 10, kBlockMask = 11, kBlockElevation = 12, kBlockPosition = 16,
                 kBlockDelta = 40, kBlockLog = 64, kBlockInput = 65, kBlockInputDetail = 67,
                 kBlockOutput = 131, kBlockOutputDetail = 133, kBlockPeriods = 198;
constexpr size_t kDetailField = 64;

void PutLe(std::vector<uint8_t>& out, uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutDouble(std::vector<uint8_t>& out, double value) {
  PutLe(out, std::bit_cast<uint64_t>(value), 8);
}

void PutStream(std::vector<uint8_t>& out, const StreamSetting& stream) {
  out.push_back(stream.type);
  out.push_back(stream.format);
  if (stream.type != StreamNone) {
    std::string_view detail(stream.detail);
    detail = detail.substr(0, std::min(detail.find('\0'), kMaxDetailLength));
    out.insert(out.end(), detail.begin(), detail.end());
  }
  out.push_back(0);
}

void StoreLe(ConfigReplyBlock& block, size_t at, uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) block[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t LoadLe(const ConfigReplyBlock& block, size_t at, size_t count) {
  uint64_t value = 0;
  for (size_t i = 0; i < count; ++i) value |= static_cast<uint64_t>(block[at + i]) << (8 * i);
  return value;
}

// Reads the payload in order; every read is checked against the payload's end.
class PayloadCursor {
 public:
  PayloadCursor(std::span<const uint8_t> payload) : payload_(payload) {}
  bool Copy(ConfigReplyBlock& block, size_t at, size_t count) {
    if (count > payload_.size() - offset_) return false;
    std::memcpy(block.data() + at, payload_.data() + offset_, count);
    offset_ += count;
    return true;
  }
  // A zero-terminated text into a 64-byte field, at most 63 characters kept.
  bool Text(ConfigReplyBlock& block, size_t at) {
    auto rest = payload_.subspan(offset_);
    auto end = std::find(rest.begin(), rest.end(), uint8_t{0});
    if (end == rest.end()) return false;
    size_t length = static_cast<size_t>(end - rest.begin());
    std::memcpy(block.data() + at, rest.data(), std::min(length, kMaxDetailLength));
    offset_ += length + 1;
    return true;
  }

 private:
  std::span<const uint8_t> payload_;
  size_t offset_ = 0;
};

std::string BlockText(const ConfigReplyBlock& block, size_t at) {
  const char* begin = reinterpret_cast<const char*>(block.data() + at);
  return std::string(begin, strnlen(begin, kMaxDetailLength));
}

}  // namespace

std::vector<uint8_t> PackSetConfigPayload(const RtkConfig& config) {
  std::vector<uint8_t> out;
  out.push_back(config.positionMode);
  out.push_back(config.constellationMask);
  PutLe(out, std::bit_cast<uint32_t>(config.elevationMask), 4);
  if (config.positionMode < kPositionFromRtcm)
    for (double v : config.position) PutDouble(out, v);
  for (double v : config.delta) PutDouble(out, v);
  out.push_back(config.logFileOption);
  PutStream(out, config.input);
  PutStream(out, config.output);
  for (uint16_t period : config.nmeaPeriods) PutLe(out, period, 2);
  return out;
}

bool UnpackConfigReply(const BinaryFrame& frame, ConfigReplyBlock& block) {
  ByteReader reader = frame.Reader();
  size_t header = frame.HeaderLength();
  size_t available = reader.Size() > header ? reader.Size() - header : 0;
  auto payload = reader.Bytes(header, std::min<size_t>(frame.MessageLength(), available));
  if (!payload || payload->size() < 6) return false;
  ConfigReplyBlock out{};
  std::memcpy(out.data(), frame.Bytes().data(), 3);
  StoreLe(out, 8, frame.MessageLength(), 2);
  PayloadCursor cursor(*payload);
  bool withPosition = (*payload)[0] < kPositionFromRtcm;
  bool whole = cursor.Copy(out, kBlockMode, 6) &&
               (!withPosition || cursor.Copy(out, kBlockPosition, 24)) &&
               cursor.Copy(out, kBlockDelta, 24) && cursor.Copy(out, kBlockLog, 3) &&
               cursor.Text(out, kBlockInputDetail) && cursor.Copy(out, kBlockOutput, 2) &&
               cursor.Text(out, kBlockOutputDetail) && cursor.Copy(out, kBlockPeriods, 14);
  if (!whole) return false;
  // The elevation mask is an angle: a reply with anything else is refused here, once.
  float elevation = std::bit_cast<float>(static_cast<uint32_t>(LoadLe(out, kBlockElevation, 4)));
  if (!(std::fabs(elevation) <= kLargestElevationMask)) return false;
  block = out;
  return true;
}

RtkConfig ReadConfigBlock(const ConfigReplyBlock& block) {
  RtkConfig config;
  config.positionMode = block[kBlockMode];
  config.constellationMask = block[kBlockMask];
  config.elevationMask =
      std::bit_cast<float>(static_cast<uint32_t>(LoadLe(block, kBlockElevation, 4)));
  for (size_t i = 0; i < 3; ++i) {
    config.position[i] = std::bit_cast<double>(LoadLe(block, kBlockPosition + 8 * i, 8));
    config.delta[i] = std::bit_cast<double>(LoadLe(block, kBlockDelta + 8 * i, 8));
  }
  config.logFileOption = block[kBlockLog];
  config.input = {block[kBlockInput], block[kBlockInput + 1], BlockText(block, kBlockInputDetail)};
  config.output = {block[kBlockOutput], block[kBlockOutput + 1],
                   BlockText(block, kBlockOutputDetail)};
  for (size_t i = 0; i < 7; ++i)
    config.nmeaPeriods[i] = static_cast<uint16_t>(LoadLe(block, kBlockPeriods + 2 * i, 2));
  static_assert(kBlockOutputDetail + kDetailField == 197);
  return config;
}

bool IsSupportedConstellationMask(unsigned mask) {
  constexpr unsigned kKnown = 0x01 | 0x08 | 0x20;
  return mask != 0 && (mask & ~kKnown) == 0;
}

std::string NmeaRateText(uint16_t periodMs) {
  if (periodMs == 0) return "off";
  return WithoutTrailingZeros(platform::Format("%.3f", 1000.0 / periodMs));
}

std::optional<uint16_t> NmeaPeriodFromRateText(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return std::nullopt;
  if (platform::EqualsNoCase(text, "off")) return 0;
  std::optional<double> typed = PlainNumber(text);
  if (!typed || std::signbit(*typed)) return std::nullopt;
  double rate = *typed;
  if (rate == 0) return 0;
  double period = std::trunc(1000.0 / rate);
  if (period < 1 || period > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(period);
}
