#pragma once
// The update log: UTF-16LE lines, appended run after run, flushed line by line. Both the window
// thread and the transfer thread write to it.

#include "flashloader/ILogSink.h"
#include "platform/Clock.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace flashloader {

class CUpdateLog : public ILogSink {
 public:
  // Time stamps are read from the clock given.
  explicit CUpdateLog(const platform::Clock& clock) : m_clock(clock) {}
  ~CUpdateLog() override;
  CUpdateLog(const CUpdateLog&) = delete;
  CUpdateLog& operator=(const CUpdateLog&) = delete;

  // Appends to the file (created when missing); an empty file first gets the byte-order mark.
  bool Open(const std::filesystem::path& path, bool withTimestamps);
  void Close();
  bool IsOpen() const;

  // "<time stamp> : <text>" (or the bare text without time stamps), CR LF, in UTF-16LE.
  void WriteLine(std::string_view text) override;

  // "%04d-%02d-%02d %02d:%02d:%02d:%03d"
  static std::string FormatTimestamp(const platform::SystemTime& local);

  // "<application-data folder>/ZelmorGNSS/Flashloader.log"
  static std::filesystem::path DefaultPath(const std::filesystem::path& appDataFolder);

 private:
  const platform::Clock& m_clock;
  mutable std::mutex m_mutex;
  std::FILE* m_file = nullptr;
  bool m_withTimestamps = false;
};

// UTF-8 to UTF-16LE bytes; malformed sequences become U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

}  // namespace flashloader
