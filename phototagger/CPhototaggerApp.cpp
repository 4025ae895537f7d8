#include "phototagger/CPhototaggerApp.h"

#include "phototagger/CPhototaggerDlg.h"
#include "platform/Paths.h"
#include "platform/WindowAppEntry.h"

bool CPhototaggerApp::OnInit() {
  SetAppName("Phototagger");
  auto* dialog = new CPhototaggerDlg(nullptr, platform::ProgramFolder());
  SetTopWindow(dialog);
  dialog->Show();
  return true;
}

int RunPhototagger(int argc, char** argv) {
  return platform::RunWindowApp(new CPhototaggerApp(), argc, argv);
}
