#pragma once
// The command line's history, oldest first, recalled with Ctrl+Up and Ctrl+Down.

#include <optional>
#include <string>
#include <vector>

class CommandHistory {
 public:
  // Trimmed of blanks; empty lines and a repeat of the last entry are not kept. Resets the cursor.
  void Add(const std::string& line);
  // The entry to show, or none when the key changes nothing.
  std::optional<std::string> Up();
  std::optional<std::string> Down();

  const std::vector<std::string>& Entries() const { return entries_; }
  int Cursor() const { return cursor_; }

 private:
  std::vector<std::string> entries_;
  int cursor_ = -1;
};
