#pragma once
// The RTCM 2 message page of the base dialog.
// The shared message page with its table, kind and Finish rule.

#include "stationdesk/config/CBaseMessagePage.h"

class CBaseRTCM2 : public CBaseMessagePage {
 public:
  CBaseRTCM2(wxWindow* parent, ConfigDialogContext& context, MessagePageFlags& flags, int portIndex)
      : CBaseMessagePage(parent, Kind::Rtcm2, context, flags, portIndex) {}
};
