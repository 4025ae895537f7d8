/*
 * Waits for an event in short slices and handles pending wx events between them, until the event
 * is set or a time limit passes.
 */
#include "stationdesk/core/PumpingWait.h"

#include <wx/app.h>

#include <chrono>

namespace {

constexpr int kSliceMs = 10;

}  // namespace

bool WaitPumpingMessages(const platform::ManualResetEvent& event, int totalMs, int quietMs) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto lastMessage = start;
  while (!event.Wait(kSliceMs)) {
    auto now = Clock::now();
    if (wxTheApp && wxTheApp->HasPendingEvents()) {
      wxTheApp->ProcessPendingEvents();
      // Restarts only the quiet limit; the total keeps counting from the start.
      lastMessage = now;
    }
    if (now - start >= std::chrono::milliseconds(totalMs) ||
        now - lastMessage >= std::chrono::milliseconds(quietMs))
      return event.IsSet();
  }
  return true;
}
