#include "stationdesk/views/CHeightWatchView.h"

#include "stationdesk/views/PaneDrawing.h"

CHeightWatchView::CHeightWatchView(wxWindow* parent, WatchPaneContext& context)
    : CBaseWatchView(
          parent, context, WatchPane::Altitude,
          {{&context.state.arrivals.gpgga, "log gpgga ontime 1\r\n", "unlog gpgga\r\n"}}),
      sizes_(WatchDialSizes::ForScale(context.screenScale)) {}

double CHeightWatchView::Value() {
  value_ = pane_drawing::SaneValue(context_.state.panes.altitude.load(), value_, kHeightRange.low,
                                   kHeightRange.high);
  return value_;
}

void CHeightWatchView::DrawPicture(cairo_t* cr, int width, int height) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  DrawAltitudeTape(cr, width, height, Value(), sizes_);
}
