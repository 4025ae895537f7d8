#pragma once
// The three limits of [OPTIONS]: read and checked in one way at start-up and in the
// preferences.

#include <string_view>

struct LimitRange {
  long low;
  long high;
  long fallback;
};
inline constexpr LimitRange kTrackLimitRange{1, 240, 8};  // TRACLIMIT, hours
inline constexpr LimitRange kFileLimitRange{1, 240, 8};   // FILELIMIT, hours
// Above 50000 the preferences only warn, so a larger count stays; the bound keeps it an int.
inline constexpr LimitRange kOutputLimitRange{1, 10000000, 50000};  // OUTPUTLIMIT, lines

// The leading decimal number of text (after blanks, with its sign); 0 for a text without
// digits, as the preferences count a non-numeric entry; numbers beyond long saturate.
long LeadingLimit(std::string_view text);
// A stored limit: its value when inside the range, else the range's default.
int ClampedLimit(std::string_view text, const LimitRange& range);
