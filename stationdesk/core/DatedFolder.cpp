#include "stationdesk/core/DatedFolder.h"

#include <cstdio>

#include "platform/Paths.h"

std::string DatedFolder(std::string_view output, const platform::SystemTime& time) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d", time.year, time.month, time.day);
  return platform::JoinPath(output, name);
}
