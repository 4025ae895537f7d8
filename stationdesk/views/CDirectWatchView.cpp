#include "stationdesk/views/CDirectWatchView.h"

#include "stationdesk/views/PaneDrawing.h"

CDirectWatchView::CDirectWatchView(wxWindow* parent, WatchPaneContext& context)
    : CBaseWatchView(
          parent, context, WatchPane::Heading,
          {{&context.state.arrivals.headinga, "log headinga ontime 1\r\n", "unlog headinga\r\n"},
           {&context.state.arrivals.headingb, "log headingb ontime 1\r\n", "unlog headingb\r\n"}}),
      sizes_(WatchDialSizes::ForScale(context.screenScale)) {}

double CDirectWatchView::Value() {
  value_ = pane_drawing::SaneValue(context_.state.panes.heading.load(), value_, kHeadingRange.low,
                                   kHeadingRange.high);
  return value_;
}

void CDirectWatchView::DrawPicture(cairo_t* cr, int width, int height) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  DrawHeadingDial(cr, width, height, Value(), sizes_);
}
