/*
 * Starts the window library with a heap-allocated main dialog, which destroys itself on closing
 * and so ends the run.
 */
#include "epochfit/CEpochfitApp.h"

#include "epochfit/CEpochfitDlg.h"
#include "platform/WindowAppEntry.h"

bool CEpochfitApp::OnInit() {
  SetAppName("Epochfit");
  auto* dialog = new CEpochfitDlg(nullptr);
  SetTopWindow(dialog);
  dialog->Show();
  return true;
}

int RunEpochfitDialog(int argc, char** argv) {
  return platform::RunWindowApp(new CEpochfitApp(), argc, argv);
}
