#pragma once
// Observation records shared by every decoder and the RINEX observation writer.

#include <array>
#include <cstdint>

// Results of every frame reader and message decoder.
namespace DecodeResult {
inline constexpr int kEndOfFile = -2;
inline constexpr int kBadMessage = -1;
inline constexpr int kNothing = 0;
inline constexpr int kEpoch = 1;
inline constexpr int kEphemeris = 2;
inline constexpr int kEventMark = 4;
inline constexpr int kStationInfo = 5;
inline constexpr int kIonUtc = 9;
}  // namespace DecodeResult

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
inline constexpr int kMaxSatelliteNumber = 134;
inline constexpr int kSlotCount = 3;
inline constexpr int kMaxEpochSatellites = 80;

struct SatObservation {
    ObsSatelliteNumber satellite = 0;
    std::array<double, kSlotCount> pseudorange{};
    std::array<double, kSlotCount> phase{};
    std::array<float, kSlotCount> doppler{};
    std::array<double, kSlotCount> strength{};
    std::array<uint8_t, kSlotCount> lli{};
    std::array<uint8_t, kSlotCount> code{};
};

struct ObsEpoch {
    int count = 0;
    uint16_t week = 0;
    double time = 0.0;
    std::array<SatObservation, kMaxEpochSatellites> records{};

    void Clear()
    {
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
