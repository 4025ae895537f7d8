#pragma once
// The signal strength chart's rows, one per satellite system, filled from GSV groups or from
// the RANGE observations that replace them, and the chart drawn from them.

#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/SatelliteTable.h"

struct SignalStrengthSizes {
  int leftMargin = 0;
  int topMargin = 0;
  int rightMargin = 0;
  int bottomMargin = 0;
  int axisFont = 10;
  int barFont = 10;
  static SignalStrengthSizes ForScale(double s);
};

class SignalStrengthRows {
 public:
  static constexpr size_t kCapacity = 32;
  static constexpr uint32_t kStaleMs = 2000;
  enum Mode : int { GsvMode = 0, RangeMode = 1 };

  struct Row {
    std::vector<SatelliteEntry> entries;  // ascending numbers, at most kCapacity
    bool changed = true;
    uint32_t stamp = 0;
    int signals = 0;  // GSV signal groups merged into the slots; more than one draws like RANGE
  };

  // A completed GSV group; ignored for two seconds after a RANGE reset.
  void CopyGsvRow(int system, const SatelliteTable& source, uint32_t nowTick);
  // Before the observations of one RANGE log: every row emptied.
  void Reset(int mode, uint32_t nowTick);
  void StoreSignal(int system, int satellite, int slot, double value);
  // After the last observation of a RANGE log.
  void MarkAllChanged();
  bool AnyChanged() const;
  int CurrentMode() const { return mode_; }
  const std::array<Row, 5>& Rows() const { return rows_; }

 private:
  std::array<Row, 5> rows_;
  int mode_ = GsvMode;
  uint32_t resetTick_ = 0;
};

// The chart of height chartHeight (the pane less its corner-box strip).
void DrawSignalStrength(cairo_t* cr, int width, int chartHeight, const SignalStrengthRows& rows,
                        const ColourTable& colours, const SignalStrengthSizes& sizes);
