#include "stationdesk/views/CDialWatchView.h"

#include <stdexcept>
#include <vector>

#include "stationdesk/views/PaneDrawing.h"

namespace {

struct CornerBoxRow {
  std::atomic<bool> LogArrivalFlags::*flag;
  const char* logCommand;
  const char* unlogCommand;
};

using DrawDial = void (*)(cairo_t*, int, int, double, const WatchDialSizes&);

}  // namespace

struct CDialWatchView::Row {
  WatchPane pane;
  std::atomic<double> WatchPaneValues::*value;
  WatchValueRange range;
  DrawDial draw;
  std::vector<CornerBoxRow> boxes;
};

namespace {

const CDialWatchView::Row kRows[] = {
    {WatchPane::Heading,
     &WatchPaneValues::heading,
     kHeadingRange,
     DrawHeadingDial,
     {{&LogArrivalFlags::headinga, "log headinga ontime 1\r\n", "unlog headinga\r\n"},
      {&LogArrivalFlags::headingb, "log headingb ontime 1\r\n", "unlog headingb\r\n"}}},
    {WatchPane::Speed,
     &WatchPaneValues::speedKmh,
     kSpeedRange,
     DrawSpeedDial,
     {{&LogArrivalFlags::gpvtg, "log gpvtg ontime 1\r\n", "unlog gpvtg\r\n"}}},
    {WatchPane::Altitude,
     &WatchPaneValues::altitude,
     kHeightRange,
     DrawAltitudeTape,
     {{&LogArrivalFlags::gpgga, "log gpgga ontime 1\r\n", "unlog gpgga\r\n"}}},
    {WatchPane::Clock,
     &WatchPaneValues::utcTime,
     kUtcTimeRange,
     DrawClock,
     {{&LogArrivalFlags::gpgga, "log gpgga ontime 1\r\n", "unlog gpgga\r\n"}}},
};

const CDialWatchView::Row& RowOf(WatchPane pane) {
  for (const CDialWatchView::Row& row : kRows)
    if (row.pane == pane) return row;
  throw std::invalid_argument("no dial pane of that kind");
}

std::vector<CornerBox> CornerBoxesOf(const CDialWatchView::Row& row, const ReceiverState& state) {
  std::vector<CornerBox> boxes;
  for (const CornerBoxRow& box : row.boxes)
    boxes.push_back({&(state.arrivals.*box.flag), box.logCommand, box.unlogCommand});
  return boxes;
}

}  // namespace

CDialWatchView::CDialWatchView(wxWindow* parent, WatchPaneContext& context, WatchPane pane)
    : CBaseWatchView(parent, context, pane, CornerBoxesOf(RowOf(pane), context.state)),
      row_(RowOf(pane)),
      sizes_(WatchDialSizes::ForScale(context.screenScale)) {}

double CDialWatchView::Value() {
  value_ = pane_drawing::SaneValue((context_.state.panes.*row_.value).load(), value_,
                                   row_.range.low, row_.range.high);
  return value_;
}

void CDialWatchView::DrawPicture(cairo_t* cr, int width, int height) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  row_.draw(cr, width, height, Value(), sizes_);
}
