#pragma once
// Running a dialog modally through one call, so tests can fill it and answer it instead of a
// person while the code under test runs unchanged.

#include <functional>

class wxDialog;

namespace platform {

// ShowModal; with a test handler installed: the dialog's start-up (wxEVT_INIT_DIALOG) runs,
// then the handler, whose result is returned. Results are the window library's ids (wxID_OK...).
int RunModal(wxDialog& dialog);

// Ends the dialog with a result whether it runs modally or was shown by a test handler (then
// the result is kept as its return code and the dialog hidden).
void EndDialog(wxDialog& dialog, int result);

using ModalHandler = std::function<int(wxDialog& dialog)>;
// Replaces the modal run for tests (nullptr restores it); returns the handler it replaced.
ModalHandler SetModalHandler(ModalHandler handler);

}  // namespace platform
