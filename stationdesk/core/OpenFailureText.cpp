/*
 * Builds the texts for a failed link open, leaving out the reason and its separator when none is
 * given.
 */
#include "stationdesk/core/OpenFailureText.h"

namespace {

constexpr std::string_view kConnectFailed = "Connect failed, please confirm your setting!";

}  // namespace

std::string ConnectFailedMessage(std::string_view reason) {
  std::string text(kConnectFailed);
  if (!reason.empty()) text.append("\n\n").append(reason);
  return text;
}

std::string ConnectFailedLogLine(std::string_view status, std::string_view reason, int attempts) {
  std::string line(status);
  if (!reason.empty()) line.append(": ").append(reason);
  // Status "Closed", no reason and 1 attempt give "Closed (1 attempt)".
  return line + " (" + std::to_string(attempts) + (attempts == 1 ? " attempt)" : " attempts)");
}
