#include "flashloader/CFlashloaderApp.h"

#include "platform/WindowAppEntry.h"

#include "flashloader/CWizardPages.h"
#include "platform/ModalDialog.h"
#include "platform/Paths.h"

#include <filesystem>

namespace flashloader {

bool OpenUpdateLog(CUpdateLog& log) {
  const std::filesystem::path path = CUpdateLog::DefaultPath(platform::AppDataFolder());
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  return log.Open(path, true);
}

CFlashloaderApp::CFlashloaderApp(std::vector<std::string> arguments)
    : m_arguments(std::move(arguments)) {}

bool CFlashloaderApp::OnInit() {
  // The arguments are the port and the baud rate, not options of the window library, so the
  // base class's command-line parsing is not run.
  SetAppName("Flashloader");
  SetAppDisplayName("Flashloader");
  OpenUpdateLog(m_log);
  return true;
}

int CFlashloaderApp::OnRun() {
  WizardContext context{m_engine, m_matcher, m_log, m_session, ParseCommandLine(m_arguments)};
  m_session.firstScanIndex = context.commandLine.firstScanIndex;
  {
    CWizardPages wizard(nullptr, context);
    platform::RunModal(wizard);
  }
  m_engine.Close();
  return 0;
}

int CFlashloaderApp::OnExit() {
  m_engine.Close();
  m_log.Close();
  return wxApp::OnExit();
}

}  // namespace flashloader

int RunFlashloader(const std::vector<std::string>& arguments, char* program) {
  // Only the program name reaches the window library, so a port name is never taken as one of
  // its options.
  char* wxArgv[] = {program, nullptr};
  return platform::RunWindowApp(new flashloader::CFlashloaderApp(arguments), 1, wxArgv);
}
