#include "platform/WindowDismiss.h"

#include <wx/event.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace platform {

// The key reaches the top-level window last, after every window between it and the focus let it
// go: a control or page that handles Escape itself is asked first.
namespace {

wxWindow* FirstUsable(wxWindow& parent) {
  for (wxWindow* child : parent.GetChildren()) {
    if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled()) continue;
    if (child->AcceptsFocus()) return child;
    if (wxWindow* inner = FirstUsable(*child)) return inner;
  }
  return nullptr;
}

}  // namespace

void KeepFocusUsable(wxTopLevelWindow& window) {
  wxWindow* focus = wxWindow::FindFocus();
  const bool inside = focus && (focus == &window || window.IsDescendant(focus));
  if (inside && focus->IsEnabled() && focus->IsShownOnScreen()) return;
  if (wxWindow* usable = FirstUsable(window)) usable->SetFocus();
}

void EscapeRuns(wxTopLevelWindow& window, std::function<void()> action) {
  window.Bind(wxEVT_ACTIVATE, [&window](wxActivateEvent& event) {
    event.Skip();
    if (event.GetActive()) window.CallAfter([&window] { KeepFocusUsable(window); });
  });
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
