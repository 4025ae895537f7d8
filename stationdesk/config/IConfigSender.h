#pragma once
// Where the configuration dialogs hand the command text of a user action: the serial link in
// the program, a recorder in tests.

#include <string_view>

class IConfigSender {
 public:
  virtual ~IConfigSender() = default;
  // The serial link (not a replay) is open.
  virtual bool LinkOpen() const = 0;
  virtual bool SendText(std::string_view text) = 0;
};
