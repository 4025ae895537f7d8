#pragma once
// The receiver's file-download side: it serves the real files of a folder as the receiver's
// logged files (file list, "<attr" lines, "<datalog"), sends a file as 9188 block frames from
// an offset, stops on "stopdownload" (blocks already on the way still arrive), deletes on
// "unlinkfile", keeps station ids from "filestxid" and opens and closes its own log file on
// "logfile". Faults of a real link are switches.

#include "tools/simulator/CommandHandler.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace simulator {

class DownloadProtocolHandler : public CommandHandler {
 public:
  struct Options {
    uint32_t blockSize = 4096;
    // The begin line's third value.
    uint32_t thirdValue = 32768;
    // Added once to the size an end line announces (positive: the file ends short).
    int64_t announcedSizeDelta = 0;
    // The transfer goes silent once this many bytes of the file were sent (watchdog).
    std::optional<uint64_t> stallAt;
    // An "<INTERRUPTTRANSFER " line in place of the rest once this many bytes were sent.
    std::optional<uint64_t> interruptAt;
    // One empty block goes out before the block at this offset.
    std::optional<uint64_t> emptyBlockAt;
    // The block at this offset is sent twice (an offset the program does not expect).
    std::optional<uint64_t> repeatBlockAt;
    // The stop echo cuts the block on the way, as the receiver's echo does.
    bool stopEchoInsideBlock = false;
    // Blocks are kept this far ahead of the line, so a stop still finds some on the way.
    uint32_t leadBytes = 8192;
    std::string medium = "EMMC";
    uint64_t freeSpaceKb = 7340032;
    // The receiver's own log file, opened and closed by "logfile open" / "logfile close".
    std::string logFileName = "0115log.dat";
    uint64_t logFileSize = 4096;
  };

  DownloadProtocolHandler(std::string folder, Options options);

  // Listed with the files of the folder: "<attr d" and "<attr s" lines after the list (an
  // empty station id removes the file's id).
  void SetAlias(const std::string& name, const std::string& alias);
  void SetStationId(const std::string& name, const std::string& id);
  // A list entry without a file behind it (a name the program must refuse).
  void AddListedName(const std::string& name, uint32_t size);
  void SetOptions(const Options& options);

  bool OnCommand(const std::string& command, SimulatorLink& link) override;
  void OnTick(std::chrono::steady_clock::time_point now, SimulatorLink& link) override;

  // Waits until the current transfer has sent that many bytes of its file (its offset included).
  bool WaitForSentUpTo(uint64_t bytes, std::chrono::milliseconds timeout) const;
  std::vector<std::string> DownloadCommands() const;
  std::map<std::string, std::string> StationIds() const;
  bool Transferring() const;

 private:
  struct Transfer {
    std::string name;
    std::string data;
    uint64_t position = 0;
    bool stalled = false;
    bool emptySent = false;
    bool repeatSent = false;
  };

  void SendList(SimulatorLink& link);
  void StartTransfer(const std::string& arguments, SimulatorLink& link);
  void Unlink(const std::string& name);
  bool SendNextBlock(SimulatorLink& link);
  void Finish(SimulatorLink& link);
  std::string BlockFrame(uint64_t offset, std::string_view data) const;
  void Queue(SimulatorLink& link, const std::string& bytes);

  std::string folder_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Options options_;
  std::map<std::string, std::string> aliases_;
  std::map<std::string, std::string> stationIds_;
  std::vector<std::pair<std::string, uint32_t>> extraNames_;
  std::vector<std::string> downloadCommands_;
  std::optional<Transfer> transfer_;
  uint64_t sentUpTo_ = 0;
  bool logFileOpen_ = false;

  // The line budget: bytes queued since the pacing start, against the line rate.
  std::chrono::steady_clock::time_point paceStart_{};
  uint64_t queuedSincePaceStart_ = 0;
  bool echoTaken_ = false;
};

}  // namespace simulator
