// Logfetcher's bring-up over the receiver's answers: the first byte sets what is awaited (the
// version, the confirmation, a reset), the rate chosen and the rate of the link; each further
// line is an answer, with the queries' 500 ms cycle between lines. Whatever the receiver says,
// the program sends only its own queries and the speed command of the rate chosen, takes only
// an awaited answer, and is ready only once the receiver was found on USB or confirmed its rate.

#include "logfetcher/BringUpReplies.h"
#include "logfetcher/BringUpState.h"
#include "platform/TextFormat.h"
#include "tests/fuzz/DroppingLinkSink.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace {

bool IsOwnSend(std::string_view bytes, int chosenRate) {
  const std::string speed = platform::Format("\r\nCOM %d\r\nCOM %d\r\n", chosenRate, chosenRate);
  return bytes == "\r\nlog versiona\r\n" || bytes == "\r\nlog serialconfiga\r\n" ||
         (chosenRate != 0 && bytes == speed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  BringUpState state;
  state.versionQueryPending = (choice & 1) != 0;
  state.confirmationPending = (choice & 2) != 0;
  state.resetState = (choice & 4) ? Resetting : ResetNone;
  const int chosen = kSpeedChoices[(choice >> 3) % kSpeedChoices.size()];
  state.chosenRate = chosen;
  state.linkBaud = kScanBauds[(choice >> 5) % kScanBauds.size()];
  DroppingLinkSink sink;
  BringUpReplies replies(state, sink, [&](std::string_view bytes) {
    fuzz::Check(IsOwnSend(bytes, chosen),
                "the bring-up sends only its queries and the rate chosen");
    return true;
  });
  uint64_t now = 1000;
  replies.OnLinkOpened(now);
  for (std::string_view line : fuzz::Lines(fuzz::Text(data + 1, size - 1))) {
    const bool versionAwaited = state.versionQueryPending || state.resetState == Resetting;
    const bool confirmationAwaited = state.confirmationPending;
    const bool wasReady = state.ready;
    const bool taken = replies.OnLine(line);
    const bool isVersion = platform::StartsWithNoCase(line, "#VERSIONA,");
    const bool isConfirmation = platform::StartsWithNoCase(line, "#SERIALCONFIGA,");
    fuzz::Check(!taken || (isVersion && versionAwaited) || (isConfirmation && confirmationAwaited),
                "only an awaited answer is taken");
    fuzz::Check(wasReady || !state.ready || (taken && (isConfirmation || isVersion)),
                "the link becomes ready only on an answer");
    fuzz::Check(state.startBaud == 0 || state.startBaud == state.linkBaud,
                "the rate the receiver was found at is the link's");
    now += BringUpReplies::kSendIntervalMs + 1;
    replies.OnCycle(now);
  }
  return 0;
}
