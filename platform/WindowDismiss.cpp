#include "platform/WindowDismiss.h"

#include <wx/event.h>
#include <wx/toplevel.h>

namespace platform {

// The key reaches the top-level window last, after every window between it and the focus let it
// go: a control or page that handles Escape itself is asked first.
void EscapeRuns(wxTopLevelWindow& window, std::function<void()> action) {
  window.Bind(wxEVT_CHAR_HOOK, [action = std::move(action)](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
      action();
      return;
    }
    event.Skip();
  });
}

void DismissRuns(wxTopLevelWindow& window, std::function<void()> cancel) {
  EscapeRuns(window, cancel);
  window.Bind(wxEVT_CLOSE_WINDOW, [cancel = std::move(cancel)](wxCloseEvent& event) {
    // A close the program itself forces (its end) is not the user's cancel.
    if (!event.CanVeto()) {
      event.Skip();
      return;
    }
    event.Veto();
    cancel();
  });
}

}  // namespace platform
