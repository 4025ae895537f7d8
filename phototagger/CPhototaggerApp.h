#pragma once
// The application object: it shows the main dialog and ends when it closes.

#include <wx/app.h>

class CPhototaggerApp : public wxApp {
 public:
  bool OnInit() override;
};

// Starts the window library with the main dialog; returns the process's exit code.
int RunPhototagger(int argc, char** argv);
