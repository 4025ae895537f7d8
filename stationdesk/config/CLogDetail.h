#pragma once
// The base dialog's page of the logs the receiver records to its own file.
// The shared message page with its table, kind and Finish rule.

#include "stationdesk/config/CBaseMessagePage.h"

class CLogDetail : public CBaseMessagePage {
 public:
  CLogDetail(wxWindow* parent, ConfigDialogContext& context, MessagePageFlags& flags, int portIndex)
      : CBaseMessagePage(parent, Kind::FileLogging, context, flags, portIndex) {}
};
