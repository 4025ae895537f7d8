#pragma once
// The monitoring panes' common window: the picture drawn with cairo off-screen and copied in
// one blit, kept and copied again while nothing changed, and the corner boxes on top.

#include <wx/bitmap.h>
#include <wx/window.h>

#include <cairo.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/CairoCanvas.h"
#include "platform/MessageBridge.h"
#include "stationdesk/views/CornerBoxes.h"
#include "stationdesk/views/WatchPaneContext.h"

class CBaseWatchView : public wxWindow {
 public:
  CBaseWatchView(wxWindow* parent, const WatchPaneContext& context, WatchPane pane,
                 std::vector<CornerBox> boxes);
  ~CBaseWatchView() override;

  // The last picture drawn (nullptr before the first paint).
  cairo_surface_t* LastPicture() const { return canvas_.Surface(); }
  int PaintCount() const { return paints_; }

 protected:
  virtual void DrawPicture(cairo_t* cr, int width, int height) = 0;
  // False: the kept picture is copied again.
  virtual bool PictureChanged() { return true; }
  virtual void PictureDrawn() {}
  // The picture's place: below a toolbar, above the corner-box strip.
  virtual int PictureTop() const { return 0; }
  virtual int PictureHeight(int clientHeight) const { return clientHeight; }
  virtual bool BoxesActive() const { return true; }

  // A copy: the panes outlive the frame members they were made from.
  WatchPaneContext context_;
  platform::MessageBridge bridge_;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void DrawBoxes(wxDC& dc);
  const wxBitmap& CornerBoxBitmap(bool checked);
  bool BoxesChanged() const;

  WatchPane pane_;
  std::vector<CornerBox> boxes_;
  platform::CairoCanvas canvas_;
  // The kept picture as the window library draws it, made once per picture.
  wxBitmap keptBitmap_;
  std::vector<bool> drawnBoxes_;
  std::array<wxBitmap, 2> boxBitmaps_;
  int paints_ = 0;
};
