/*
 * Appends text lines to a log file in UTF-16LE. WriteLine() builds each line in UTF-8, converts it
 * in one piece and flushes it; while no file is open, lines are dropped. One mutex guards the file
 * handle, so lines from different threads don't mix.
 */
#include "flashloader/CUpdateLog.h"

#include "platform/TextFormat.h"

#include <chrono>

namespace flashloader {

namespace {

void AppendUnit(std::string& out, char16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  while (!text.empty()) {
    const char32_t cp = platform::TakeCodePoint(text);
    if (cp >= 0x10000) {
      // Code points from 0x10000 up need a surrogate pair: U+1F600 gives v = 0xF600, hence 0xD83D
      // and 0xDE00.
      const char32_t v = cp - 0x10000;
      AppendUnit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
      AppendUnit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      AppendUnit(out, static_cast<char16_t>(cp));
    }
  }
  return out;
}

CUpdateLog::~CUpdateLog() {
  Close();
}

bool CUpdateLog::Open(const std::filesystem::path& path, bool withTimestamps) {
  std::lock_guard lock(m_mutex);
  if (m_file) std::fclose(m_file);
  // Binary mode keeps the encoded bytes unchanged. fopen() creates no folders, so the parent
  // folder must exist.
  m_file = std::fopen(path.c_str(), "ab");
  if (!m_file) return false;
  m_withTimestamps = withTimestamps;
  // The C standard leaves the initial position in append mode open, so the seek is needed before
  // ftell() can show an empty file.
  std::fseek(m_file, 0, SEEK_END);
  if (std::ftell(m_file) == 0) {
    static constexpr unsigned char kBom[2] = {0xFF, 0xFE};
    std::fwrite(kBom, 1, sizeof kBom, m_file);
    std::fflush(m_file);
  }
  return true;
}

void CUpdateLog::Close() {
  std::lock_guard lock(m_mutex);
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

bool CUpdateLog::IsOpen() const {
  std::lock_guard lock(m_mutex);
  return m_file != nullptr;
}

void CUpdateLog::WriteLine(std::string_view text) {
  std::lock_guard lock(m_mutex);
  if (!m_file) return;
  std::string line;
  // The clock is read under the lock, so stamps are taken in the order of the lines.
  if (m_withTimestamps) line = FormatTimestamp(m_clock.LocalTime()) + " : ";
  line.append(text);
  line += "\r\n";
  const std::string encoded = Utf8ToUtf16Le(line);
  std::fwrite(encoded.data(), 1, encoded.size(), m_file);
  std::fflush(m_file);
}

std::string CUpdateLog::FormatTimestamp(const platform::SystemTime& local) {
  return platform::Format("%04d-%02d-%02d %02d:%02d:%02d:%03d", local.year, local.month, local.day,
                          local.hour, local.minute, local.second, local.milliseconds);
}

std::filesystem::path CUpdateLog::DefaultPath(const std::filesystem::path& appDataFolder) {
  return appDataFolder / "ZelmorGNSS" / "Flashloader.log";
}

}  // namespace flashloader
