/*
 * Creates the main dialog on the heap and, once it has closed, destroys it and leaves the main
 * loop.
 */
#include "logfetcher/CLogfetcherApp.h"

#include "logfetcher/CLogfetcherDlg.h"

bool CLogfetcherApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  SetAppName("Logfetcher");
  auto* dialog = new CLogfetcherDlg();
  SetTopWindow(dialog);
  // The program ends with the dialog.
  dialog->ShowAsProgram([this, dialog] {
    dialog->Destroy();
    ExitMainLoop();
  });
  return true;
}
