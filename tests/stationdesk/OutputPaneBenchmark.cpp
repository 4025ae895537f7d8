// Prints how fast the output pane's console tab takes lines up to its limit of 50000 and how
// long a repaint of the full tab takes. Run under a display (xvfb-run -a).

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "stationdesk/core/app/COutputList.h"

// Runs the wxWidgets start and shutdown steps by hand instead of entering the main loop, so that
// the timed parts run straight through.
int main(int argc, char** argv) {
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -a\n");
    return 1;
  }
  wxTheApp->CallOnInit();
  constexpr size_t kLimit = 50000;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 600));
  auto* list = new COutputList(frame, 2, kLimit);
  frame->Show();
  // Handles the events of the first showing now, so they do not count towards the appending time.
  wxTheApp->Yield();

  using Clock = std::chrono::steady_clock;
  std::string line = "$GNGGA,114424.00,3426.40646,N,13224.88693,E,1,12,0.58,27.9,M,26.3,M,,*7";
  auto start = Clock::now();
  // Stops at 49999 lines, one short of the limit, because the next line empties the tab and there
  // would be nothing left to repaint.
  for (size_t i = 0; i + 1 < kLimit; ++i) list->AddLine(line + std::to_string(i % 10), true);
  double appendMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

  start = Clock::now();
  list->Refresh();
  // Refresh only marks the window as dirty; Update paints it at once, inside the measured time.
  list->Update();
  wxTheApp->Yield();
  double paintMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

  std::printf(
      "appended %zu lines in %.1f ms (%.0f lines/s, auto-scroll on); repaint of the full "
      "tab %.1f ms\n",
      list->Store().Size(), appendMs, static_cast<double>(list->Store().Size()) / appendMs * 1000.0,
      paintMs);
  list->AddLine(line, true);
  std::printf("the %zuth line emptied the tab: %zu lines left\n", kLimit, list->Store().Size());
  frame->Destroy();
  // Destroy puts off deleting a top-level window until idle time, and no main loop runs here to
  // get there.
  wxTheApp->ProcessIdle();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
