#include "logfetcher/CLogfetcherApp.h"
#include "platform/CommandLineForm.h"
#include "platform/WindowAppEntry.h"

// wxGetApp() without wx's own main: ours checks for a display first.
wxIMPLEMENT_APP_NO_MAIN(CLogfetcherApp);

int main(int argc, char** argv) {
  const auto verdict =
      platform::CommandLineForm::WithoutArguments(
          "logfetcher",
          "Opens Logfetcher, which downloads the files a receiver logged on its own storage over\n"
          "a serial port, resumes broken downloads and converts them to RINEX.\n")
          .Check(argc, argv);
  if (verdict.exitCode) return *verdict.exitCode;
  // Only the program name reaches the window library, whose own options are not ours.
  return platform::RunWindowApp(new CLogfetcherApp(), 1, argv);
}
