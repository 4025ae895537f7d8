#pragma once
// The sky plot's copies of the five systems' GSV tables and its picture: every satellite as a
// disc at its azimuth and elevation on a polar grid, north up.

#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/SatelliteTable.h"

struct SkyPlotSizes {
  int labelFont = 10;
  int compassFont = 10;
  int discRadius = 16;
  int margin = 0;
  static SkyPlotSizes ForScale(double s);
};

class SkyPlotState {
 public:
  static constexpr uint32_t kStaleMs = 2000;

  struct Copy {
    std::vector<SatelliteEntry> entries;
    bool changed = true;  // the first paint draws
    uint32_t stamp = 0;
  };

  // A completed GSV group of one system replaces its copy; a null source empties it.
  void CopySatelliteTable(int system, const SatelliteTable* source, uint32_t nowTick);
  bool AnyChanged() const;
  const std::array<Copy, 5>& Copies() const { return copies_; }

 private:
  std::array<Copy, 5> copies_;
};

void DrawSkyPlot(cairo_t* cr, int width, int height, const SkyPlotState& state,
                 const ColourTable& colours, const SkyPlotSizes& sizes);
