/*
 * Brings up a serial link as a state machine: it scans for the receiver's baud rate, switches to
 * the chosen one, and can reset the receiver. Start prepares the shared BringUpState and sets
 * active, and from then on each Tick moves the work on. Nothing here raises switchPending, ready,
 * switchFailed or ResetConfirmed; the steps wait for the state to show them and then clear them.
 * Scan, switch and reset share one tick counter, so each needs it to start from 0.
 */
#include "logfetcher/BaudBringUp.h"

#include "logfetcher/IBringUpLink.h"
#include "logfetcher/IBringUpView.h"
#include "platform/MessageBoxTypes.h"

namespace {

constexpr const char* kResetCommand = "\r\nreset\r\nreset\r\n";
constexpr const char* kWarning = "Warning";

std::string WithBaud(const char* prefix, int baud, const char* suffix = "") {
  return prefix + std::to_string(baud) + suffix;
}

}  // namespace

BaudBringUp::BaudBringUp(BringUpState& state, IBringUpLink& link, IBringUpView& view)
    : state_(state), link_(link), view_(view) {}

// A speed selection out of range falls back to the current-speed entry. A chosen rate of 0 means
// keeping whatever rate the scan finds.
void BaudBringUp::Start(const std::string& portName, int speedSelection) {
  if (speedSelection < 0 || speedSelection >= static_cast<int>(kSpeedChoices.size()))
    speedSelection = kCurrentSpeedSelection;
  int chosen = kSpeedChoices[static_cast<size_t>(speedSelection)];
  state_.chosenRate = chosen;
  if (portName.empty()) {
    view_.Message("Please select the port.", "", platform::MB_OK);
    return;
  }
  // Only a link that is up can be reused; without one "current" must scan like any other rate.
  if (state_.linkUp && (state_.linkBaud == chosen || chosen == 0)) {
    view_.ShowDownloadWindow(false);
    return;
  }
  if (state_.resetState != ResetNone) {
    view_.Message("Please wait for finish Reset!", "", platform::MB_OK);
    return;
  }
  view_.SetBusy(true);
  state_.busy = true;
  if (state_.linkUp) {
    view_.HideDownloadWindow();
    view_.ShowProgress(WithBaud("close serail (baudrate ", state_.linkBaud, ")"));
    state_.active = false;
    StopLink();
  } else {
    // Only a start without a link goes back to the first scan rate; otherwise the scan begins at
    // the index last used.
    state_.scanIndex = 0;
  }
  link_.SetPortName(portName);
  view_.ShowProgress(chosen ? WithBaud("open serail (baudrate ", chosen, ")")
                            : std::string("open serail (current baudrate)"));
  state_.versionQueryPending = true;
  portOpenedInScan_ = false;
  state_.switchPending = false;
  state_.tick = 0;
  state_.confirmationPending = false;
  state_.switchFailed = false;
  state_.ready = false;
  // Set last, because Tick returns at once until then and must not work on half-prepared state.
  state_.active = true;
}

void BaudBringUp::Tick() {
  if (!state_.active) return;
  ++state_.tick;
  view_.AppendProgressDot();
  // A restart request overrides the increment above, so this pass sees 0 and the next one sees 1.
  if (state_.tickResetRequest.exchange(false)) state_.tick = 0;
  // A scan that ran out of rates has already ended the bring-up, so no later step may run.
  if (state_.versionQueryPending && !ScanStep()) return;
  if (state_.switchPending) SwitchStep();
  if (state_.switchFailed.exchange(false)) {
    SwitchFailedStep();
    return;
  }
  if (state_.ready) ReadyStep();
  if (state_.resetState != ResetNone) ResetStep();
}

// False when the scan has tried every rate and the bring-up ended.
bool BaudBringUp::ScanStep() {
  state_.linkBaud = kScanBauds[static_cast<size_t>(state_.scanIndex)];
  // Asked on every tick: after a rate times out and StopLink withdraws the request, the next tick
  // asks again at the new rate.
  link_.RequestConnect();
  view_.ShowProgress(WithBaud("scan baudrate ", state_.linkBaud));
  // Lets the closing message tell a silent receiver from a port that did not open.
  if (state_.linkUp) portOpenedInScan_ = true;
  if (state_.tick != kScanTicks) return true;
  StopLink();
  state_.tick = 0;
  if (state_.scanIndex < static_cast<int>(kScanBauds.size()) - 1) {
    ++state_.scanIndex;
    return true;
  }
  state_.scanIndex = 0;
  state_.versionQueryPending = false;
  EndBringUp();
  view_.Message(portOpenedInScan_ ? "The receiver did not answer at any baudrate, check the "
                                    "receiver's power and cable."
                                  : "Failed to open serial, check the dev.",
                kWarning, platform::MB_OK);
  return false;
}

