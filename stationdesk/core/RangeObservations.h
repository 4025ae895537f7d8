#pragma once
// The C/N0 of every observation of a binary RANGE log (message 43), for the signal strength view.

#include <cstdint>

class BinaryFrame;
class ILinkSink;
class ReceiverState;

// The signal slot (0..5), -1 for a signal type it does not know, -2 for a system not shown.
// identified: the receiver has identified itself; its second-antenna observations (status bit
// 19) of GPS, GLONASS and BeiDou then go to slots 3 to 5.
int DecodeTrackingStatus(uint32_t status, bool identified, int& system, int& slot);

// 0, or -1 when an observation had a signal type it does not know (that observation is skipped),
// or -2 when the frame's observation count does not fit the frame (nothing is sent).
int HandleRangeObservations(const BinaryFrame& frame, ILinkSink& sink, ReceiverState& state,
                            bool identified);
