/*
 * Checks both texts before touching the averager, so a refused value leaves an earlier run and the
 * idle count as they were.
 */
#include "stationdesk/config/AveragingStart.h"

#include <limits>
#include <optional>

#include "platform/TextFormat.h"
#include "stationdesk/config/FieldNumbers.h"
#include "stationdesk/config/PositionAverager.h"
#include "stationdesk/core/gnss/TextFields.h"

AveragingStart StartAveraging(PositionAverager& averager, std::atomic<int>& idleCycles,
                              std::string_view samplesText, std::string_view deviationText,
                              WhileArmed whileArmed) {
  // The upper limit lets the target be cast to int below without loss.
  const std::optional<int64_t> target =
      platform::ParseInteger(TrimBlanks(samplesText), 1, std::numeric_limits<int>::max());
  if (!target) return {"Please choose the Min Sampler Number.", false};
  const std::optional<double> deviation = FieldNumber(deviationText, kMaxDeviationField);
  if (!deviation) return {NumberRefusal(kMaxDeviationField), false};
  // An empty refusal with armed false tells the caller that a run is busy, not that a value was
  // wrong.
  if (whileArmed == WhileArmed::Refuse && averager.Armed()) return {};
  // A new run starts with no samples, and not while the last one is still being computed.
  if (!averager.Arm(static_cast<int>(*target), *deviation)) return {};
  idleCycles = 0;
  return {{}, true};
}
