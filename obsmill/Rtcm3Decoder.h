#pragma once
// RTCM 3 recordings: framing with CRC-24Q, legacy GPS/GLONASS observables, MSM4-7, station
// position and broadcast ephemerides. RTCM 3 carries only the time of week; the week comes from
// the conversion (Rtcm3WeekKeeper).

#include "obsmill/InputDecoderState.h"
#include "stationdesk/core/gnss/BitCursor.h"

#include <istream>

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

// GPS seconds of week of a GLONASS epoch: day of week (kGloDayUnknown: not given) and time of
// day in GLONASS time. A day that disagrees with the state's current time by more than a few
// hours is not trusted: the time of day then goes on the day nearest the current time.
inline constexpr int kGloDayUnknown = 7;
double GloEpochToGps(const InputDecoderState& state, int dayOfWeek, double timeOfDay);

// Starts a new epoch when the time moved away from the one being collected; sets the current time.
void BeginRtcmEpoch(InputDecoderState& state, double seconds);
// Strength from C/N0 in dB-Hz.
double StrengthFromCn0(double cn0);

// Per-family decoders (cursor at the message number).
DecodeResult DecodeMsm(InputDecoderState& state, int messageNumber);
DecodeResult DecodeRtcmGpsEphemeris(InputDecoderState& state, bool bdsEarlyForm);
DecodeResult DecodeRtcmGloEphemeris(InputDecoderState& state);
DecodeResult DecodeRtcmBdsEphemeris(InputDecoderState& state);

// GLONASS four-year interval N4 of the data's current week (else of the PC clock).
int FourYearIntervalOfData(const InputDecoderState& state);

// Bytes of the frame header before the payload.
inline constexpr unsigned kRtcm3HeaderBits = 24;
