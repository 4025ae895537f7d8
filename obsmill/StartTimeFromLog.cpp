/*
 * Reads a receiver log frame by frame with a private decoder state until one frame yields a
 * complete time.
 */
#include "obsmill/StartTimeFromLog.h"

#include "obsmill/InputDecoderState.h"
#include "obsmill/ReceiverLogReader.h"

#include <fstream>
#include <memory>

std::optional<GpsWeekTime> ReadStartTimeFromLog(const std::string& path, std::time_t clockTime) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  auto state = std::make_unique<InputDecoderState>();
  ResetDecoderState(*state);
  state->clockTime = clockTime;
  state->prnMappingA = true;
  for (;;) {
    // Clearing seconds and week before each frame keeps a week from one message from being paired
    // with seconds from another.
    state->currentSeconds.reset();
    state->currentWeek = 0;
    state->epoch.Clear();
    const DecodeResult result = ReadReceiverLogFrame(*state, in);
    if (const std::optional<GpsWeekTime> first = CurrentTime(*state)) return first;
    if (result == DecodeResult::kEndOfFile) return std::nullopt;
  }
}
