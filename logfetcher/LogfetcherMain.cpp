#include "logfetcher/CLogfetcherApp.h"
#include "platform/WindowAppEntry.h"

// wxGetApp() without wx's own main: ours checks for a display first.
wxIMPLEMENT_APP_NO_MAIN(CLogfetcherApp);

int main(int argc, char** argv) {
  return platform::RunWindowApp(new CLogfetcherApp(), argc, argv);
}
