#pragma once
// Observation records shared by every decoder and the RINEX observation writer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Results of every frame reader and message decoder.
enum class DecodeResult : int {
  kEndOfFile = -2,
  kBadMessage = -1,
  kNothing = 0,
  kEpoch = 1,
  kEphemeris = 2,
  kEventMark = 4,
  kStationInfo = 5,
  kIonUtc = 9,
};

// SatelliteSystemBit values.
enum SatelliteSystemBit : int {
  kSysNone = 0,
  kSysGps = 1,
  kSysGlonass = 4,
  kSysGalileo = 8,
  kSysQzss = 16,
  kSysBds = 32,
};

// ObsSatelliteNumber: one byte numbering every satellite of a conversion (0 = none).
using ObsSatelliteNumber = uint8_t;
inline constexpr int kMaxSatelliteNumber = 162;  // BDS-3 PRN 36-63 are 135-162
inline constexpr int kSlotCount = 3;
// Entries per satellite: the three frequency slots, then room for further signals of any band
// (a band may carry several signals, each written under its own code).
inline constexpr int kSignalCount = 6;
inline constexpr int kObsCodeLimit = 49;  // ObsCode values are below this
inline constexpr int kObsCode1C = 1;
inline constexpr int kObsCode1W = 3;
inline constexpr int kObsCode2W = 20;
inline constexpr int kMaxEpochSatellites = 80;

// GLONASS frequency channel (-7..6) by slot 1-24, as a recording tells it.
inline constexpr size_t kGloSlots = 25;
inline constexpr int8_t kGloChannelUnknown = -128;
using GloChannelTable = std::array<int8_t, kGloSlots>;

// GLONASS code-phase biases in metres of the signals C1C, C1P, C2C and C2P, in that order, as a
// station states them (RTCM 3 message 1230); a signal it leaves out has none.
inline constexpr size_t kGloBiasSignals = 4;
using GloCodePhaseBiases = std::array<std::optional<double>, kGloBiasSignals>;

struct SatObservation {
  ObsSatelliteNumber satellite = 0;
  std::array<double, kSignalCount> pseudorange{};
  std::array<double, kSignalCount> phase{};
  std::array<float, kSignalCount> doppler{};
  std::array<double, kSignalCount> strength{};
  std::array<uint8_t, kSignalCount> lli{};
  std::array<uint8_t, kSignalCount> code{};
};

struct ObsEpoch {
  int count = 0;
  uint16_t week = 0;
  double time = 0.0;
  std::array<SatObservation, kMaxEpochSatellites> records{};

  void Clear() {
    count = 0;
    week = 0;
    time = 0.0;
    records.fill(SatObservation{});
  }
};

// Two-character RINEX observation code of an ObsCode (1-48), "" for 0 or unknown.
const char* ObsCodeText(int code);
// ObsCode of a two-character text, 0 when unknown; frequencyIndex gets 1..6 (0 when unknown).
int ObsCodeFromText(const char* text, int& frequencyIndex);
