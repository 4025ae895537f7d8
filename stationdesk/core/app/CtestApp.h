#pragma once
// Stationdesk's application object: it builds the link objects and the main frame, starts the
// data thread and, at the end, drops the stored layout when "Restore Layout" asked for it.

#include <wx/app.h>

#include <memory>

class CMainFrame;
class StationdeskSession;

class CtestApp : public wxApp {
 public:
  CtestApp();
  ~CtestApp() override;

  bool OnInit() override { return InitInstance(); }
  int OnExit() override { return ExitInstance(); }

  bool InitInstance();
  int ExitInstance();

 private:
  std::unique_ptr<StationdeskSession> session_;
};

wxDECLARE_APP(CtestApp);
