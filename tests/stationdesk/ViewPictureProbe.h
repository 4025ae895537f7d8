/*
 * Runs a drawing callback once on an off-screen ARGB32 image and lets tests query the outcome. The
 * ViewPicture constructor does the drawing and flushes it, so At, Count, SameAs and Save read
 * finished pixels from the one surface the object owns. The colour predicates judge the Rgb that
 * At returns and can be passed straight to Count. PureTestColours provides saturated colours that
 * such thresholds separate easily.
 */
#pragma once
// Pane pictures for tests: drawn into an image surface, probed pixel by pixel, and saved as PNG
// under the build folder for a person to look at.

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "stationdesk/core/AppSettings.h"

struct Rgb {
  int r, g, b;
};

class ViewPicture {
 public:
  ViewPicture(int width, int height, const std::function<void(cairo_t*)>& draw)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
    cairo_t* cr = cairo_create(surface_);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  ~ViewPicture() { cairo_surface_destroy(surface_); }
  // Two copies would destroy the same surface twice.
  ViewPicture(const ViewPicture&) = delete;
  ViewPicture& operator=(const ViewPicture&) = delete;

  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  Rgb At(int x, int y) const {
    // A point outside the picture gives -1 in each channel, which no real pixel has, instead of
    // reading past the buffer.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return {-1, -1, -1};
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    uint32_t pixel;
    // Rows lie a stride apart, which may be more than width * 4. Each pixel is a native-endian
    // word with alpha on top: 0xFF010203 gives r 1, g 2, b 3.
    std::memcpy(&pixel, data + y * cairo_image_surface_get_stride(surface_) + x * 4, 4);
    return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
            static_cast<int>(pixel & 0xFF)};
  }
  int Count(const std::function<bool(Rgb)>& match) const {
    int n = 0;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) n += match(At(x, y));
    return n;
  }
  bool SameAs(const ViewPicture& other) const {
    if (Width() != other.Width() || Height() != other.Height()) return false;
    // Equal widths in the same format give equal strides, so one byte count serves both. Alpha is
    // compared too.
    const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(surface_)) * Height();
    return std::memcmp(cairo_image_surface_get_data(surface_),
                       cairo_image_surface_get_data(other.surface_), bytes) == 0;
  }
  // Under the build folder's "view-pictures".
  void Save(const std::string& name) const {
    const std::filesystem::path folder =
        std::filesystem::path(ZELMOR_BIN_DIR) / ".." / "view-pictures";
    std::filesystem::create_directories(folder);
    cairo_surface_write_to_png(surface_, (folder / (name + ".png")).string().c_str());
  }

 private:
  cairo_surface_t* surface_;
};

inline bool IsGreen(Rgb c) {
  return c.g > 150 && c.r < 60 && c.b < 60;
}
inline bool IsBlue(Rgb c) {
  return c.b > 150 && c.r < 60 && c.g < 60;
}
inline bool IsBlack(Rgb c) {
  return c.r < 8 && c.g < 8 && c.b < 8;
}
inline bool IsWhite(Rgb c) {
  return c.r > 240 && c.g > 240 && c.b > 240;
}
// The tolerance is inclusive and applies per channel: a wanted 100 accepts 94 to 106.
inline bool Near(Rgb c, Rgb want, int tolerance = 6) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}

// Pure colours: every system's discs and bars green, their labels blue, track dots green.
inline ColourTable PureTestColours() {
  ColourTable table{};
  for (int i = 0; i < 5; ++i) table[static_cast<size_t>(i)] = {0, 1, 0, 1};
  for (int i = 5; i < 10; ++i) table[static_cast<size_t>(i)] = {0, 0, 1, 1};
  for (int i = 10; i < 15; ++i) table[static_cast<size_t>(i)] = {0, 1, 0, 1};
  return table;
}
