// Phototagger's reading of Epochfit's mark results, the one text file it takes from another
// program, into the event-mark list. A mark with a position has angles on the globe and a
// height, each the number its text is; a mark with a time has one the calendar has.

#include "phototagger/GeotagPlan.h"
#include "phototagger/PpkResults.h"
#include "tests/fuzz/FuzzSupport.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>

namespace {

// The number the whole text is, as the file writes numbers.
std::optional<double> AsWritten(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
  for (const MarkRow& row : ReadPpkResults(file)) {
    if (!row.utcTime.empty())
      fuzz::Check(MarkTime(row.utcTime).has_value(), "a mark's time is one the calendar has");
    if (!row.hasPosition) continue;
    fuzz::Check(std::fabs(row.latitudeDegrees) <= 90 && std::fabs(row.longitudeDegrees) <= 180,
                "a mark's position lies on the globe");
    fuzz::Check(AsWritten(row.latitude) == row.latitudeDegrees &&
                    AsWritten(row.longitude) == row.longitudeDegrees,
                "a mark's angles are the numbers its texts are");
    fuzz::Check(AsWritten(row.altitude).has_value(), "a mark's height is a number as written");
  }
  return 0;
}
