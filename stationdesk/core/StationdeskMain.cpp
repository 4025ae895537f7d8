// Stationdesk's entry point.
#include "stationdesk/core/CtestApp.h"

wxIMPLEMENT_APP(CtestApp);
