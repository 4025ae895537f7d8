#pragma once
// The window thread's side of the bring-up: Start, the 1 s tick that scans for the receiver's
// rate, switches it and waits for the confirmation, the restore offered on close and the
// receiver reset. The link thread's side is BringUpReplies; both meet in BringUpState.

#include <optional>
#include <string>

#include "logfetcher/BringUpState.h"

class IBringUpLink;
class IBringUpView;

class BaudBringUp {
 public:
  static constexpr int kScanTicks = 8;
  static constexpr int kResetCloseTick = 1;
  static constexpr int kResetReopenTick = 8;
  static constexpr int kResetGiveUpTick = 15;

  BaudBringUp(BringUpState& state, IBringUpLink& link, IBringUpView& view);

  // The Start button, with the port text and the speed box's selection.
  void Start(const std::string& portName, int speedSelection);
  // Every 1000 ms; does nothing unless a bring-up runs.
  void Tick();
  // Closing the dialog: false keeps it open. Offers to restore the receiver's first rate.
  bool Close();
  void ResetReceiver();
  // The "stop the serial link" command.
  void StopSerial();

 private:
  void StopLink();
  void EndBringUp();
  bool ScanStep();
  void SwitchStep();
  void SwitchFailedStep();
  void ReadyStep();
  void ResetStep();
  // Why the reset could not go out now, or nothing when it can.
  std::optional<std::string> ResetRefusal() const;

  BringUpState& state_;
  IBringUpLink& link_;
  IBringUpView& view_;
  // Whether the port opened at any rate of this scan: a scan that ends without an answer then
  // says the receiver is silent, not that the port failed.
  bool portOpenedInScan_ = false;
};
