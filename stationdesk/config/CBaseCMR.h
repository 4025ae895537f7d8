#pragma once
// The CMR message page of the base dialog.
// The shared message page with its table, kind and Finish rule.

#include "stationdesk/config/CBaseMessagePage.h"

class CBaseCMR : public CBaseMessagePage {
 public:
  CBaseCMR(wxWindow* parent, ConfigDialogContext& context, MessagePageFlags& flags, int portIndex)
      : CBaseMessagePage(parent, Kind::Cmr, context, flags, portIndex) {}
};
