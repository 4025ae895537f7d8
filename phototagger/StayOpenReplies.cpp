#include "phototagger/StayOpenReplies.h"

#include <algorithm>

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

// The line that begins with the prefix, without it; nullopt when there is none.
std::optional<std::string_view> LineAfter(std::string_view output, std::string_view prefix) {
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = std::min(output.find('\n', start), output.size());
    std::string_view line = output.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, prefix.size()) == prefix) return line.substr(prefix.size());
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::string ToolFailureReason(std::string_view output) {
  for (const std::string_view prefix : {"Error: ", "Warning: "}) {
    if (const auto line = LineAfter(output, prefix)) {
      // "Corrupted JPEG image - /w/geotag/a.jpg": the file is named by the caller.
      const std::size_t name = line->rfind(" - ");
      return std::string(name == std::string_view::npos ? *line : line->substr(0, name));
    }
  }
  return {};
}

std::optional<StayOpenReplies::Reply> StayOpenReplies::Next() {
  const std::size_t ready = ReadyAt(pending_);
  if (ready == std::string::npos) return std::nullopt;
  Reply reply;
  reply.output = pending_.substr(0, ready);
  pending_.erase(0, ready + kReady.size());
  reply.ok = !ReplyFailed(reply.output);
  if (!reply.ok) reply.reason = ToolFailureReason(reply.output);
  return reply;
}
