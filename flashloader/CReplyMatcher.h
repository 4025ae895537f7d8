#pragma once
// Watches the received bytes for a few text patterns and captures the body of the receiver's
// version record. Every pattern is matched as a stream, so a pattern split over any number of
// reads is found, whatever the read sizes are.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace flashloader {

class CReplyMatcher {
 public:
  static constexpr size_t kMaxPatterns = 32;
  static constexpr size_t kMaxPatternLength = 259;
  static constexpr size_t kMaxVersionLength = 254;
  // Patterns 1 to 4 give result A and stay matched; later ones give result B and match again.
  static constexpr int kFirstProgressPattern = 5;

  // Pattern count 0, result A 0, version capture off; result B is kept.
  void Reset();
  void ResetByteCount() { m_byteCount = 0; }
  // Ignored when kMaxPatterns are stored; cut at kMaxPatternLength characters.
  void AddPattern(std::string_view text);

  // The receive callback's work, on the engine's I/O thread.
  void OnBytes(const uint8_t* data, size_t count);

  int ResultA() const { return m_resultA; }
  void SetResultA(int value) { m_resultA = value; }
  int ResultB() const { return m_resultB; }
  void ClearResultB() { m_resultB = 0; }
  uint64_t ByteCount() const { return m_byteCount; }

  // The version body between the record's first ';' and its '*', handed over only once it is
  // complete (or cut at kMaxVersionLength characters); empty until then.
  std::string VersionBody() const;
  void SetVersionBody(std::string body);
  void ClearVersionBody();

 private:
  struct Pattern {
    std::string text;
    std::vector<size_t> fallback;  // KMP failure function
    size_t position = 0;
    bool matched = false;
    bool versionRecord = false;
  };
  enum class Capture { Off, BeforeBody, InBody };

  bool Advance(Pattern& pattern, uint8_t byte);
  void MatchByte(uint8_t byte);
  void CaptureByte(uint8_t byte);
  void FinishCapture();

  mutable std::mutex m_mutex;
  std::vector<Pattern> m_patterns;
  Capture m_capture = Capture::Off;
  std::string m_collecting;
  std::string m_version;
  std::atomic<int> m_resultA{0};
  std::atomic<int> m_resultB{0};
  std::atomic<uint64_t> m_byteCount{0};
};

// The engine's receive callback; `context` is the CReplyMatcher.
void ReplyMatcherCallback(void* context, const uint8_t* data, size_t count);

}  // namespace flashloader
