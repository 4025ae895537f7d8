#include "stationdesk/core/app/RecordedFileNames.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/Paths.h"

namespace {

struct ExtensionRow {
  RecordKind kind;
  std::string_view extension;
};

constexpr std::array<ExtensionRow, 4> kExtensions = {{
    {RecordRaw, ".qzv"},
    {RecordBinaryFrame, ".bin"},
    {RecordNmea, ".nmea"},
    {RecordPassThrough, ".passcom"},
}};

}  // namespace

bool MakeFolder(const std::string& folder) {
  return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string_view RecordedExtension(RecordKind kind) {
  for (const ExtensionRow& row : kExtensions)
    if (row.kind == kind) return row.extension;
  return {};
}

std::string RecordedFileName(std::string_view datedFolder, const platform::SystemTime& time,
                             std::string_view connection, int counter, RecordKind kind) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_", time.year, time.month, time.day);
  char clock[32];
  int cc = ((counter % 100) + 100) % 100;
  std::snprintf(clock, sizeof clock, "_%02d%02d%02d", time.hour, time.minute, cc);
  std::string name = stamp;
  name.append(connection).append(clock).append(RecordedExtension(kind));
  return platform::JoinPath(datedFolder, name);
}

std::string WithClashSuffix(const std::string& path, int n) {
  std::filesystem::path name(path);
  std::filesystem::path numbered = name.stem();
  numbered += "_" + std::to_string(n);
  numbered += name.extension();
  return name.replace_filename(numbered).string();
}

std::string LogFileName(std::string_view datedFolder, long threadId) {
  return platform::JoinPath(datedFolder, "zelmor_" + std::to_string(threadId) + ".log");
}
