#pragma once
// The program object: shows the main dialog; the program ends with it.

#include <wx/app.h>

class CLogfetcherApp : public wxApp {
 public:
  bool OnInit() override;
};
