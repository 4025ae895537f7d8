#include "obsmill/StartTimeFromLog.h"

#include "obsmill/InputDecoderState.h"
#include "obsmill/ReceiverLogReader.h"

#include <fstream>
#include <memory>

int ReadStartTimeFromLog(const std::string& path, std::time_t clockTime, int& week,
                         double& seconds) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  auto state = std::make_unique<InputDecoderState>();
  ResetDecoderState(*state);
  state->clockTime = clockTime;
  state->prnMappingA = true;
  for (;;) {
    state->currentSeconds.reset();
    state->currentWeek = 0;
    state->epoch.Clear();
    const DecodeResult result = ReadReceiverLogFrame(*state, in);
    if (const std::optional<GpsWeekTime> first = CurrentTime(*state)) {
      week = first->week;
      seconds = first->seconds;
      return 0;
    }
    if (result == DecodeResult::kEndOfFile) return 1;
  }
}
