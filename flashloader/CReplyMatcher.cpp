/*
 * Turns a raw byte stream into two result numbers and a version text. OnBytes() runs each byte
 * through the stored patterns or, once a version pattern has matched, into the capture until '*'
 * or the length limit ends it. One mutex guards the patterns, the capture and the text, since
 * bytes arrive on the I/O thread while other code sets patterns and polls; the results and the
 * byte count are atomics, read without it.
 */
#include "flashloader/CReplyMatcher.h"

#include "flashloader/BootLoaderProtocol.h"
#include "platform/TextFormat.h"

namespace flashloader {

namespace {

// fallback[i] is the length of the longest proper prefix of the text that also ends at i: "abab"
// gives 0, 0, 1, 2.
std::vector<size_t> BuildFallback(const std::string& text) {
  std::vector<size_t> fallback(text.size(), 0);
  size_t k = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    while (k > 0 && text[i] != text[k]) k = fallback[k - 1];
    if (text[i] == text[k]) ++k;
    fallback[i] = k;
  }
  return fallback;
}

}  // namespace

// The finished version text survives a reset, so a new pattern can be set while the text is still
// in use; ClearVersionBody() drops it.
void CReplyMatcher::Reset() {
  std::lock_guard lock(m_mutex);
  m_patterns.clear();
  m_capture = Capture::Off;
  m_collecting.clear();
  m_resultA = 0;
}

void CReplyMatcher::AddPattern(std::string_view text) {
  std::lock_guard lock(m_mutex);
  // An empty pattern must not be stored: Advance() would take it as complete at k = 0 and index
  // fallback[k - 1].
  if (m_patterns.size() >= kMaxPatterns || text.empty()) return;
  Pattern pattern;
  pattern.text = std::string(text.substr(0, kMaxPatternLength));
  pattern.fallback = BuildFallback(pattern.text);
  pattern.versionRecord = platform::StartsWithNoCase(pattern.text, kVersionPattern);
  m_patterns.push_back(std::move(pattern));
}

void CReplyMatcher::OnBytes(const uint8_t* data, size_t count) {
  std::lock_guard lock(m_mutex);
  for (size_t i = 0; i < count; ++i) {
    // A set result A suspends matching until it is cleared, but a capture begun by that same match
    // still runs on.
    if (m_capture != Capture::Off)
      CaptureByte(data[i]);
    else if (m_resultA == 0)
      MatchByte(data[i]);
  }
  m_byteCount += count;
}

bool CReplyMatcher::Advance(Pattern& pattern, uint8_t byte) {
  const char c = static_cast<char>(byte);
  size_t k = pattern.position;
  while (k > 0 && pattern.text[k] != c) k = pattern.fallback[k - 1];
  if (pattern.text[k] == c) ++k;
  if (k == pattern.text.size()) {
    // Keeps the overlap, so "abab" is found twice in "ababab".
    pattern.position = pattern.fallback[k - 1];
    return true;
  }
  pattern.position = k;
  return false;
}

// Every pattern sees every byte; the first one that completes on this byte gives the result.
void CReplyMatcher::MatchByte(uint8_t byte) {
  bool reported = false;
  for (size_t n = 0; n < m_patterns.size(); ++n) {
    Pattern& pattern = m_patterns[n];
    if (pattern.matched) continue;
    if (!Advance(pattern, byte) || reported) continue;
    reported = true;
    const int number = static_cast<int>(n) + 1;
    if (number < kFirstProgressPattern) {
      pattern.matched = true;
      m_resultA = number;
    } else {
      m_resultB = number;
    }
    if (pattern.versionRecord) {
      m_capture = Capture::BeforeBody;
      m_collecting.clear();
      m_version.clear();
    }
  }
}

void CReplyMatcher::CaptureByte(uint8_t byte) {
  // '*' ends the record in either state; before the first ';' it leaves an empty version.
  if (byte == '*') {
    FinishCapture();
    return;
  }
  if (m_capture == Capture::BeforeBody) {
    if (byte == ';') m_capture = Capture::InBody;
    return;
  }
  m_collecting.push_back(static_cast<char>(byte));
  if (m_collecting.size() >= kMaxVersionLength) FinishCapture();
}

void CReplyMatcher::FinishCapture() {
  m_capture = Capture::Off;
  m_version = std::move(m_collecting);
  // A moved-from string has no specified content, so it is emptied for the next capture.
  m_collecting.clear();
}

std::string CReplyMatcher::VersionBody() const {
  std::lock_guard lock(m_mutex);
  return m_version;
}

void CReplyMatcher::SetVersionBody(std::string body) {
  std::lock_guard lock(m_mutex);
  if (body.size() > kMaxVersionLength) body.resize(kMaxVersionLength);
  m_version = std::move(body);
}

void CReplyMatcher::ClearVersionBody() {
  std::lock_guard lock(m_mutex);
  m_version.clear();
  m_collecting.clear();
  m_capture = Capture::Off;
}

void ReplyMatcherCallback(void* context, const uint8_t* data, size_t count) {
  static_cast<CReplyMatcher*>(context)->OnBytes(data, count);
}

}  // namespace flashloader
