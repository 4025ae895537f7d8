#pragma once
// "Position Summary": the current NMEA solution as eleven parameter/value rows, refreshed by the
// data thread after every GGA and VTG through the link sink.

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include "platform/MessageBridge.h"
#include "stationdesk/core/SatelliteTable.h"

class WxLinkSink;

class CPagePosition : public wxDialog {
 public:
  CPagePosition(wxWindow* parent, WxLinkSink& sink);
  ~CPagePosition() override;

  void UpdatePosition(const NmeaSolution& solution);
  wxListCtrl& List() { return *list_; }

 private:
  WxLinkSink& sink_;
  wxListCtrl* list_ = nullptr;
  platform::MessageBridge bridge_;
};
