// The picture tool's replies while it stays open, read as they arrive from its pipe: the first
// byte of the input sets the sizes of the pieces the rest arrives in. However the output is cut,
// the same replies come out; together with their "{ready}" lines they are the output from its
// start; none holds a "{ready}" line of its own; and a reply with an error line is a failure.

#include "phototagger/StayOpenReplies.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>
#include <vector>

namespace {

std::vector<StayOpenReplies::Reply> Replies(std::string_view output, size_t piece) {
  StayOpenReplies replies;
  std::vector<StayOpenReplies::Reply> got;
  for (size_t at = 0; at < output.size(); at += piece) {
    replies.Feed(output.substr(at, piece));
    while (std::optional<StayOpenReplies::Reply> reply = replies.Next()) got.push_back(*reply);
  }
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 64 + 1;
  const std::string_view output = fuzz::Text(data + 1, size - 1);
  const std::vector<StayOpenReplies::Reply> whole = Replies(output, output.size() + 1);
  const std::vector<StayOpenReplies::Reply> cut = Replies(output, piece);
  fuzz::Check(whole.size() == cut.size(), "however the output is cut, as many replies come");
  std::string joined;
  for (size_t i = 0; i < whole.size(); ++i) {
    const StayOpenReplies::Reply& reply = whole[i];
    fuzz::Check(cut[i].output == reply.output && cut[i].ok == reply.ok,
                "however the output is cut, the same replies come");
    const std::string lines = "\n" + reply.output;
    fuzz::Check(lines.find("\n{ready}\n") == std::string::npos,
                "a reply holds no ready line of its own");
    fuzz::Check(!reply.ok || lines.find("\nError") == std::string::npos,
                "a reply with an error line is a failure");
    joined += reply.output + "{ready}\n";
  }
  fuzz::Check(output.substr(0, joined.size()) == joined, "the replies are the output in order");
  return 0;
}
