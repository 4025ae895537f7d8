#include "logfetcher/CLogfetcherApp.h"

wxIMPLEMENT_APP(CLogfetcherApp);
