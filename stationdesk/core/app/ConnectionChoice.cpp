#include "stationdesk/core/app/ConnectionChoice.h"

#include <cstdlib>
#include <filesystem>

#include "stationdesk/core/app/LinkControl.h"

ConnectionChoice::ConnectionChoice(LinkControl& links, ConnectionDialogs dialogs)
    : links_(links), dialogs_(std::move(dialogs)) {}

// What refuses the new link is said before the running one is stopped for it.
ApplyOutcome ConnectionChoice::Apply(const ApplyRequest& request) {
  if (request.mode == SourceMode::ReplayFile && request.replayPath.empty()) {
    dialogs_.message(kSelectDemoFileText);
    return ApplyOutcome::NoDemoFile;
  }
  if (request.mode != SourceMode::Serial && request.mode != SourceMode::ReplayFile) {
    dialogs_.message(kConfigFirstText);
    return ApplyOutcome::NoSource;
  }
  // A port typed wrong (or none found) is refused before the question: its Yes would drop the
  // working link for a link that cannot open.
  std::error_code error;
  if (request.mode == SourceMode::Serial && !std::filesystem::exists(request.portText, error)) {
    dialogs_.message("Port:" + request.portText + " does not exist.");
    return ApplyOutcome::NoPort;
  }
  if (links_.AnyRequest()) {
    if (!dialogs_.askYesNo(kRestartQuestion)) return ApplyOutcome::Declined;
    if (links_.ReplayRequested()) links_.StopReplay();
    if (links_.SerialRequested()) links_.StopSerialLink();
  }
  ApplyOutcome outcome;
  if (request.mode == SourceMode::Serial) {
    links_.serial->SetPort(request.portText, std::atoi(request.baudText.c_str()));
    links_.serialConnectRequest.Set();
    outcome = ApplyOutcome::SerialRequested;
  } else {
    links_.SetChosenReplayPath(request.replayPath);
    links_.replayConnectRequest.Set();
    outcome = ApplyOutcome::ReplayRequested;
  }
  links_.runRequested = true;
  return outcome;
}

void ConnectionChoice::SetRecording(bool on) {
  if (links_.AnyRequest()) dialogs_.message(kValidNextConnectionText);
  links_.recording.enabled = on;
}

void ConnectionChoice::ChooseSource(SourceMode mode) {
  mode_ = mode;
  links_.recording.enabled = mode == SourceMode::Serial;
}
