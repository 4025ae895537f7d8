#pragma once
// The application object: holds the update log, the serial engine, the reply matcher and what
// the pages share for the whole run, and runs the wizard once.

#include "flashloader/CReplyMatcher.h"
#include "flashloader/CSerialEngine.h"
#include "flashloader/CUpdateLog.h"
#include "flashloader/UpdateSession.h"
#include "flashloader/UpdateSettings.h"
#include "platform/RealClock.h"

#include <wx/app.h>

#include <string>
#include <vector>

namespace flashloader {

class CFlashloaderApp : public wxApp {
 public:
  explicit CFlashloaderApp(std::vector<std::string> arguments);

  bool OnInit() override;
  // Runs the wizard once; the program ends when it closes.
  int OnRun() override;
  int OnExit() override;

 private:
  std::vector<std::string> m_arguments;
  platform::RealClock m_clock;
  CUpdateLog m_log{m_clock};
  CSerialEngine m_engine;
  CReplyMatcher m_matcher;
  UpdateSession m_session;
};

// Opens "<application-data folder>/ZelmorGNSS/Flashloader.log" (its folder created when missing).
bool OpenUpdateLog(CUpdateLog& log);

}  // namespace flashloader
