#pragma once
// The close sequence's bounded wait: it keeps handling window messages (a worker may be waiting
// for one) and gives up after 10 s in all, or after 5 s in which neither the object nor a
// message arrived.

#include "platform/ManualResetEvent.h"

inline constexpr int kPumpingWaitTotalMs = 10000;
inline constexpr int kPumpingWaitQuietMs = 5000;

// True when the event was set in time.
bool WaitPumpingMessages(const platform::ManualResetEvent& event, int totalMs = kPumpingWaitTotalMs,
                         int quietMs = kPumpingWaitQuietMs);
