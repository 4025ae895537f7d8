#include "stationdesk/config/LogPeriod.h"

#include <cstdlib>
#include <string>

#include "platform/TextFormat.h"
#include "stationdesk/core/ReceiverState.h"

namespace {

constexpr std::string_view kOntime = "ontime ";

// The run-time library's decimal conversion: leading blanks skipped, stops at the first
// character that does not fit, 0 when nothing converts.
float LeadingFloat(std::string_view text) {
  std::string copy(text);
  return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}

}  // namespace

std::string PeriodText(float period) {
  int tenths = static_cast<int>(period * 10.0f);
  if (static_cast<float>(tenths / 10) == period)
    return platform::Format("ontime %d", static_cast<int>(period));
  return platform::Format("ontime %.2f", static_cast<double>(period));
}

int PeriodMilliseconds(float period) {
  float scaled = period * 1000.0f;
  return static_cast<int>(scaled + 0.5f);
}

std::optional<float> ParseOntimeText(std::string_view text) {
  if (text.size() < kOntime.size() || !platform::StartsWithNoCase(text, kOntime))
    return std::nullopt;
  float period = LeadingFloat(text.substr(kOntime.size()));
  if (!(period >= 0.0f) || period > kLongestLogPeriod)
    return std::nullopt;  // negative, NaN or absurd
  int ms = PeriodMilliseconds(period);
  if (ms != 0 && ms < 1000 && ms != 50 && ms != 100 && ms != 200) return std::nullopt;
  if (ms > 1000 && ms % 1000 != 0) return std::nullopt;
  return period;
}

bool IsOffText(std::string_view text) {
  return text.empty() || platform::EqualsNoCase(text, "OFF");
}
