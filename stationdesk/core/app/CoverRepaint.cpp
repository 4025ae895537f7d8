#include "stationdesk/core/app/CoverRepaint.h"

#include <wx/toplevel.h>

CoverRepaint::CoverRepaint(wxWindow& main, std::function<void(const wxRect&)> repaint)
    : main_(main), repaint_(std::move(repaint)) {
  wxEvtHandler::AddFilter(this);
}

CoverRepaint::~CoverRepaint() {
  wxEvtHandler::RemoveFilter(this);
}

int CoverRepaint::FilterEvent(wxEvent& event) {
  if (event.GetEventType() != wxEVT_SHOW || static_cast<wxShowEvent&>(event).IsShown())
    return Event_Skip;
  // dynamic_cast, not wxDynamicCast: the macro casts down before it checks the class.
  auto* gone = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
  if (gone && gone != &main_) repaint_(gone->GetScreenRect());
  return Event_Skip;
}
