#pragma once
// The one message-box call of the suite, with the Windows button and icon flags and answers the
// programs were written against; tests replace it so that no test ever waits on a modal box.

#include <functional>
#include <string>

#include "platform/MessageBoxTypes.h"

class wxString;
class wxWindow;

namespace platform {

// Shows the box and returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO). An empty caption
// takes the program's name. From a worker thread the box is shown on the window thread and the
// worker waits for the answer.
int MessageBox(wxWindow* owner, const std::string& text, const std::string& caption,
               unsigned type = MB_OK);

struct MessageBoxCall {
  std::string text;
  std::string caption;
  unsigned type = MB_OK;
};
using MessageBoxHandler = std::function<int(const MessageBoxCall& call)>;

// Replaces the box for tests (nullptr restores it); returns the handler it replaced. The handler
// runs on the thread that asked.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The least width of a box whose title bar shows the whole caption.
int WidthForCaption(wxWindow& box, const wxString& caption);

}  // namespace platform
