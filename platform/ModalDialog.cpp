/*
 * Runs a dialog through ShowModal, or through a handler that SetModalHandler has installed under a
 * mutex.
 */
#include "platform/ModalDialog.h"

#include <wx/dialog.h>

#include <mutex>

namespace platform {
namespace {

// The test seam: set only by tests.
std::mutex handlerMutex;
ModalHandler installedHandler;

}  // namespace

ModalHandler SetModalHandler(ModalHandler handler) {
  std::lock_guard lock(handlerMutex);
  std::swap(installedHandler, handler);
  return handler;
}

int RunModal(wxDialog& dialog) {
  ModalHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    // Copied under the lock and called after it is released, so a handler may itself call
    // SetModalHandler without deadlock.
    handler = installedHandler;
  }
  if (!handler) return dialog.ShowModal();
  dialog.InitDialog();
  return handler(dialog);
}

void EndDialog(wxDialog& dialog, int result) {
  if (dialog.IsModal()) {
    dialog.EndModal(result);
    return;
  }
  dialog.SetReturnCode(result);
  dialog.Hide();
}

}  // namespace platform
