#pragma once
// "Time(UTC) -- (GPGGA)": the clock of the GGA time of day.

#include <cmath>

#include "stationdesk/views/CBaseWatchView.h"
#include "stationdesk/views/WatchDials.h"

class CTimeWatchView : public CBaseWatchView {
 public:
  CTimeWatchView(wxWindow* parent, WatchPaneContext& context);
  // The value drawn: the last finite one the link threads wrote, held to its range.
  double Value();

 protected:
  void DrawPicture(cairo_t* cr, int width, int height) override;
  bool PictureChanged() override { return Value() != drawnValue_; }
  void PictureDrawn() override { drawnValue_ = value_; }

 private:
  WatchDialSizes sizes_;
  double value_ = 0;
  double drawnValue_ = NAN;  // nothing drawn yet
};
