#pragma once
// RTCM 3 recordings: framing with CRC-24Q, legacy GPS/GLONASS observables, MSM4-7, station
// position and broadcast ephemerides. RTCM 3 carries only the time of week; the week comes from
// the conversion (Rtcm3WeekKeeper).

#include "obsmill/InputDecoderState.h"
#include "stationdesk/core/gnss/BitCursor.h"

#include <istream>
#include <optional>

// Reads bytes until a frame gives a non-zero result, at most 4096 bytes per call.
DecodeResult ReadRtcm3Frame(InputDecoderState& state, std::istream& in);

// Decodes the verified frame (header, payload; frameLength bytes) in the state's frame buffer.
DecodeResult DecodeRtcm3Message(InputDecoderState& state);

// 1 when the id is the recording's station (the first id seen becomes it), 0 otherwise.
int CheckStationId(InputDecoderState& state, int id);

// Phase-range correction in cycles, moved by 1500 cycles when it rolled over against the last one.
double AdjustCarrierPhase(InputDecoderState& state, int satellite, int slot, double cycles);
// 1 when the lock indicator shows lost lock since the last one; the indicator is kept.
int LossOfLock(InputDecoderState& state, int satellite, int slot, double lock);
// Seconds of a legacy lock-time indicator.
double LockTimeFromIndicator(int indicator);

// GPS seconds of week of a GLONASS epoch time. now: the stream's own GPS time of week, when it
// has given one. A day that disagrees with now by more than a few hours gives way to the day
// nearest now (some receivers send day 0 whatever the day), and a time without its day goes on
// the day nearest now. Without now the message's day stands; a time without its day is then
// only provisional (day 0). week: the current week, 0 while not known.
double GloEpochToGps(const GloEpochTime& time, std::optional<double> now, int week, int leap);

// Starts a new epoch when the time moved away from the one being collected. A time placed by the
// stream's own GPS time becomes the current time; a provisional GLONASS time (glo) does not: the
// epoch then waits to be placed (Rtcm3DecoderArea::provisionalGlo).
void BeginRtcmEpoch(InputDecoderState& state, double seconds,
                    std::optional<GloEpochTime> glo = std::nullopt);
// The GPS seconds of week of a GLONASS message's epoch time, as far as the state can place it:
// provisional while the stream has given no GPS time of its own.
double GloMessageSeconds(const InputDecoderState& state, const GloEpochTime& time);
// Strength from C/N0 in dB-Hz.
double StrengthFromCn0(double cn0);

// Per-family decoders (cursor at the message number).
DecodeResult DecodeMsm(InputDecoderState& state, int messageNumber);
DecodeResult DecodeRtcmGpsEphemeris(InputDecoderState& state, bool bdsEarlyForm);
DecodeResult DecodeRtcmGloEphemeris(InputDecoderState& state);
DecodeResult DecodeRtcmBdsEphemeris(InputDecoderState& state);

// GLONASS four-year interval N4 of the data's current week (else of the PC clock); none without
// either.
std::optional<int> FourYearIntervalOfData(const InputDecoderState& state);

// Bytes of the frame header before the payload.
inline constexpr unsigned kRtcm3HeaderBits = 24;
