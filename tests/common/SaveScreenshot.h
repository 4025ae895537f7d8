#pragma once
// A picture of a window as the screen shows it, saved as PNG for a person to look at.

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/common/PumpEvents.h"

// Notes a paint of the window or of any window inside it.
class PaintWatch : public wxEventFilter {
 public:
  explicit PaintWatch(wxWindow& window) : window_(window) { wxEvtHandler::AddFilter(this); }
  ~PaintWatch() override { wxEvtHandler::RemoveFilter(this); }
  PaintWatch(const PaintWatch&) = delete;
  PaintWatch& operator=(const PaintWatch&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_PAINT) {
      auto* painted = dynamic_cast<wxWindow*>(event.GetEventObject());
      if (painted && (painted == &window_ || window_.IsDescendant(painted))) seen_ = true;
    }
    return Event_Skip;
  }
  bool Seen() const { return seen_; }

 private:
  wxWindow& window_;
  bool seen_ = false;
};

// The window shown and drawn afresh with everything queued for it so far. The window library
// draws a top-level window and all inside it in one pass, and Pump looks only between passes.
inline bool PumpUntilPainted(wxWindow& window) {
  wxTheApp->ProcessPendingEvents();
  PaintWatch paints(window);
  window.Refresh();
  return Pump([&] { return window.IsShownOnScreen() && paints.Seen(); });
}

inline void SaveScreenshot(wxWindow& window, const std::string& path) {
  EXPECT_TRUE(PumpUntilPainted(window)) << "the window was never painted";
  wxScreenDC screen;
  wxRect rect = window.GetScreenRect();
  wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
  memory.SelectObject(wxNullBitmap);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG));
  std::printf("screenshot: %s\n", std::filesystem::weakly_canonical(path).c_str());
}
