#include "platform/CairoCanvas.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

namespace platform {

CairoCanvas::~CairoCanvas() {
  if (surface_) cairo_surface_destroy(surface_);
}

bool CairoCanvas::EnsureSize(int width, int height) {
  if (surface_ && cairo_image_surface_get_width(surface_) == width &&
      cairo_image_surface_get_height(surface_) == height) {
    return true;
  }
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS) return true;
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  return false;
}

void CairoCanvas::Paint(wxDC& dc, const wxSize& size, const Draw& draw) {
  if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return;
  if (!EnsureSize(size.GetWidth(), size.GetHeight())) return;
  cairo_t* cr = cairo_create(surface_);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  draw(cr, size.GetWidth(), size.GetHeight());
  cairo_destroy(cr);
  dc.DrawBitmap(wxBitmap(ToImage(surface_)), 0, 0, false);
}

wxImage CairoCanvas::ToImage(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  wxImage image(width, height, false);
  unsigned char* rgb = image.GetData();
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // Premultiplied ARGB in native byte order: the colour channels are already the colour
      // over black.
      const uint32_t pixel = row[x];
      *rgb++ = static_cast<unsigned char>(pixel >> 16);
      *rgb++ = static_cast<unsigned char>(pixel >> 8);
      *rgb++ = static_cast<unsigned char>(pixel);
    }
  }
  return image;
}

}  // namespace platform
