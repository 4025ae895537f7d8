#pragma once
// The receiver's firmware-update side: it answers "log versiona" with its version record,
// takes "freset ...", plays the boot loader (handshake, XMODEM-1K receive) and then reports its
// flashing progress and verdict with the receiver's text tokens. The handshake values come from
// the program's own protocol header, so both sides always agree.

#include "tools/simulator/CommandHandler.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

class BootLoaderMode : public CommandHandler {
 public:
  enum class Verdict { Success, Failed, VersionMismatch, PreviousFailed, Silent };
  enum class State { Normal, BootLoader, Answered, AwaitTransfer, Receiving, Flashing };

  struct Options {
    int normalBaud = 230400;        // where the receiver answers "log versiona"
    std::string bootField = "3.1";  // the version record's boot-version field
    Verdict verdict = Verdict::Success;
    std::chrono::milliseconds requestInterval{1000};
    std::chrono::milliseconds progressStep{100};
    // When set, each flashing token after the first also waits until this holds: a test's way
    // to have every token seen by a program that looks at the latest one only. Called on the
    // simulator's thread.
    std::function<bool()> nextTokenWhen;
  };

  explicit BootLoaderMode(Options options);

  // The verdict of a command-line name: success, failed, version-mismatch, previous-failure,
  // silent; nothing for any other name.
  static std::optional<Verdict> VerdictNamed(std::string_view name);

  // Call once after ReceiverSimulator::AddHandler: sets the receiver's normal rate.
  void Install(SimulatorLink& link);

  bool OnCommand(const std::string& command, SimulatorLink& link) override;
  void OnBytes(std::string_view bytes, SimulatorLink& link) override;
  void OnTick(std::chrono::steady_clock::time_point now, SimulatorLink& link) override;

  State CurrentState() const;
  std::string ResetCommand() const;  // the first "freset ..." seen
  int AnnouncedBaud() const;         // from the handshake record; 0 before it
  int AnnouncedSizeKb() const;
  std::string ReceivedFile() const;  // the data of every accepted block
  // Waits for a state, for tests.
  bool WaitForState(State state, std::chrono::milliseconds timeout) const;

 private:
  void EnterBootLoader(const std::string& command, SimulatorLink& link);
  void ScanHandshake(SimulatorLink& link);
  void ReceiveBlocks(SimulatorLink& link);
  void Answer(uint8_t byte, SimulatorLink& link);
  void StartFlashing(SimulatorLink& link);
  void ContinueFlashing(std::chrono::steady_clock::time_point now, SimulatorLink& link);
  void BackToNormal(SimulatorLink& link);
  std::string VersionRecord() const;

  const Options options_;
  mutable std::mutex mutex_;
  State state_ = State::Normal;
  std::string resetCommand_;
  int announcedBaud_ = 0;
  int announcedSizeKb_ = 0;
  std::string input_;
  std::string file_;
  uint8_t expectedBlock_ = 1;
  bool blockSeen_ = false;
  int canCount_ = 0;
  std::chrono::steady_clock::time_point lastRequest_{};
  std::chrono::steady_clock::time_point lineFree_{};
  std::vector<std::string> flashTokens_;
  size_t nextToken_ = 0;
  std::chrono::steady_clock::time_point nextTokenDue_{};
};

}  // namespace simulator
