#pragma once
// "Skyplot -- (GPGSV)": the satellites of the GSV groups on a polar grid.

#include "stationdesk/views/CBaseWatchView.h"
#include "stationdesk/views/SkyPlotState.h"

class CGSVView : public CBaseWatchView {
 public:
  CGSVView(wxWindow* parent, WatchPaneContext& context);
  ~CGSVView() override;

  // WM_SATELLITES_UPDATE: the data thread waits while the table is copied.
  void OnSatellitesUpdate(int system, const SatelliteTable* table);
  const SkyPlotState& State() const { return state_; }

 protected:
  void DrawPicture(cairo_t* cr, int width, int height) override;
  bool PictureChanged() override { return state_.AnyChanged(); }

 private:
  SkyPlotState state_;
  SkyPlotSizes sizes_;
};
