#include "stationdesk/core/TrackLimits.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

long LeadingLimit(std::string_view text) {
  const std::string copy(text);
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(copy.c_str(), &end, 10);
  if (end == copy.c_str()) return 0;
  // Beyond long: a number no limit can take, kept above every range.
  if (errno == ERANGE) return value < 0 ? LONG_MIN : LONG_MAX;
  return value;
}

int ClampedLimit(std::string_view text, const LimitRange& range) {
  const long value = LeadingLimit(text);
  return static_cast<int>(value < range.low || value > range.high ? range.fallback : value);
}
