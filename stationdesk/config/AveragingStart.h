#pragma once
// The start of a position averaging run, as the averaging dialog's "Start" and the wizard's
// "Avarage Position" both make it from their controls: the target count chosen in the list, the
// deviation typed, the run armed and the GGA watchdog's count of idle cycles started again.

#include <atomic>
#include <string>
#include <string_view>

class PositionAverager;

// What a run already armed by the other dialog does to the start.
enum class WhileArmed { Rearm, Refuse };

struct AveragingStart {
  std::string refusal;  // a control holds no value of its range: shown, nothing armed
  bool armed = false;   // false without a refusal: a run is busy and this one did not start
};

AveragingStart StartAveraging(PositionAverager& averager, std::atomic<int>& idleCycles,
                              std::string_view samplesText, std::string_view deviationText,
                              WhileArmed whileArmed);
