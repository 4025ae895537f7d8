#pragma once
// The text form of a log's period in the trigger boxes, and the rule that judges a typed one.

#include <optional>
#include <string>
#include <string_view>

struct LogConfigEntry;

// "ontime 10" for whole tenths that are whole seconds, else "ontime 0.20".
std::string PeriodText(float period);

// A trigger box text of the "ontime " form: the period when the receiver takes it (0.05, 0.1,
// 0.2 or any whole number of seconds, 0 included); nothing for any other text.
std::optional<float> ParseOntimeText(std::string_view text);

// The period in milliseconds as the rule rounds it.
int PeriodMilliseconds(float period);

// Whether a trigger box no longer shows what the page put into it. The trigger word is compared
// without case and a period as a number, so "ontime 0.5" typed over "ontime 0.50" is no change.
bool TriggerBoxTouched(std::string_view shown, std::string_view now);

// "OFF" or empty: the log is off.
bool IsOffText(std::string_view text);
