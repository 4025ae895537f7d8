#include "logfetcher/CLogfetcherApp.h"

#include "logfetcher/CLogfetcherDlg.h"
#include "platform/ModalDialog.h"

bool CLogfetcherApp::OnInit() {
  if (!wxApp::OnInit()) return false;
  SetAppName("Logfetcher");
  {
    CLogfetcherDlg dialog;
    platform::RunModal(dialog);
  }
  return false;
}
