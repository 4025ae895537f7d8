#include "phototagger/StayOpenReplies.h"

namespace {

constexpr std::string_view kReady = "{ready}\n";

// The reply's end: "{ready}" on a line of its own (a name in an error line may hold the word).
std::size_t ReadyAt(const std::string& output) {
  for (std::size_t at = output.find(kReady); at != std::string::npos;
       at = output.find(kReady, at + 1)) {
    if (at == 0 || output[at - 1] == '\n') return at;
  }
  return std::string::npos;
}

// The tool's summary of a command that failed: an error line, or files it did not update.
bool ReplyFailed(const std::string& output) {
  return output.rfind("Error", 0) == 0 || output.find("\nError") != std::string::npos ||
         output.find("weren't updated") != std::string::npos;
}

}  // namespace

std::optional<StayOpenReplies::Reply> StayOpenReplies::Next() {
  const std::size_t ready = ReadyAt(pending_);
  if (ready == std::string::npos) return std::nullopt;
  Reply reply;
  reply.output = pending_.substr(0, ready);
  pending_.erase(0, ready + kReady.size());
  reply.ok = !ReplyFailed(reply.output);
  return reply;
}
