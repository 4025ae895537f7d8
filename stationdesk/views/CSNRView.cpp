#include "stationdesk/views/CSNRView.h"

CSNRView::CSNRView(wxWindow* parent, WatchPaneContext& context)
    : CBaseWatchView(
          parent, context, WatchPane::SignalStrength,
          {{&context.state.arrivals.gpgsv, "log gpgsv ontime 1\r\n", "unlog gpgsv\r\n"},
           {&context.state.arrivals.rangeb, "log rangeb ontime 1\r\n", "unlog rangeb\r\n"}}),
      sizes_(SignalStrengthSizes::ForScale(context.screenScale)) {
  bridge_.Register(WM_SNR_GSV_UPDATE, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      OnGsvUpdate(static_cast<int>(link->wParam), static_cast<const SatelliteTable*>(link->shared));
    return 0;
  });
  bridge_.Register(WM_SNR_RESET, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message)) OnReset(static_cast<int>(link->wParam));
    return 0;
  });
  bridge_.Register(WM_SNR_SIGNAL, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      OnSignal(link->wParam, static_cast<const SignalObservation*>(link->shared));
    return 0;
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    rows_.MarkAllChanged();
    Refresh(false);
    event.Skip();
  });
  context_.sink.SetTarget(LinkTarget::SignalView, bridge_.GetTarget());
}

CSNRView::~CSNRView() {
  context_.sink.RemoveTarget(LinkTarget::SignalView);
}

void CSNRView::OnGsvUpdate(int system, const SatelliteTable* table) {
  if (table) rows_.CopyGsvRow(system, *table, context_.Tick());
}

void CSNRView::OnReset(int mode) {
  rows_.Reset(mode, context_.Tick());
}

void CSNRView::OnSignal(int64_t system, const SignalObservation* observation) {
  if (system == kAllSignalsDone) {
    rows_.MarkAllChanged();
    Refresh(false);
    return;
  }
  if (observation)
    rows_.StoreSignal(static_cast<int>(system), observation->satellite, observation->slot,
                      observation->cn0);
}

void CSNRView::DrawPicture(cairo_t* cr, int width, int height) {
  DrawSignalStrength(cr, width, height, rows_, context_.settings.colours, sizes_);
}
