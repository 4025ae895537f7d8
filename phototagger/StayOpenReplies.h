#pragma once
// The picture tool's output while it stays open: the reply to each command ends at "{ready}" on
// a line of its own, and the tool's summary in it says whether the command succeeded.

#include <optional>
#include <string>
#include <string_view>

class StayOpenReplies {
 public:
  struct Reply {
    bool ok = false;  // as the tool's exit code 0 would say
    std::string output;
    std::string reason;  // why it failed, in the tool's words, when not ok
  };

  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next whole reply, once it has arrived; what follows it is kept for the next one.
  std::optional<Reply> Next();

 private:
  std::string pending_;
};

// The tool's own reason in the output of a command that failed: its first error line without
// "Error: " and the file name it appends, else its first warning; empty when it gave none.
std::string ToolFailureReason(std::string_view output);
