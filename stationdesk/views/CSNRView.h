#pragma once
// "Signal Strength -- (GPGSV/RANGEB)": C/N0 bars per system, from GSV or RANGE.

#include "stationdesk/views/CBaseWatchView.h"
#include "stationdesk/views/SignalStrengthRows.h"

class CSNRView : public CBaseWatchView {
 public:
  static constexpr int64_t kAllSignalsDone = 100;

  CSNRView(wxWindow* parent, WatchPaneContext& context);
  ~CSNRView() override;

  void OnGsvUpdate(int system, const SatelliteTable* table);
  void OnReset(int mode);
  void OnSignal(int64_t system, const SignalObservation* observation);
  const SignalStrengthRows& Rows() const { return rows_; }

 protected:
  void DrawPicture(cairo_t* cr, int width, int height) override;
  bool PictureChanged() override { return rows_.AnyChanged(); }
  int PictureHeight(int clientHeight) const override {
    return clientHeight < kCornerBoxSize ? clientHeight : clientHeight - kCornerBoxSize;
  }

 private:
  SignalStrengthRows rows_;
  SignalStrengthSizes sizes_;
};
