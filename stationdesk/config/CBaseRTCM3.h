#pragma once
// The RTCM 3 message page of the base dialog.
// The shared message page with its table, kind and Finish rule.

#include "stationdesk/config/CBaseMessagePage.h"

class CBaseRTCM3 : public CBaseMessagePage {
 public:
  CBaseRTCM3(wxWindow* parent, ConfigDialogContext& context, MessagePageFlags& flags, int portIndex)
      : CBaseMessagePage(parent, Kind::Rtcm3, context, flags, portIndex) {}
};
