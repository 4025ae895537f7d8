// The main of every window test: starts the window library without a main loop and without
// showing anything, turns its assertion boxes into test failures, and runs the tests.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/StockIdCheck.h"

// GTK and its libraries keep one-time allocations until the process ends; only those are
// forgiven in the sanitizer build, never leaks in our own code.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libX11.so\n"
         "leak:libatk-1.0.so\n"
         "leak:libatk-bridge-2.0.so\n"
         "leak:libdbus-1.so\n"
         "leak:libjavascriptcoregtk-4.0.so\n"
         "leak:libwebkit2gtk-4.0.so\n";
}

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message) {
  ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion in " << function.utf8_str() << ": "
                                        << condition.utf8_str() << " " << message.utf8_str();
}

// Every window a test shows or starts as a dialog is checked: no control of it may carry a stock
// command id.
class StockIdFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    wxEventType type = event.GetEventType();
    bool shown = type == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown();
    if (shown || type == wxEVT_INIT_DIALOG) {
      auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
      if (window && window->IsTopLevel())
        for (const std::string& line : platform::StockIdWindows(*window))
          ADD_FAILURE() << "a control carries a stock command id: " << line;
    }
    return Event_Skip;
  }
};

// The display this run was given, once it takes a connection. The toolkit takes a first refusal
// as "no display", but a server with every core of a busy machine against it turns a connection
// away for a while: one whose set-up it has not finished within its time is dropped as soon as
// the next client connects. Only the display's opening is asked again, never a test.
bool DisplayAnswers() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::minutes(3);
  for (int attempt = 1;; ++attempt) {
    if (Display* display = XOpenDisplay(name)) {
      XCloseDisplay(display);
      if (attempt > 1)
        std::fprintf(stderr, "The display %s answered at attempt %d\n", name, attempt);
      return true;
    }
    if (Clock::now() >= end) return false;
    if (attempt == 1)
      std::fprintf(stderr, "The display %s did not take a connection; asking again\n", name);
    // A pause between connections, so the server can catch up rather than get more of them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Test discovery runs without a display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  // The web engine's sandbox cannot start as root in a container; compositing needs a GPU.
  if (geteuid() == 0) setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  // No test uses the accessibility bus; its bridge would open a second connection to the display
  // and look for a session bus that a test run does not have.
  setenv("NO_AT_BRIDGE", "1", 0);
  if (!DisplayAnswers()) {
    std::fprintf(stderr, "No display answers (DISPLAY=%s): run under scripts/with-display.sh\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "The window library did not start on the display %s\n",
                 std::getenv("DISPLAY"));
    return 1;
  }
  wxSetAssertHandler(FailOnAssert);
  // Log messages go to the test output, never into a modal log window.
  delete wxLog::SetActiveTarget(new wxLogStderr());
  StockIdFilter stockIds;
  wxEvtHandler::AddFilter(&stockIds);
  const int result = RUN_ALL_TESTS();
  wxEvtHandler::RemoveFilter(&stockIds);
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
