#include "stationdesk/views/CSpeedWatchView.h"

#include "stationdesk/views/PaneDrawing.h"

CSpeedWatchView::CSpeedWatchView(wxWindow* parent, WatchPaneContext& context)
    : CBaseWatchView(
          parent, context, WatchPane::Speed,
          {{&context.state.arrivals.gpvtg, "log gpvtg ontime 1\r\n", "unlog gpvtg\r\n"}}),
      sizes_(WatchDialSizes::ForScale(context.screenScale)) {}

double CSpeedWatchView::Value() {
  value_ = pane_drawing::SaneValue(context_.state.panes.speedKmh.load(), value_, kSpeedRange.low,
                                   kSpeedRange.high);
  return value_;
}

void CSpeedWatchView::DrawPicture(cairo_t* cr, int width, int height) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  DrawSpeedDial(cr, width, height, Value(), sizes_);
}
