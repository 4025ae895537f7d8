#include "stationdesk/views/CTimeWatchView.h"

#include "stationdesk/views/PaneDrawing.h"

CTimeWatchView::CTimeWatchView(wxWindow* parent, WatchPaneContext& context)
    : CBaseWatchView(
          parent, context, WatchPane::Clock,
          {{&context.state.arrivals.gpgga, "log gpgga ontime 1\r\n", "unlog gpgga\r\n"}}),
      sizes_(WatchDialSizes::ForScale(context.screenScale)) {}

double CTimeWatchView::Value() {
  value_ = pane_drawing::SaneValue(context_.state.panes.utcTime.load(), value_, kUtcTimeRange.low,
                                   kUtcTimeRange.high);
  return value_;
}

void CTimeWatchView::DrawPicture(cairo_t* cr, int width, int height) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  DrawClock(cr, width, height, Value(), sizes_);
}
