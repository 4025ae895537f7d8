// Stationdesk's entry point.
#include "platform/WindowAppEntry.h"
#include "stationdesk/core/app/CtestApp.h"

// wxGetApp() without wx's own main: ours checks for a display first.
wxIMPLEMENT_APP_NO_MAIN(CtestApp);

int main(int argc, char** argv) {
  return platform::RunWindowApp(new CtestApp(), argc, argv);
}
