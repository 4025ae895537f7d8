#pragma once
// When a window of the program goes (a dialog closed or hidden), what it covered of the main
// window is drawn again at once: a web page that is not changing would otherwise keep the
// dialog's grey block until its next change.

#include <wx/eventfilter.h>
#include <wx/gdicmn.h>

#include <functional>

class wxWindow;

class CoverRepaint : public wxEventFilter {
 public:
  // repaint gets the screen rectangle the window held; main itself is not watched.
  CoverRepaint(wxWindow& main, std::function<void(const wxRect&)> repaint);
  ~CoverRepaint() override;
  CoverRepaint(const CoverRepaint&) = delete;
  CoverRepaint& operator=(const CoverRepaint&) = delete;

  int FilterEvent(wxEvent& event) override;

 private:
  wxWindow& main_;
  std::function<void(const wxRect&)> repaint_;
};
