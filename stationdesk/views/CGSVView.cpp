#include "stationdesk/views/CGSVView.h"

CGSVView::CGSVView(wxWindow* parent, WatchPaneContext& context)
    : CBaseWatchView(
          parent, context, WatchPane::SkyPlot,
          {{&context.state.arrivals.gpgsv, "log gpgsv ontime 1\r\n", "unlog gpgsv\r\n"}}),
      sizes_(SkyPlotSizes::ForScale(context.screenScale)) {
  bridge_.Register(WM_SATELLITES_UPDATE, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      OnSatellitesUpdate(static_cast<int>(link->wParam),
                         static_cast<const SatelliteTable*>(link->shared));
    return 0;
  });
  context_.sink.SetTarget(LinkTarget::SkyView, bridge_.GetTarget());
}

CGSVView::~CGSVView() {
  context_.sink.RemoveTarget(LinkTarget::SkyView);
}

void CGSVView::OnSatellitesUpdate(int system, const SatelliteTable* table) {
  state_.CopySatelliteTable(system, table, context_.Tick());
}

void CGSVView::DrawPicture(cairo_t* cr, int width, int height) {
  DrawSkyPlot(cr, width, height, state_, context_.settings.colours, sizes_);
}
