/*
 * Answers binary configuration and Wi-Fi frames from state held in memory. OnFrame reads the id
 * and length from an incoming frame, updates the stored configuration or the connected flag, and
 * builds its answers with DataFrame and ResultFrame, which both append a checksum through WithCrc.
 * Answers leave through Reply, which chooses between sending now and sending late. One mutex
 * covers the state, so test threads can flip switches or read recorded ids and payloads while
 * frames are being handled.
 */
#include "tools/simulator/ConfigFrameHandler.h"

#include <algorithm>
#include <cstring>

#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tools/simulator/SimulatorLink.h"

namespace simulator {

namespace {

// The ids run without a gap from 0x6666 to 0x666E; the range test in OnFrame depends on that.
constexpr uint16_t kSetConfig = 0x6666, kGetConfig = 0x6667, kIdentity = 0x6668, kApList = 0x6669,
                   kConnect = 0x666A, kStatus = 0x666B, kFactoryReset = 0x666C, kRestart = 0x666D,
                   kDisconnect = 0x666E;

// Writes the lowest byte first whatever the host's byte order: a value of 1000 with count 2
// appends E8 03. The count must not exceed 8, the width of the value.
void Put(std::vector<uint8_t>& out, uint64_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutDouble(std::vector<uint8_t>& out, double value) {
  uint64_t raw = 0;
  std::memcpy(&raw, &value, 8);
  Put(out, raw, 8);
}

void PutText(std::vector<uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// The checksum covers all bytes present on entry, so it must be the last thing added to a frame.
std::string WithCrc(std::vector<uint8_t> frame) {
  Put(frame, Crc32(frame.data(), frame.size()), 4);
  return std::string(frame.begin(), frame.end());
}

// The caller must make sure that at + 1 lies inside the bytes. The casts to uint8_t keep a char
// above 0x7F from being sign-extended into the high byte.
uint16_t U16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

std::vector<uint8_t> ApList(bool oversize) {
  std::vector<uint8_t> p;
  if (oversize) {
    // 200 entries announced, lengths beyond the fields, and the payload ends early.
    p = {200, 1, 0xC4, 1, 3, 60, 40};
    PutText(p, std::string(100, 'N'));
    Put(p, 0x01FFFF000001ull, 6);
    return p;
  }
  // The first byte counts the entries. Each entry's fixed bytes end with its name length, low byte
  // first: 7, 0 for "labwifi" and 5, 0 for "guest".
  p = {2, 1, 0xC4, 1, 3, 7, 0};
  PutText(p, "labwifi");
  // A cipher code the program has no name for.
  const std::vector<uint8_t> second = {1, 0xAE, 7, 0, 5, 0};
  p.insert(p.end(), second.begin(), second.end());
  PutText(p, "guest");
  return p;
}

std::vector<uint8_t> ConnectRecord(bool oversize) {
  if (oversize) {
    // Five lengths of 255 are followed by only 60 bytes of text.
    std::vector<uint8_t> p = {255, 255, 255, 255, 255};
    PutText(p, std::string(60, 'X'));
    return p;
  }
  // These are the lengths of the texts that follow: 12 for the address, 7 for the first name, two
  // empty fields, and 7 for the last one. They must be changed together with the text.
  std::vector<uint8_t> p = {12, 7, 0, 0, 7};
  PutText(p, "192.168.4.20labwifilabwifi");
  return p;
}

std::vector<uint8_t> Status(bool connected) {
  std::vector<uint8_t> p(6, 0);
  p[0] = 'W';
  Put(p, connected ? 3 : 0, 4);
  float zero = 0, signal = connected ? -45.7f : 0;
  uint32_t raw = 0;
  std::memcpy(&raw, &zero, 4);
  Put(p, raw, 4);
  std::memcpy(&raw, &signal, 4);
  Put(p, raw, 4);
  std::memcpy(&raw, &zero, 4);
  Put(p, raw, 4);
  return p;
}

}  // namespace

// Ten header bytes, the payload and four checksum bytes; an empty payload therefore gives 14
// bytes, the shortest frame OnFrame accepts. The length field has two bytes, so a payload must
// stay below 65536 bytes.
std::string DataFrame(uint16_t id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame = {0xAA, 0x44, 0x12, 0x0A};
  Put(frame, id, 2);
  Put(frame, 0, 2);
  Put(frame, payload.size(), 2);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return WithCrc(std::move(frame));
}

std::string ResultFrame(uint16_t id, uint8_t status) {
  std::vector<uint8_t> frame = {0xAA, 0x44, 0x12, 0x01};
  Put(frame, id, 2);
  Put(frame, 0, 2);
  Put(frame, 10, 2);
  frame.push_back(status);
  return WithCrc(std::move(frame));
}

// The fields add up to 75 bytes: two single bytes, a float, six doubles, seven single bytes and
// seven two-byte values.
std::vector<uint8_t> ConfigFrameHandler::FactoryPayload() {
  std::vector<uint8_t> p = {0, 0x29};
  float elevation = 10;
  uint32_t raw = 0;
  std::memcpy(&raw, &elevation, 4);
  Put(p, raw, 4);
  for (double v : {-2418145.1234, 5385997.5, 2405374.25, 0.0, 0.0, 0.0}) PutDouble(p, v);
  p.insert(p.end(), {0, 0, 1, 0, 0, 3, 0});
  Put(p, 1000, 2);
  for (int i = 0; i < 6; ++i) Put(p, 0, 2);
  return p;
}

ConfigFrameHandler::ConfigFrameHandler() : config_(FactoryPayload()) {}

// Reads delay_ without locking, so the caller must hold mutex_; locking it again here would
// deadlock.
void ConfigFrameHandler::Reply(SimulatorLink& link, std::string bytes) {
  if (delay_.count() > 0)
    link.SendAfter(delay_, std::move(bytes));
  else
    link.Send(bytes);
}

bool ConfigFrameHandler::OnFrame(std::string_view frame, SimulatorLink& link) {
  // Header and checksum take 14 bytes. A shorter frame would make the subtraction below wrap
  // around.
  if (frame.size() < 14) return false;
  const uint16_t id = U16(frame, 4);
  const size_t length = U16(frame, 8);
  if (id < kSetConfig || id > kDisconnect) return false;
  std::lock_guard lock(mutex_);
  // Recorded before the mode is looked at, so ReceivedIds also shows commands that NoReply leaves
  // unanswered. Such commands change no other state.
  received_.push_back(id);
  if (mode_ == Mode::NoReply) return true;
  const bool oversize = mode_ == Mode::Oversize;
  // An announced length beyond the frame is cut to what arrived: a 20-byte frame yields at most 6
  // payload bytes.
  const std::string_view payload = frame.substr(10, std::min(length, frame.size() - 14));
  switch (id) {
    case kIdentity: {
      // The three lengths belong to the model, "1.0" and "SN123", in the order the texts are
      // joined.
      std::vector<uint8_t> p = {static_cast<uint8_t>(model_.size()), 3, 5};
      PutText(p, model_ + "1.0" + "SN123");
      Reply(link, DataFrame(id, p));
      break;
    }
    case kSetConfig:
      config_.assign(payload.begin(), payload.end());
      Reply(link, ResultFrame(id, 0));
      break;
    case kGetConfig:
      Reply(link, DataFrame(id, config_));
      break;
    case kFactoryReset:
      config_ = FactoryPayload();
      Reply(link, ResultFrame(id, 0));
      if (factoryResetData_) Reply(link, DataFrame(id, config_));
      break;
    case kRestart:
    case kDisconnect:
      // A restart keeps the connection as it was; a disconnect clears it.
      connected_ = id == kRestart && connected_;
      Reply(link, ResultFrame(id, 0));
      break;
    case kApList:
      Reply(link, ResultFrame(id, 0));
      Reply(link, DataFrame(id, ApList(oversize)));
      break;
    case kConnect:
      lastConnect_.assign(payload.begin(), payload.end());
      connected_ = true;
      Reply(link, ResultFrame(id, 0));
      Reply(link, DataFrame(id, ConnectRecord(oversize)));
      break;
    case kStatus:
      Reply(link, DataFrame(id, Status(connected_)));
      break;
    default:
      break;
  }
  return true;
}

void ConfigFrameHandler::SetModel(std::string model) {
  std::lock_guard lock(mutex_);
  model_ = std::move(model);
}

void ConfigFrameHandler::SetMode(Mode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
}

void ConfigFrameHandler::SetReplyDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

void ConfigFrameHandler::SetFactoryResetData(bool on) {
  std::lock_guard lock(mutex_);
  factoryResetData_ = on;
}

std::vector<uint8_t> ConfigFrameHandler::ConfigPayload() const {
  std::lock_guard lock(mutex_);
  return config_;
}

std::vector<uint8_t> ConfigFrameHandler::LastConnectPayload() const {
  std::lock_guard lock(mutex_);
  return lastConnect_;
}

std::vector<uint16_t> ConfigFrameHandler::ReceivedIds() const {
  std::lock_guard lock(mutex_);
  return received_;
}

}  // namespace simulator
