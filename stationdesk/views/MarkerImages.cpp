#include "stationdesk/views/MarkerImages.h"

#include <cairo.h>

#include <filesystem>
#include <system_error>

#include "platform/Paths.h"

namespace {

std::string ImagePath(const std::string& folder, int quality) {
  return platform::JoinPath(folder, "st" + std::to_string(quality) + ".png");
}

bool WriteImage(const ColourRgba& colour, const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, 0, 0, 2, 2);
  cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
  cairo_fill(cr);
  cairo_destroy(cr);
  // Written beside its name and renamed, so a page never loads a half-written image.
  const std::string part = path + ".part";
  bool written = cairo_surface_write_to_png(surface, part.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  std::error_code error;
  if (written) std::filesystem::rename(part, path, error);
  if (!written || error) std::filesystem::remove(part, error);
  return written && !error;
}

bool WriteImages(const ColourTable& colours, const std::string& folder, bool onlyMissing) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (int q = 0; q <= 9; ++q) {
    const std::string path = ImagePath(folder, q);
    if (onlyMissing && std::filesystem::exists(path, error)) continue;
    if (!WriteImage(colours[static_cast<size_t>(MarkerColourIndex(q))], path)) return false;
  }
  return true;
}

}  // namespace

int MarkerColourIndex(int quality) {
  switch (quality) {
    case 1:
      return 10;
    case 2:
      return 11;
    case 4:
      return 12;
    case 5:
      return 13;
    default:
      return 14;
  }
}

bool WriteTrackMarkerImages(const ColourTable& colours, const std::string& folder) {
  return WriteImages(colours, folder, false);
}

bool EnsureTrackMarkerImages(const ColourTable& colours, const std::string& folder) {
  return WriteImages(colours, folder, true);
}
