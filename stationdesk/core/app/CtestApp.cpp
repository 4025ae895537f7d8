#include "stationdesk/core/app/CtestApp.h"

#include "platform/Paths.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/CQZV_configDlg.h"
#include "stationdesk/core/app/StationdeskSession.h"

CtestApp::CtestApp() = default;

CtestApp::~CtestApp() = default;

bool CtestApp::InitInstance() {
  SetAppName("Stationdesk");
  std::string dataFolder = platform::DataFolder();
  session_ = std::make_unique<StationdeskSession>(platform::SettingsFilePath(),
                                                  platform::ProgramFolder(), dataFolder);
  auto* frame = new CMainFrame(*session_);
  SetTopWindow(frame);
  session_->StartDataThread();
  frame->ShowAtStart();
  return true;
}

int CtestApp::ExitInstance() {
  if (session_ && session_->layoutReset) DropStoredLayout(session_->layoutFile);
  session_.reset();
  return wxApp::OnExit();
}
