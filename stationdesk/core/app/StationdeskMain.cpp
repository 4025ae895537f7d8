// Stationdesk's entry point.
#include <iostream>

#include "platform/CommandLineForm.h"
#include "platform/WindowAppEntry.h"
#include "stationdesk/core/app/CtestApp.h"

// wxGetApp() without wx's own main: ours checks for a display first.
wxIMPLEMENT_APP_NO_MAIN(CtestApp);

int main(int argc, char** argv) {
  const platform::CommandLineForm form(
      "stationdesk",
      "Usage: stationdesk\n"
      "Opens Stationdesk: the link to a receiver over a serial port, or the replay of a\n"
      "recording, with its views, recording, configuration, map and file download.\n"
      "It takes no arguments.\n",
      {}, {0});
  const auto verdict = form.Check(argc, argv, std::cout, std::cerr);
  if (verdict.exitCode) return *verdict.exitCode;
  // Only the program name reaches the window library: it parses no option of its own.
  return platform::RunWindowApp(new CtestApp(), 1, argv);
}
