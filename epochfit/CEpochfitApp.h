#pragma once
// The dialog mode's application object: it shows the main dialog and ends when it closes.

#include <wx/app.h>

class CEpochfitApp : public wxApp {
 public:
  bool OnInit() override;
};

// Starts the window library with the main dialog; returns the process's exit code.
int RunEpochfitDialog(int argc, char** argv);
