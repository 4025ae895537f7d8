#pragma once
// The one way every program starts its window library: without a display it says so and
// returns 1, where GTK would otherwise abort the process.

class wxApp;

namespace platform {

bool HasDisplay();

// Takes ownership of app (as wxApp::SetInstance does) and runs it.
int RunWindowApp(wxApp* app, int argc, char** argv);

}  // namespace platform
