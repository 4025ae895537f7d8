#pragma once
// What the dialog's 1 s timer and the link thread share while they bring the link up: each value
// is read and written whole, without a lock.

#include <array>
#include <atomic>
#include <cstddef>

// The rates tried one after the other, 8 s each, to find the receiver.
inline constexpr std::array<int, 6> kScanBauds = {115200, 921600, 38400, 460800, 230400, 9600};

// The speed box from top to bottom; 0 keeps the receiver's present rate.
inline constexpr std::array<int, 5> kSpeedChoices = {921600, 460800, 230400, 115200, 0};
inline constexpr int kCurrentSpeedSelection = 4;

enum ResetState : int { ResetConfirmed = -1, ResetNone = 0, Resetting = 1 };

struct BringUpState {
  static constexpr int kConfirmationQueries = 10;

  std::atomic<bool> active{false};
  // Ticks since the last event.
  std::atomic<int> tick{0};
  // The wait cursor; Start is disabled meanwhile.
  std::atomic<bool> busy{false};
  // The link thread has the serial link open.
  std::atomic<bool> linkUp{false};
  // The rate at which the link is (to be) opened.
  std::atomic<int> linkBaud{kScanBauds[0]};
  std::atomic<int> chosenRate{0};
  // The rate at which the receiver was first found in this run; 0 until then.
  std::atomic<int> startBaud{0};
  std::atomic<int> scanIndex{0};
  std::atomic<bool> versionQueryPending{false};
  std::atomic<bool> switchPending{false};
  std::atomic<bool> confirmationPending{false};
  std::atomic<int> confirmationCounter{kConfirmationQueries};
  std::atomic<bool> ready{false};
  std::atomic<bool> tickResetRequest{false};
  // The receiver never confirmed the new rate; the timer ends the bring-up.
  std::atomic<bool> switchFailed{false};
  std::atomic<int> resetState{ResetNone};
};

// The position of a rate in the scan table; 0 for a rate it does not hold.
inline std::size_t ScanIndexOf(int baud) {
  for (std::size_t i = 0; i < kScanBauds.size(); ++i)
    if (kScanBauds[i] == baud) return i;
  return 0;
}
