#pragma once
// For window tests: runs the window library's events (timers included) until done() holds or
// the time is up; true when done() holds. The limit only guards against a hang, so it is generous
// enough for a machine whose cores are all busy.

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/window.h>

#include <chrono>
#include <cstddef>
#include <functional>

inline bool Pump(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  wxGUIEventLoop loop;
  wxEventLoopActivator active(&loop);
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) {
    loop.DispatchTimeout(10);
    wxTheApp->ProcessPendingEvents();
  }
  return done();
}

// For a stream of results whose pace depends on the machine: pumps until count() reaches target,
// failing only when no new result comes for a whole limit.
inline bool PumpUntilCount(
    const std::function<size_t()>& count, size_t target,
    std::chrono::milliseconds limitWithoutProgress = std::chrono::seconds(60)) {
  for (size_t seen = count(); seen < target; seen = count())
    if (!Pump([&] { return count() != seen; }, limitWithoutProgress)) return false;
  return count() == target;
}

// After Destroy() of a top-level window: runs the idle handling that deletes it; false when the
// limit ends the wait.
inline bool PumpUntilDeleted(wxWindow* window,
                             std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  return Pump(
      [window] {
        wxTheApp->ProcessIdle();
        return !wxTheApp->IsScheduledForDestruction(window);
      },
      limit);
}

// Closes a top-level window and lets the application delete it, as it does when next idle.
inline void CloseAndDelete(wxWindow& window) {
  window.Close();
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();
}
