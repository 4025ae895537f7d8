// Stationdesk's entry point.
#include "platform/CommandLineForm.h"
#include "platform/WindowAppEntry.h"
#include "stationdesk/core/app/CtestApp.h"

// wxGetApp() without wx's own main: ours checks for a display first.
wxIMPLEMENT_APP_NO_MAIN(CtestApp);

int main(int argc, char** argv) {
  const auto verdict =
      platform::CommandLineForm::WithoutArguments(
          "stationdesk",
          "Opens Stationdesk: the link to a receiver over a serial port, or the replay of a\n"
          "recording, with its views, recording, configuration, map and file download.\n")
          .Check(argc, argv);
  if (verdict.exitCode) return *verdict.exitCode;
  // Only the program name reaches the window library: it parses no option of its own.
  return platform::RunWindowApp(new CtestApp(), 1, argv);
}