// With no rate to change, this goes straight on to confirmation. A real change waits for tick 1,
// so when Tick has just taken a restart request the link reopens one pass later.
void BaudBringUp::SwitchStep() {
  int chosen = state_.chosenRate;
  bool keepRate = state_.linkBaud == chosen || chosen == 0;
  if (!keepRate && state_.tick != 1) return;
  if (!keepRate) {
    StopLink();
    state_.linkBaud = chosen;
    link_.RequestConnect();
    view_.ShowProgress(WithBaud("switch baudrate ", chosen));
    // Keeps the scan index in line with the new rate, so a later Start from this link tries it
    // first.
    state_.scanIndex = static_cast<int>(ScanIndexOf(chosen));
  }
  state_.switchPending = false;
  state_.confirmationCounter = BringUpState::kConfirmationQueries;
  state_.confirmationPending = true;
  state_.tick = 0;
}

// The receiver's rate is unknown now, so the link is closed; the next Start scans again.
void BaudBringUp::SwitchFailedStep() {
  state_.confirmationPending = false;
  StopLink();
  // The bring-up ends before the message, so a Tick that runs while the box is open does nothing.
  EndBringUp();
  view_.Message("Failed to change serial baudrate, ty agian.(close serial and reopen)", "",
                platform::MB_OK);
}

void BaudBringUp::ReadyStep() {
  state_.tick = 0;
  state_.ready = false;
  EndBringUp();
  view_.ShowDownloadWindow(true);
}

// Works by tick count: close the link, reopen it at the start rate, then give up. A confirmation
// ends it at any tick, and both endings return to ResetNone, which lets Start and Close work
// again.
void BaudBringUp::ResetStep() {
  if (state_.resetState == ResetConfirmed) {
    state_.active = false;
    state_.tick = 0;
    state_.resetState = ResetNone;
    return;
  }
  int tick = state_.tick;
  if (tick == kResetCloseTick) {
    StopLink();
    view_.ShowProgress(WithBaud("close baudrate ", state_.linkBaud));
  } else if (tick == kResetReopenTick) {
    state_.linkBaud = state_.startBaud.load();
    link_.RequestConnect();
    view_.ShowProgress(WithBaud("switch baudrate ", state_.linkBaud));
  } else if (tick > kResetGiveUpTick) {
    state_.active = false;
    state_.tick = 0;
    state_.resetState = ResetNone;
    view_.Message("Failed to Reset! Try again or poweroff.", "", platform::MB_OK);
  }
}

bool BaudBringUp::Close() {
  if (state_.resetState != ResetNone) {
    view_.Message("Please wait reset finish!", "", platform::MB_OK);
    return false;
  }
  // A start rate of 0 counts as nothing to restore, so no question is asked.
  if (state_.startBaud != 0 && state_.startBaud != state_.linkBaud) {
    // Asked only when a Yes can send the reset; else the user is told what is left as it is.
    if (std::optional<std::string> refusal = ResetRefusal()) {
      view_.Message(WithBaud("Baudrate has been changed from start (", state_.startBaud.load(),
                             ") and can not be restored now: ") +
                        *refusal,
                    kWarning, platform::MB_OK);
      return true;
    }
    int answer = view_.Message("Baudrate has been changed from start. Answer (YES) to restore it.",
                               kWarning, platform::MB_YESNO);
    if (answer == platform::IDYES) {
      ResetReceiver();
      // The program ends next: the reset command must have left before the link goes.
      if (state_.resetState == Resetting) link_.WaitForSend();
    }
  }
  return true;
}

std::optional<std::string> BaudBringUp::ResetRefusal() const {
  // Also covers a running reset, because ResetReceiver sets active and ResetStep clears it at the
  // end.
  if (state_.active) return "Serial is scanning, try again when it's finish.";
  if (!state_.linkUp) return "Connection is not connected, please open serial!";
  return std::nullopt;
}

void BaudBringUp::ResetReceiver() {
  if (std::optional<std::string> refusal = ResetRefusal()) {
    view_.Message(*refusal, "", platform::MB_OK);
    return;
  }
  link_.Send(kResetCommand);
  state_.active = true;
  state_.tick = 0;
  state_.resetState = Resetting;
}

void BaudBringUp::StopSerial() {
  if (state_.resetState != ResetNone) {
    view_.Message("Please wait for finish Reset!", "", platform::MB_OK);
    return;
  }
  state_.active = false;
  StopLink();
}

void BaudBringUp::StopLink() {
  // Withdrawn before the stop, so that a waiting connect request does not bring the link up again.
  link_.WithdrawConnect();
  link_.StopLink();
  state_.linkUp = false;
}

void BaudBringUp::EndBringUp() {
  state_.active = false;
  state_.busy = false;
  view_.SetBusy(false);
}
