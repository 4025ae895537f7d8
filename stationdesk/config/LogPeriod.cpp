#include "stationdesk/config/LogPeriod.h"

#include <cmath>
#include <string>

#include "platform/TextFormat.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/core/ReceiverState.h"

namespace {

constexpr std::string_view kOntime = "ontime ";

}  // namespace

std::string PeriodText(float period) {
  int tenths = static_cast<int>(period * 10.0f);
  if (static_cast<float>(tenths / 10) == period)
    return platform::Format("ontime %d", static_cast<int>(period));
  // A receiver's own period to the millisecond ("ontime 0.125"), else two decimals.
  int ms = PeriodMilliseconds(period);
  if (ms % 10 != 0 && ms < 1000 * 1000)
    return platform::Format("ontime %.3f", static_cast<double>(ms) / 1000);
  return platform::Format("ontime %.2f", static_cast<double>(period));
}

int PeriodMilliseconds(float period) {
  float scaled = period * 1000.0f;
  return static_cast<int>(scaled + 0.5f);
}

std::optional<float> ParseOntimeText(std::string_view text) {
  if (text.size() < kOntime.size() || !platform::StartsWithNoCase(text, kOntime))
    return std::nullopt;
  // One plain number, no sign: a period is never negative, and "-0" is no period either.
  std::optional<double> typed = PlainNumber(text.substr(kOntime.size()));
  if (!typed || std::signbit(*typed) || *typed > kLongestLogPeriod) return std::nullopt;
  auto period = static_cast<float>(*typed);
  int ms = PeriodMilliseconds(period);
  if (ms != 0 && ms < 1000 && ms != 50 && ms != 100 && ms != 200) return std::nullopt;
  if (ms > 1000 && ms % 1000 != 0) return std::nullopt;
  return period;
}

bool IsOffText(std::string_view text) {
  return text.empty() || platform::EqualsNoCase(text, "OFF");
}

namespace {

// The number of an "ontime " text as typed, sign and range unjudged.
std::optional<double> TypedPeriod(std::string_view text) {
  if (!platform::StartsWithNoCase(text, kOntime)) return std::nullopt;
  return PlainNumber(text.substr(kOntime.size()));
}

}  // namespace

bool TriggerBoxTouched(std::string_view shown, std::string_view now) {
  if (platform::EqualsNoCase(shown, now)) return false;
  std::optional<double> before = TypedPeriod(shown);
  std::optional<double> after = TypedPeriod(now);
  return !before || !after || *before != *after;
}
