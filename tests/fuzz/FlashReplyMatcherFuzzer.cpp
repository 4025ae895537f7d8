// Flashloader's reply matcher: the patterns (the input's first lines up to an empty one) watched
// in the bytes after them, which arrive in reads of sizes the bytes themselves choose. A
// pattern of the first four must be reported exactly when the stream contains it, however it
// was split.

#include "flashloader/BootLoaderProtocol.h"
#include "flashloader/CReplyMatcher.h"
#include "platform/TextFormat.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <string>

using flashloader::CReplyMatcher;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::Text(data, size);
  const size_t blank = text.find("\n\n");
  if (blank == std::string_view::npos) return 0;
  std::vector<std::string_view> patterns;
  bool capturesVersion = false;
  for (std::string_view line : fuzz::Lines(text.substr(0, blank))) {
    if (line.empty()) continue;
    patterns.push_back(line);
    capturesVersion =
        capturesVersion || platform::StartsWithNoCase(line, flashloader::kVersionPattern);
  }
  const std::string_view stream = text.substr(blank + 2);

  CReplyMatcher matcher;
  matcher.Reset();
  for (std::string_view pattern : patterns) matcher.AddPattern(pattern);
  size_t at = 0;
  size_t read = 1;
  while (at < stream.size()) {
    const size_t count = std::min(read, stream.size() - at);
    flashloader::ReplyMatcherCallback(&matcher,
                                      reinterpret_cast<const uint8_t*>(stream.data() + at), count);
    at += count;
    read = static_cast<unsigned char>(stream[at - 1]) % 17 + 1;
  }
  matcher.VersionBody();
  fuzz::Check(matcher.ByteCount() == stream.size(), "every byte is counted");

  // The first pattern of the first four to complete gives result A; a version record's capture
  // takes the bytes after it from the matching.
  if (capturesVersion) return 0;
  int expected = 0;
  for (size_t i = 0; i < patterns.size() && i < 4 && expected == 0; ++i) {
    const std::string_view pattern = patterns[i].substr(0, CReplyMatcher::kMaxPatternLength);
    if (!pattern.empty() && stream.find(pattern) != std::string_view::npos)
      expected = static_cast<int>(i) + 1;
  }
  if (expected == 0)
    fuzz::Check(matcher.ResultA() == 0, "no pattern of the first four reported unseen");
  if (expected != 0)
    fuzz::Check(matcher.ResultA() != 0, "a pattern of the first four in the stream is reported");
  return 0;
}
