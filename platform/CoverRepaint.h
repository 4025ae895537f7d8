#pragma once
// When a window over the program's windows goes (a dialog closed or hidden, a message box or a
// file picker answered, another program's window closed), what it covered is drawn again at
// once: without a compositor a web page that is not changing would otherwise keep the window's
// grey block until its next change.

#include <wx/eventfilter.h>
#include <wx/gdicmn.h>

namespace platform {

// Watches every top-level window of the program while it lives: one that is hidden has what it
// covered drawn again; one that comes to the front (another program's window may just have gone
// from over it) is drawn again whole. One per program, made by its main window.
class CoverRepaint : public wxEventFilter {
 public:
  CoverRepaint();
  ~CoverRepaint() override;
  CoverRepaint(const CoverRepaint&) = delete;
  CoverRepaint& operator=(const CoverRepaint&) = delete;

  int FilterEvent(wxEvent& event) override;
};

// Draws again every shown window of the program, and each of its controls, where it lies under
// the screen rectangle.
void RepaintUnder(const wxRect& screen);

// For the toolkit's own boxes and pickers, which tell the program nothing when they close: every
// shown window is drawn again whole on the next turn of the event loop, once the box is gone.
void RepaintOnceClosed();

}  // namespace platform
