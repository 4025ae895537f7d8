#pragma once
// The program object: runs the main dialog modally; the program ends with it.

#include <wx/app.h>

class CLogfetcherApp : public wxApp {
 public:
  bool OnInit() override;
};
