/*
 * Looks only at whether a display is named in the environment, not whether it answers, before
 * handing the app to wxEntry.
 */
#include "platform/WindowAppEntry.h"

#include <wx/app.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

int RunWindowApp(wxApp* app, int argc, char** argv) {
  if (!HasDisplay()) {
    // SetInstance has not been reached, so the app is freed here.
    delete app;
    std::fprintf(stderr, "%s: no display to open a window on (DISPLAY is not set).\n",
                 argc > 0 ? argv[0] : "program");
    return 1;
  }
  wxApp::SetInstance(app);
  return wxEntry(argc, argv);
}

}  // namespace platform
