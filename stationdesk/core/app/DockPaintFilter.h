#pragma once

#include <wx/aui/aui.h>
#include <wx/event.h>

// GTK paints a window again under every child window it redraws, and the dock manager answers
// each paint of its frame by drawing all captions, grippers and sashes. A paint that lies wholly
// under the docked panes has none of those in it: this filter finishes it without the dock
// manager, so a pane that redraws often does not cost a repaint of every dock.
class DockPaintFilter : public wxEvtHandler {
 public:
  // Pushed onto the managed frame after the manager; the frame removes it before it goes.
  explicit DockPaintFilter(wxAuiManager& docks);

 private:
  void OnPaint(wxPaintEvent& event);
  bool UpdateLiesUnderPanes() const;

  wxAuiManager& docks_;
};
