/*
 * Turns the shared bring-up flags into queries and the receiver's answers back into flags.
 * OnLinkOpened and OnCycle both send through MakeSends, while OnLine clears the flag a reply was
 * awaited for, which also stops the repeats. A version reply leads either straight to ready, on
 * USB, or to a pending switch; a serial configuration reply completes the bring-up.
 */
#include "logfetcher/BringUpReplies.h"

#include <string>
#include <utility>

#include "logfetcher/LogfetcherMessages.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/ILinkSink.h"

namespace {

constexpr std::string_view kVersionQuery = "\r\nlog versiona\r\n";
constexpr std::string_view kConfirmationQuery = "\r\nlog serialconfiga\r\n";
constexpr std::string_view kVersionReply = "#VERSIONA,";
constexpr std::string_view kSerialConfigReply = "#SERIALCONFIGA,";
// Characters 10 to 12 of the version line: the receiver port that answered.
constexpr size_t kPortField = 10;

std::string SpeedCommand(int baud) {
  return platform::Format("\r\nCOM %d\r\nCOM %d\r\n", baud, baud);
}

}  // namespace

BringUpReplies::BringUpReplies(BringUpState& state, ILinkSink& sink, SendFunction send)
    : state_(state), sink_(sink), send_(std::move(send)) {}

void BringUpReplies::OnLinkOpened(uint64_t nowMs) {
  MakeSends(nowMs);
}

void BringUpReplies::OnCycle(uint64_t nowMs) {
  // The comparison is strict, so a cycle exactly 500 ms after the last sends still waits for the
  // next one.
  if (nowMs - lastSendsMs_ > kSendIntervalMs) MakeSends(nowMs);
}

void BringUpReplies::MakeSends(uint64_t nowMs) {
  lastSendsMs_ = nowMs;
  if (state_.versionQueryPending || state_.resetState == Resetting) send_(kVersionQuery);
  if (state_.confirmationPending) SendConfirmationQuery();
}

// Nine queries, 500 ms apart; then the timer is told that the new rate was never confirmed.
void BringUpReplies::SendConfirmationQuery() {
  // The counter drops before the test: from 10, the values 9 to 1 each send a query, and the tenth
  // call reaches 0, refills the counter and gives up.
  if (--state_.confirmationCounter > 0) {
    send_(kConfirmationQuery);
    return;
  }
  state_.confirmationCounter = BringUpState::kConfirmationQueries;
  state_.confirmationPending = false;
  state_.switchFailed = true;
}

bool BringUpReplies::OnLine(std::string_view line) {
  if (platform::StartsWithNoCase(line, kVersionReply)) {
    // The same reply also proves a finished reset, so the bring-up's own query takes it first.
    if (state_.versionQueryPending) {
      OnVersion(line);
      return true;
    }
    if (state_.resetState == Resetting) {
      state_.resetState = ResetConfirmed;
      sink_.ShowMessageBox("Reset OK!");
      return true;
    }
    return false;
  }
  if (platform::StartsWithNoCase(line, kSerialConfigReply) && state_.confirmationPending) {
    state_.confirmationPending = false;
    state_.ready = true;
    return true;
  }
  return false;
}

// A receiver on USB keeps its rate: the speed box shows "current" and the link is ready at once.
void BringUpReplies::OnVersion(std::string_view line) {
  state_.versionQueryPending = false;
  int linkBaud = state_.linkBaud;
  int unknown = 0;
  // Succeeds only while startBaud is 0, so a later scan in the same run cannot overwrite the first
  // rate found.
  state_.startBaud.compare_exchange_strong(unknown, linkBaud);
  // The prefix fills characters 0 to 9, so three port characters need a line of at least 13.
  if (line.size() >= kPortField + 3 && platform::EqualsNoCase(line.substr(kPortField, 3), "USB")) {
    state_.chosenRate = 0;
    sink_.Post(MakeLinkMessage(LinkTarget::MainFrame, WM_USB_LINK));
    state_.ready = true;
    return;
  }
  int chosen = state_.chosenRate;
  if (chosen != 0 && chosen != linkBaud) send_(SpeedCommand(chosen));
  state_.tickResetRequest = true;
  // Set after tickResetRequest, so a thread that sees the switch pending finds that request
  // already made.
  state_.switchPending = true;
}
