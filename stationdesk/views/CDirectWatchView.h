#pragma once
// "Heading -- (HEADINGA/HEADINGB)": the compass dial of the receiver's heading.

#include "stationdesk/views/CBaseWatchView.h"
#include "stationdesk/views/WatchDials.h"

class CDirectWatchView : public CBaseWatchView {
 public:
  CDirectWatchView(wxWindow* parent, WatchPaneContext& context);
  // The value drawn: the last finite one the link threads wrote, held to its range.
  double Value();

 protected:
  void DrawPicture(cairo_t* cr, int width, int height) override;

 private:
  WatchDialSizes sizes_;
  double value_ = 0;
};
