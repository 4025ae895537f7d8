#pragma once
// The text of an errno value, for the log lines and messages that report a failing system call.

#include <string>

namespace platform {

// strerror(errorNumber) without the thread-safety trap of strerror itself.
std::string ErrorText(int errorNumber);

}  // namespace platform
