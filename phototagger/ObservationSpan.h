#pragma once
// The time span of a RINEX observation file, from its first to its last dated epoch, so that a
// base and a rover that were never recorded together are told apart before the post-processor
// spends its time on them.

#include <optional>
#include <string>

struct ObservationSpan {
  double first = 0;  // GPS seconds since the GPS time origin
  double last = 0;
  std::string firstText;  // "2013/10/09 16:07:21"
  std::string lastText;
};

// nullopt when the file cannot be read or has no dated epoch.
std::optional<ObservationSpan> ReadObservationSpan(const std::string& path);

bool SpansOverlap(const ObservationSpan& a, const ObservationSpan& b);
