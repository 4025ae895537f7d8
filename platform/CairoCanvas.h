#pragma once
// The off-screen picture of a monitoring pane: drawn with cairo on an image surface the size of
// the window, then copied to the window in one blit so that it never flickers.

#include <cairo.h>

#include <functional>

class wxBitmap;
class wxDC;
class wxImage;
class wxSize;

namespace platform {

class CairoCanvas {
 public:
  using Draw = std::function<void(cairo_t* cr, int width, int height)>;

  CairoCanvas() = default;
  ~CairoCanvas();
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  // For a paint handler: a surface of that size (kept while the size stays), cleared, drawn by
  // draw, and copied into dc at (0, 0). Nothing happens for an empty size.
  void Paint(wxDC& dc, const wxSize& size, const Draw& draw);

  // The surface of the last Paint (nullptr before), e.g. to write it as PNG.
  cairo_surface_t* Surface() const { return surface_; }

  // The pixels of an ARGB32 surface as drawn over black, as a memory bitmap shows them.
  static wxImage ToImage(cairo_surface_t* surface);

 private:
  bool EnsureSize(int width, int height);

  cairo_surface_t* surface_ = nullptr;
};

}  // namespace platform
