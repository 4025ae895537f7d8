/*
 * Paints with cairo calls through a canvas onto a 24-bit bitmap held by a wxMemoryDC, then reads
 * single pixels back. A wrong channel order, offset or blend therefore shows as a wrong colour.
 * The second test keeps one canvas over several paints and looks at its surface directly, to see
 * when it is kept, cleared, replaced or not drawn on.
 */
#include "platform/CairoCanvas.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb PixelOf(const wxImage& image, int x, int y) {
  return Rgb{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

TEST(CairoCanvas, PaintsWhatWasDrawnIntoTheDeviceContext) {
  wxBitmap target(80, 40, 24);
  platform::CairoCanvas canvas;
  int drawnWidth = 0, drawnHeight = 0;
  {
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // With 80x40, red fills x 0-39 over the full height, blue x 40-79 with y 0-19, and green the
    // rest. The pixels read below, such as (39,39), (40,0) and (79,19), lie at the edges of these
    // areas, so a shift by one pixel is noticed.
    canvas.Paint(dc, wxSize(80, 40), [&](cairo_t* cr, int width, int height) {
      drawnWidth = width;
      drawnHeight = height;
      cairo_set_source_rgb(cr, 1, 0, 0);
      cairo_rectangle(cr, 0, 0, width / 2, height);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0, 0, 1);
      cairo_rectangle(cr, width / 2, 0, width / 2, height / 2);
      cairo_fill(cr);
      cairo_set_source_rgba(cr, 0, 1, 0, 0.5);  // half green over nothing
      cairo_rectangle(cr, width / 2, height / 2, width / 2, height / 2);
      cairo_fill(cr);
    });
  }
  EXPECT_EQ(drawnWidth, 80);
  EXPECT_EQ(drawnHeight, 40);
  const wxImage image = target.ConvertToImage();
  EXPECT_EQ(PixelOf(image, 5, 5), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelOf(image, 39, 39), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelOf(image, 40, 0), (Rgb{0, 0, 255}));
  EXPECT_EQ(PixelOf(image, 79, 19), (Rgb{0, 0, 255}));
  // Half of 255 is 127.5, so 127 and 128 both pass. Red and blue stay 0 because the paint replaces
  // the white background; blending with it would lift both to about 127.
  const Rgb halfGreen = PixelOf(image, 60, 30);
  EXPECT_EQ(halfGreen.r, 0);
  EXPECT_NEAR(halfGreen.g, 128, 1);
  EXPECT_EQ(halfGreen.b, 0);
}

TEST(CairoCanvas, KeepsTheSurfaceWhileTheSizeStaysAndClearsIt) {
  wxBitmap target(30, 20, 24);
  wxMemoryDC dc(target);
  platform::CairoCanvas canvas;
  canvas.Paint(dc, wxSize(30, 20), [](cairo_t* cr, int, int) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  });
  cairo_surface_t* first = canvas.Surface();
  // Draws nothing, so white left from the first paint would still be there.
  canvas.Paint(dc, wxSize(30, 20), [](cairo_t*, int, int) {});
  EXPECT_EQ(canvas.Surface(), first);
  EXPECT_EQ(PixelOf(platform::CairoCanvas::ToImage(canvas.Surface()), 3, 3), (Rgb{0, 0, 0}))
      << "each paint starts from a clear surface";
  canvas.Paint(dc, wxSize(10, 10), [](cairo_t*, int, int) {});
  EXPECT_EQ(cairo_image_surface_get_width(canvas.Surface()), 10);

  bool drawn = false;
  canvas.Paint(dc, wxSize(0, 10), [&](cairo_t*, int, int) { drawn = true; });
  EXPECT_FALSE(drawn);
}

}  // namespace
