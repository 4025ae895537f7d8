#include "platform/CoverRepaint.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include <limits>

namespace platform {
namespace {

void RefreshUnder(wxWindow& window, const wxRect& screen) {
  for (wxWindow* child : window.GetChildren()) {
    if (child->IsTopLevel() || !child->IsShown()) continue;
    if (!child->GetScreenRect().Intersects(screen)) continue;
    child->Refresh();
    RefreshUnder(*child, screen);
  }
}

wxRect WholeScreen() {
  constexpr int kFar = std::numeric_limits<int>::max() / 4;
  return wxRect(-kFar, -kFar, 2 * kFar, 2 * kFar);
}

}  // namespace

CoverRepaint::CoverRepaint() {
  wxEvtHandler::AddFilter(this);
}

CoverRepaint::~CoverRepaint() {
  wxEvtHandler::RemoveFilter(this);
}

int CoverRepaint::FilterEvent(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type != wxEVT_SHOW && type != wxEVT_ACTIVATE) return Event_Skip;
  // dynamic_cast, not wxDynamicCast: the macro casts down before it checks the class.
  auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
  if (!window) return Event_Skip;
  if (type == wxEVT_SHOW && !static_cast<wxShowEvent&>(event).IsShown())
    RepaintUnder(window->GetScreenRect());
  else if (type == wxEVT_ACTIVATE && static_cast<wxActivateEvent&>(event).GetActive() &&
           window->IsShown())
    RefreshUnder(*window, WholeScreen());
  return Event_Skip;
}

void RepaintUnder(const wxRect& screen) {
  for (wxWindow* top : wxTopLevelWindows) {
    if (!top->IsShown() || top->IsBeingDeleted()) continue;
    if (!top->GetScreenRect().Intersects(screen)) continue;
    top->RefreshRect(wxRect(top->ScreenToClient(screen.GetTopLeft()), screen.GetSize()));
    RefreshUnder(*top, screen);
  }
}

void RepaintOnceClosed() {
  if (wxTheApp) wxTheApp->CallAfter([] { RepaintUnder(WholeScreen()); });
}

}  // namespace platform
