#pragma once
// The four single-value panes (heading, speed, altitude, clock): one dial or tape of one value
// the link threads write, with the corner boxes of the logs that feed it. Each pane is a row of
// one table; the design's four pane names stay as names of this one class.

#include <cmath>

#include "stationdesk/views/CBaseWatchView.h"
#include "stationdesk/views/WatchDials.h"

class CDialWatchView : public CBaseWatchView {
 public:
  // `pane` is one of WatchPane::Heading, Speed, Altitude or Clock.
  CDialWatchView(wxWindow* parent, WatchPaneContext& context, WatchPane pane);
  // The value drawn: the last finite one the link threads wrote, held to its range.
  double Value();

  struct Row;

 protected:
  void DrawPicture(cairo_t* cr, int width, int height) override;
  bool PictureChanged() override { return Value() != drawnValue_; }
  void PictureDrawn() override { drawnValue_ = value_; }

 private:
  const Row& row_;
  WatchDialSizes sizes_;
  double value_ = 0;
  double drawnValue_ = NAN;  // nothing drawn yet
};

// "Heading -- (HEADINGA/HEADINGB)", "Velocity -- (GPVTG)", "Altitude -- (GPGGA)" and
// "Time(UTC) -- (GPGGA)".
using CDirectWatchView = CDialWatchView;
using CSpeedWatchView = CDialWatchView;
using CHeightWatchView = CDialWatchView;
using CTimeWatchView = CDialWatchView;
