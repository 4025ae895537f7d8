#pragma once
// What the receiver already holds never blocks a save: a configuration window remembers what it
// put into each box, and its Save, Config&Save, Finish or OK judges only the boxes whose text the
// user changed. A box left as it was filled keeps what it was filled from, so a receiver's own
// period (GPGSV at 0.5 s) or antenna height is no reason to refuse the change of another box.

#include <string_view>

#include "stationdesk/core/gnss/CoordinateText.h"

// True when the box no longer shows what the window put into it.
inline bool BoxTouched(std::string_view shown, std::string_view now) {
  return shown != now;
}

// A box of one number: the same number written another way ("1.5" over "1.5000") is no change.
inline bool NumberBoxTouched(std::string_view shown, std::string_view now) {
  if (!BoxTouched(shown, now)) return false;
  std::optional<double> before = PlainNumber(shown);
  std::optional<double> after = PlainNumber(now);
  return !before || !after || *before != *after;
}
