/*
 * Plays a receiver through a whole firmware update as a state machine. "freset" moves it from
 * Normal to BootLoader and takes the raw stream; a handshake record leads to Answered, the
 * program's reopening at the announced rate to AwaitTransfer, the first good block to Receiving,
 * and the end of the transfer to Flashing, after which it is Normal again. OnCommand and OnBytes
 * advance it on input, OnTick on time. The callbacks and the public getters share the state under
 * mutex_, and the private helpers expect it to be held already.
 */
#include "tools/simulator/BootLoaderMode.h"

#include "flashloader/BootLoaderProtocol.h"
#include "flashloader/XmodemPacket.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tools/simulator/SimulatorLink.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace simulator {

namespace fl = flashloader;

namespace {

// Null means that no verdict is sent; StartFlashing then queues the progress tokens alone.
const char* VerdictToken(BootLoaderMode::Verdict verdict) {
  switch (verdict) {
    case BootLoaderMode::Verdict::Success:
      return "##**";
    case BootLoaderMode::Verdict::Failed:
      return "#*#@1";
    case BootLoaderMode::Verdict::VersionMismatch:
      return "#*#@2";
    case BootLoaderMode::Verdict::PreviousFailed:
      return "#*#@3";
    case BootLoaderMode::Verdict::Silent:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

// The match is exact, so "Success" with a capital finds nothing.
std::optional<BootLoaderMode::Verdict> BootLoaderMode::VerdictNamed(std::string_view name) {
  struct Named {
    std::string_view name;
    Verdict verdict;
  };
  static constexpr Named kVerdicts[] = {
      {"success", Verdict::Success},
      {"failed", Verdict::Failed},
      {"version-mismatch", Verdict::VersionMismatch},
      {"previous-failure", Verdict::PreviousFailed},
      {"silent", Verdict::Silent},
  };
  for (const Named& entry : kVerdicts)
    if (entry.name == name) return entry.verdict;
  return std::nullopt;
}

BootLoaderMode::BootLoaderMode(Options options) : options_(std::move(options)) {}

void BootLoaderMode::Install(SimulatorLink& link) {
  link.SetBaud(options_.normalBaud);
}

std::string BootLoaderMode::VersionRecord() const {
  // Kept apart from the '#' because the CRC covers only the text between '#' and '*'.
  const std::string inner =
      "VERSIONA,COM1,0,55.0,FINESTEERING,2120,1.000,0,0,0;1,KR360,K7VN4P8,11110009,"
      "20161122,20161123," +
      options_.bootField + ",Jan 20 2017,17:09:45";
  return "#" + inner + platform::Format("*%08x", Crc32(inner));
}

bool BootLoaderMode::OnCommand(const std::string& command, SimulatorLink& link) {
  const std::string lower = platform::ToLower(command);
  std::lock_guard lock(mutex_);
  // During an update a repeated "freset" is claimed without effect, so resetCommand_ keeps the one
  // that started it; other commands are left to later handlers.
  if (state_ != State::Normal) return lower.rfind("freset", 0) == 0;
  if (lower == "log versiona") {
    link.SendLine(VersionRecord());
    return true;
  }
  if (lower.rfind("freset", 0) == 0) {
    EnterBootLoader(command, link);
    return true;
  }
  return false;
}

void BootLoaderMode::EnterBootLoader(const std::string& command, SimulatorLink& link) {
  resetCommand_ = command;
  state_ = State::BootLoader;
  input_.clear();
  // Only the whole number before the point counts: "3.1" reads as 3 and gives 115200, while "1.0"
  // would give 230400.
  link.SetBaud(std::atoi(options_.bootField.c_str()) == 1 ? 230400 : 115200);
  // From here on received bytes come to OnBytes, until BackToNormal releases the stream.
  link.TakeRawStream(*this);
}

void BootLoaderMode::OnBytes(std::string_view bytes, SimulatorLink& link) {
  std::unique_lock lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  // Ten bits per byte on the line, with start and stop bit: 1152 bytes at 115200 take 100 ms. The
  // lower bound of 1 keeps an unset rate from dividing by zero.
  const auto onLine = std::chrono::nanoseconds(static_cast<int64_t>(bytes.size()) * 10 *
                                               1'000'000'000 / std::max(link.Baud(), 1));
  // Bytes that arrive while earlier ones are still "on the line" queue behind them; after a pause
  // the count starts from now.
  lineFree_ = std::max(lineFree_, now) + onLine;
  switch (state_) {
    case State::BootLoader:
      input_.append(bytes);
      ScanHandshake(link);
      break;
    case State::AwaitTransfer:
    case State::Receiving:
      input_.append(bytes);
      ReceiveBlocks(link);
      break;
    default:
      break;
  }
}

void BootLoaderMode::ScanHandshake(SimulatorLink& link) {
  // The record may start at any offset, so each one that still has a full record behind it is
  // tried.
  for (size_t i = 0; i + fl::kHandshakeRecordSize <= input_.size(); ++i) {
    const auto record =
        fl::ParseHandshakeRecord(reinterpret_cast<const uint8_t*>(input_.data() + i));
    if (!record) continue;
    announcedBaud_ = fl::kTransferBauds[static_cast<size_t>(record->transferBaudIndex)];
    announcedSizeKb_ = record->sizeKb;
    state_ = State::Answered;
    input_.clear();
    link.SendLine(fl::kBootLoaderAnswer);
    return;
  }
  // Keeps the tail, so that a record split over two calls is still found, and stops the buffer
  // from growing on noise.
  if (input_.size() > fl::kHandshakeRecordSize)
    input_.erase(0, input_.size() - fl::kHandshakeRecordSize);
}

// Works through input_ from the front, dropping what it has dealt with. An incomplete packet stays
// there, and the next call goes on once more bytes have come.
void BootLoaderMode::ReceiveBlocks(SimulatorLink& link) {
  // The sender's blocks carry a CRC: the boot loader asks for them with 'C'.
  const size_t packetSize = fl::kCrcPacketSize;
  while (!input_.empty()) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(input_[i]); };
    const uint8_t first = byte(0);
    if (first == fl::kCan) {
      input_.erase(0, 1);
      // Two CAN bytes in a row cancel the transfer, even when they come in separate calls, since
      // the count is a member. The data is dropped, and with blockSeen_ false OnTick asks for
      // block 1 again.
      if (++canCount_ >= 2) {
        state_ = State::AwaitTransfer;
        blockSeen_ = false;
        expectedBlock_ = 1;
        file_.clear();
      }
      continue;
    }
    canCount_ = 0;
    // Before any block has been accepted an EOT byte is not an end of file; it falls through and
    // is skipped as noise.
    if (first == fl::kEot && blockSeen_) {
      input_.erase(0, 1);
      Answer(fl::kAck, link);
      StartFlashing(link);
      return;
    }
    if (first != fl::kStx) {  // line noise or late handshake records
      input_.erase(0, 1);
      continue;
    }
    if (input_.size() < 3) return;
    // The block number is followed by its complement, as in 1 and 254. On a mismatch this was no
    // packet start, and dropping one byte lets a real one further on be found.
    if (byte(1) + byte(2) != 255) {
      input_.erase(0, 1);
      continue;
    }
    if (input_.size() < packetSize) return;
    const auto* data = reinterpret_cast<const uint8_t*>(input_.data() + 3);
    const uint16_t crc = fl::Crc16Xmodem(data, fl::kXmodemBlockSize);
    // Three header bytes and 1024 data bytes put the CRC at 1027, high byte first.
    const bool valid = byte(1027) == (crc >> 8) && byte(1028) == (crc & 0xFF);
    const uint8_t block = byte(1);
    if (valid && block == expectedBlock_) {
      file_.append(reinterpret_cast<const char*>(data), fl::kXmodemBlockSize);
      // Wraps from 255 to 0, as the block number in the packet does.
      ++expectedBlock_;
      blockSeen_ = true;
      state_ = State::Receiving;
      input_.erase(0, packetSize);
      Answer(fl::kAck, link);
    } else if (valid && blockSeen_ && block == static_cast<uint8_t>(expectedBlock_ - 1)) {
      // The sender repeats a block when it missed the answer. It is acknowledged again but not
      // appended, or the file would hold it twice. The cast in the test keeps the wrap: with 0
      // expected, the previous block is 255.
      input_.erase(0, packetSize);
      Answer(fl::kAck, link);
    } else {
      // Both a bad CRC and an unexpected number end here. The rest of the buffer goes too, so the
      // resent block starts on an empty one.
      input_.clear();
      Answer(fl::kNak, link);
    }
  }
}

// The answer leaves once the last byte would have crossed the line. A sleep wakes late by a
// fraction of a millisecond, a large share of the turn-around of a real line, so the last
// stretch is waited out awake.
void BootLoaderMode::Answer(uint8_t byte, SimulatorLink& link) {
  std::this_thread::sleep_until(lineFree_ - std::chrono::microseconds(300));
  while (std::chrono::steady_clock::now() < lineFree_) std::this_thread::yield();
  link.Send(std::string(1, static_cast<char>(byte)));
}

// The progress tokens and the verdict, one step apart; back to normal one step after the last.
void BootLoaderMode::StartFlashing(SimulatorLink&) {
  state_ = State::Flashing;
  flashTokens_ = {"#*#!00:", "#*#!20:", "#*#!40:", "#*#!60:", "#*#!80:"};
  if (const char* verdict = VerdictToken(options_.verdict)) flashTokens_.push_back(verdict);
  nextToken_ = 0;
  nextTokenDue_ = std::chrono::steady_clock::now() + options_.progressStep;
}

void BootLoaderMode::ContinueFlashing(std::chrono::steady_clock::time_point now,
                                      SimulatorLink& link) {
  if (now < nextTokenDue_) return;
  // All tokens are out and one more step has passed.
  if (nextToken_ == flashTokens_.size()) {
    BackToNormal(link);
    return;
  }
  // Called with mutex_ held, so the callback must not use this object's getters. While it says no,
  // the due time stays in the past and it is asked again on the next tick.
  if (nextToken_ > 0 && options_.nextTokenWhen && !options_.nextTokenWhen()) return;
  link.SendLine(flashTokens_[nextToken_++]);
  // Counted from this tick and not from the old due time, so a late tick never makes tokens bunch
  // up.
  nextTokenDue_ = now + options_.progressStep;
}

// The received file and the announced values are left in place, so they can still be read after
// the update.
void BootLoaderMode::BackToNormal(SimulatorLink& link) {
  state_ = State::Normal;
  link.ReleaseRawStream();
  link.SetBaud(options_.normalBaud);
}

void BootLoaderMode::OnTick(std::chrono::steady_clock::time_point now, SimulatorLink& link) {
  std::lock_guard lock(mutex_);
  switch (state_) {
    case State::Answered:
      // The boot loader moves to the announced rate once the program has reopened at it.
      if (link.OpenerBaud() == announcedBaud_) {
        link.SetBaud(announcedBaud_);
        state_ = State::AwaitTransfer;
        expectedBlock_ = 1;
        blockSeen_ = false;
        file_.clear();
        input_.clear();
        // With the last request set far back, the first 'C' goes out on the next tick and not a
        // whole interval later.
        lastRequest_ = {};
      }
      break;
    case State::AwaitTransfer:
      // The requests stop with the first accepted block; from then on the sender is led by ACK and
      // NAK.
      if (!blockSeen_ && now - lastRequest_ >= options_.requestInterval) {
        link.Send(std::string(1, static_cast<char>(fl::kCrcRequest)));
        lastRequest_ = now;
      }
      break;
    case State::Flashing:
      ContinueFlashing(now, link);
      break;
    default:
      break;
  }
}

BootLoaderMode::State BootLoaderMode::CurrentState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::string BootLoaderMode::ResetCommand() const {
  std::lock_guard lock(mutex_);
  return resetCommand_;
}

int BootLoaderMode::AnnouncedBaud() const {
  std::lock_guard lock(mutex_);
  return announcedBaud_;
}

int BootLoaderMode::AnnouncedSizeKb() const {
  std::lock_guard lock(mutex_);
  return announcedSizeKb_;
}

std::string BootLoaderMode::ReceivedFile() const {
  std::lock_guard lock(mutex_);
  return file_;
}

// Polls every 5 ms and holds the lock only for each look, so the simulator can move on meanwhile.
// A state that lasts less than a poll can be missed. The check after the loop gives a zero timeout
// one look.
bool BootLoaderMode::WaitForState(State state, std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (CurrentState() == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return CurrentState() == state;
}

}  // namespace simulator
