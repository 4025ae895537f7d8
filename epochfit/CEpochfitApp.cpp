#include "epochfit/CEpochfitApp.h"

#include "epochfit/CEpochfitDlg.h"

bool CEpochfitApp::OnInit() {
  SetAppName("Epochfit");
  auto* dialog = new CEpochfitDlg(nullptr);
  SetTopWindow(dialog);
  dialog->Show();
  return true;
}

int RunEpochfitDialog(int argc, char** argv) {
  wxApp::SetInstance(new CEpochfitApp());
  return wxEntry(argc, argv);
}
