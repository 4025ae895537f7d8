/*
 * Serves the files of a folder over the link as paced block transfers and answers the text
 * commands around them. StartTransfer loads a whole file and queues the begin line; later OnTick
 * calls queue blocks through SendNextBlock as far as the line rate allows, until Finish queues the
 * end line. The fault switches in options_ take effect along that path. Public methods take the
 * mutex and the private helpers rely on it being held, while changed_ wakes threads that wait for
 * sent bytes.
 */
#include "tools/simulator/DownloadProtocolHandler.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Paths.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tools/simulator/ReplyScript.h"
#include "tools/simulator/SimulatorLink.h"

namespace simulator {

namespace {

constexpr uint16_t kBlockMessageId = 9188;
constexpr size_t kHeaderLength = 28;

// Overwrites bytes in place, lowest first, so the string must already reach at + count. 9188
// becomes E4 23.
void PutLe(std::string& bytes, size_t at, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A word that is not a number counts as not given: a garbled command must not end the receiver.
uint64_t NumberAt(const std::vector<std::string>& words, size_t index, uint64_t fallback) {
  if (index >= words.size()) return fallback;
  const std::string& word = words[index];
  uint64_t value = 0;
  // Parsing stops at the first character that is not a digit, so the end check turns "12x" into
  // the fallback. A value too large for 64 bits gives the fallback too.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size() ? value : fallback;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

DownloadProtocolHandler::DownloadProtocolHandler(std::string folder, Options options)
    : folder_(std::move(folder)), options_(std::move(options)) {}

void DownloadProtocolHandler::SetAlias(const std::string& name, const std::string& alias) {
  std::lock_guard lock(mutex_);
  aliases_[name] = alias;
}

void DownloadProtocolHandler::SetStationId(const std::string& name, const std::string& id) {
  std::lock_guard lock(mutex_);
  // An empty id: the file has none, and no "<attr s" line lists it.
  if (id.empty())
    stationIds_.erase(name);
  else
    stationIds_[name] = id;
}

// Names are not checked for duplicates: one added twice is listed twice, and a download uses the
// size added last.
void DownloadProtocolHandler::AddListedName(const std::string& name, uint32_t size) {
  std::lock_guard lock(mutex_);
  extraNames_.emplace_back(name, size);
}

// Replaces the switches as a whole, which also arms again those that a transfer has used up. A
// running transfer follows the new values from its next block.
void DownloadProtocolHandler::SetOptions(const Options& options) {
  std::lock_guard lock(mutex_);
  options_ = options;
}

bool DownloadProtocolHandler::WaitForSentUpTo(uint64_t bytes,
                                              std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Returns at once if the count is already reached, and false on timeout. The count outlives its
  // transfer and changes only when another one starts or sends.
  return changed_.wait_for(lock, timeout, [&] { return sentUpTo_ >= bytes; });
}

std::vector<std::string> DownloadProtocolHandler::DownloadCommands() const {
  std::lock_guard lock(mutex_);
  return downloadCommands_;
}

std::map<std::string, std::string> DownloadProtocolHandler::StationIds() const {
  std::lock_guard lock(mutex_);
  return stationIds_;
}

bool DownloadProtocolHandler::Transferring() const {
  std::lock_guard lock(mutex_);
  return transfer_.has_value();
}

// Text lines count against the line budget as well as blocks, because they share the same line.
void DownloadProtocolHandler::Queue(SimulatorLink& link, const std::string& bytes) {
  queuedSincePaceStart_ += bytes.size();
  link.Send(bytes);
}

bool DownloadProtocolHandler::OnCommand(const std::string& command, SimulatorLink& link) {
  std::lock_guard lock(mutex_);
  bool stop = command == "stopdownload";
  // Once OnTick has switched the link's echo off, this handler has to write the echo itself,
  // before any answer. Commands it then declines with false have been echoed too.
  if (echoTaken_) {
    // The echo of a stop cuts the block that is on its way.
    if (stop && transfer_) {
      // The header announces a full block but half the frame goes out: with 4096-byte blocks, 2064
      // of 4128 bytes, followed directly by the echo text.
      std::string frame = BlockFrame(transfer_->position, std::string(options_.blockSize, 'x'));
      Queue(link, frame.substr(0, frame.size() / 2));
    }
    Queue(link, "Input: - " + command + "\r\n");
  }
  if (command == "readfilelist") {
    SendList(link);
  } else if (command == "showconfig datalog") {
    char line[512];
    std::snprintf(line, sizeof line,
                  "<datalog media(%s) mediafreespace(%llu) filename(%s) filesize(%llu) "
                  "filestate(%s)\r\n",
                  options_.medium.c_str(), static_cast<unsigned long long>(options_.freeSpaceKb),
                  options_.logFileName.c_str(),
                  static_cast<unsigned long long>(options_.logFileSize),
                  logFileOpen_ ? "open" : "close");
    Queue(link, line);
  } else if (command == "logfile open" || command == "logfile close") {
    logFileOpen_ = command == "logfile open";
  } else if (command.starts_with("downloadfile ")) {
    // Recorded before the name is looked up, so refused downloads appear in DownloadCommands as
    // well.
    downloadCommands_.push_back(command);
    StartTransfer(command.substr(13), link);
  } else if (stop) {
    transfer_.reset();
  } else if (command.starts_with("unlinkfile ")) {
    Unlink(command.substr(11));
  } else if (command.starts_with("filestxid ")) {
    const std::vector<std::string> words = SplitWords(command.substr(10));
    // Any other number of words changes nothing, yet the command still counts as handled.
    if (words.size() == 2) stationIds_[words[0]] = words[1];
  } else {
    return false;
  }
  changed_.notify_all();
  return true;
}

void DownloadProtocolHandler::SendList(SimulatorLink& link) {
  std::vector<std::tuple<std::string, uint64_t, time_t>> files;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    if (!entry.is_regular_file(error)) continue;
    struct stat info {};
    std::string path = entry.path().string();
    if (::stat(path.c_str(), &info) != 0) continue;
    files.emplace_back(entry.path().filename().string(), info.st_size, info.st_mtime);
  }
  // Directory order is unspecified; sorting by name keeps the list numbers repeatable.
  std::sort(files.begin(), files.end());
  // Listed names without a file carry a date a receiver could have (2020-01-01).
  for (const auto& [name, size] : extraNames_) files.emplace_back(name, size, time_t{1577836800});
  int index = 1;
  for (const auto& [name, size, when] : files) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char line[512];
    // Times are in UTC and without leading zeros, so an added name shows 2020/1/1 0:0.
    std::snprintf(line, sizeof line, "<%d %s %d/%d/%d %d:%d %llu\r\n", index++, name.c_str(),
                  utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  static_cast<unsigned long long>(size));
    Queue(link, line);
  }
  for (const auto& [name, alias] : aliases_) Queue(link, "<attr d " + name + " " + alias + "\r\n");
  for (const auto& [name, id] : stationIds_) Queue(link, "<attr s " + name + " " + id + "\r\n");
}

void DownloadProtocolHandler::StartTransfer(const std::string& arguments, SimulatorLink& link) {
  const std::vector<std::string> words = SplitWords(arguments);
  if (words.empty()) return;
  const std::string& name = words[0];
  // Left unset for a missing file, which differs from an empty one: an empty file still gets its
  // begin and end lines.
  std::optional<std::string> data;
  for (const auto& [extra, size] : extraNames_)
    if (extra == name) data = std::string(size, 'e');
  std::string path = folder_ + "/" + name;
  struct stat info {};
  // An added name wins over a real file of the same name. The name check comes before the path is
  // used, and folders are refused.
  if (!data && platform::IsSafeFileName(name) && ::stat(path.c_str(), &info) == 0 &&
      S_ISREG(info.st_mode))
    data = ReadWhole(path);
  if (!data) {
    // A refused request also ends the transfer that was running.
    transfer_.reset();
    Queue(link, "<Requested file does not exist!\r\n");
    return;
  }
  // An offset past the end is cut to the file size: 5000 into a 3000-byte file begins at 3000, and
  // no data block follows.
  const uint64_t offset = std::min<uint64_t>(NumberAt(words, 1, 0), data->size());
  const uint64_t third = NumberAt(words, 2, options_.thirdValue);
  // Pacing restarts only when no transfer is running. One that replaces another keeps the count,
  // so bytes already queued still weigh on the budget.
  if (!transfer_) {
    paceStart_ = std::chrono::steady_clock::now();
    queuedSincePaceStart_ = 0;
  }
  Queue(link, "<BEGINTRANSFER " + name + " " + std::to_string(offset) + " " +
                  std::to_string(third) + "\r\n");
  transfer_ = Transfer{name, std::move(*data), offset};
  sentUpTo_ = offset;
}

void DownloadProtocolHandler::Unlink(const std::string& name) {
  if (!platform::IsSafeFileName(name)) return;
  std::error_code error;
  // A failed removal is ignored. A running transfer of that file goes on, since its bytes are
  // already in memory.
  std::filesystem::remove(folder_ + "/" + name, error);
}

void DownloadProtocolHandler::OnTick(std::chrono::steady_clock::time_point now,
                                     SimulatorLink& link) {
  std::lock_guard lock(mutex_);
  // Happens once, and the echo stays with this handler even if the option is cleared later.
  if (options_.stopEchoInsideBlock && !echoTaken_) {
    link.SetEcho(false);
    echoTaken_ = true;
  }
  if (!transfer_ || transfer_->stalled) return;
  auto elapsed = std::chrono::duration<double>(now - paceStart_).count();
  // Ten line bits are reckoned per byte. At 115200 baud, half a second gives 5760 bytes plus the
  // 8192 lead, 13952 in all, so a fourth 4128-byte frame still goes out and a fifth waits.
  double budget = elapsed * link.Baud() / 10.0 + options_.leadBytes;
  // transfer_ is tested on each round because SendNextBlock may end it.
  while (transfer_ && queuedSincePaceStart_ < budget)
    if (!SendNextBlock(link)) break;
}

bool DownloadProtocolHandler::SendNextBlock(SimulatorLink& link) {
  Transfer& t = *transfer_;
  if (options_.stallAt && t.position >= *options_.stallAt) {
    // Cleared so that the next download runs through. The stalled transfer itself stays in place
    // and counts as transferring until a stop or another download.
    options_.stallAt.reset();
    t.stalled = true;
    return false;
  }
  if (options_.interruptAt && t.position >= *options_.interruptAt) {
    options_.interruptAt.reset();
    Queue(link, "<INTERRUPTTRANSFER " + t.name + "\r\n");
    transfer_.reset();
    return false;
  }
  if (options_.emptyBlockAt && !t.emptySent && t.position >= *options_.emptyBlockAt) {
    // Marked per transfer while the option stays set, so each later transfer sends its own empty
    // block. The position does not move, and the real block follows on the next call.
    t.emptySent = true;
    Queue(link, BlockFrame(t.position, {}));
    return true;
  }
  if (t.position >= t.data.size()) {
    Finish(link);
    return false;
  }
  // The last block may be short: 10000 bytes go out as 4096, 4096 and 1808.
  size_t length = std::min<uint64_t>(options_.blockSize, t.data.size() - t.position);
  std::string frame = BlockFrame(t.position, std::string_view(t.data).substr(t.position, length));
  Queue(link, frame);
  // Needs an exact match, unlike the switches above: with 4096-byte blocks from 0, 8192 is
  // repeated but 5000 never is.
  if (options_.repeatBlockAt && !t.repeatSent && t.position == *options_.repeatBlockAt) {
    t.repeatSent = true;
    Queue(link, frame);
  }
  t.position += length;
  sentUpTo_ = t.position;
  changed_.notify_all();
  return true;
}

void DownloadProtocolHandler::Finish(SimulatorLink& link) {
  // Signed arithmetic lets a negative delta shrink the size, and the end line never announces less
  // than 0.
  int64_t announced = static_cast<int64_t>(transfer_->data.size()) + options_.announcedSizeDelta;
  options_.announcedSizeDelta = 0;
  Queue(link, "<ENDTRANSFER " + std::to_string(std::max<int64_t>(0, announced)) + "\r\n");
  transfer_.reset();
}

// Header bytes not set here stay zero. The length field holds two bytes and the offset four, which
// limits both values. The checksum covers header and data, and an empty block is 32 bytes long.
std::string DownloadProtocolHandler::BlockFrame(uint64_t offset, std::string_view data) const {
  std::string frame(kHeaderLength, '\0');
  frame[0] = static_cast<char>(0xAA);
  frame[1] = 0x44;
  frame[2] = 0x12;
  frame[3] = static_cast<char>(kHeaderLength);
  PutLe(frame, 4, kBlockMessageId, 2);
  PutLe(frame, 8, data.size(), 2);
  PutLe(frame, 16, offset, 4);
  frame.append(data);
  uint32_t crc = Crc32(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  std::string tail(4, '\0');
  PutLe(tail, 0, crc, 4);
  return frame + tail;
}

}  // namespace simulator
