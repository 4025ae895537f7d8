#pragma once
// A link that did not open, as the user reads it in the box and in the Log tab, with the
// reason the link gives (platform::SerialFailureReason for a port).

#include <string>
#include <string_view>

// "Connect failed, please confirm your setting!" and, below it, the reason.
std::string ConnectFailedMessage(std::string_view reason);

// One Log tab line for opens that failed in a row: the link's status text, the reason and how
// many attempts there were.
std::string ConnectFailedLogLine(std::string_view status, std::string_view reason, int attempts);
