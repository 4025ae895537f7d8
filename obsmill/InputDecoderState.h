#pragma once
// The one record a decoder works on per input stream; the writers read it too.

#include "obsmill/Ephemeris.h"
#include "obsmill/ObsTypes.h"
#include "stationdesk/core/gnss/GpsTime.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

inline constexpr size_t kFrameBufferSize = 8192;
// GPS and BDS 1-35 by satellite, then QZSS 193-199, then BDS 36-63.
inline constexpr int kKeplerTableSize = 67 + 7 + 28 + 1;
inline constexpr int kQzssKeplerBase = 68;

struct StationInfo {
  std::string receiverNumber;   // at most 19 characters
  std::string receiverType;     // at most 8
  std::string receiverVersion;  // at most 4
  std::string antennaType = "ADVNULLANTENNA";
  std::string antennaNumber;  // the antenna's serial number, when a source gives it
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  uint32_t antennaValue = 0;
  float antennaHeight = 0.0f;
  std::string referenceStationId;
};

// A GLONASS epoch time as an RTCM 3 message gives it: time of day on the GLONASS scale, and
// its day of week when the message carries one (MSM; the legacy 1012 has none).
struct GloEpochTime {
  std::optional<int> dayOfWeek;
  double timeOfDay = 0.0;
};

// Room for the RTCM 3 decoder: its station id lives in StationInfo.
struct Rtcm3DecoderArea {
  // Set while the epoch being collected has only a GLONASS time, before the stream gave any GPS
  // time of its own: its GPS seconds are provisional, to be placed once that time comes.
  std::optional<GloEpochTime> provisionalGlo;
  std::array<std::array<float, kSlotCount>, kMaxSatelliteNumber + 1> lastPhaseRange{};
  // MSM lock indicators by satellite and signal code: a band may carry several signals.
  std::array<std::array<uint16_t, kObsCodeLimit>, kMaxSatelliteNumber + 1> msmLastLock{};
};

// Room for the UBX decoder's navigation subframe buffers.
struct UbxDecoderArea {
  // GPS: subframes 1-5 of each PRN, ten 24-bit words without parity.
  std::array<std::array<std::array<uint8_t, 30>, 5>, 33> gpsSubframes{};
  std::array<uint8_t, 33> gpsSubframesSeen{};  // bit n-1: subframe n
  // GLONASS: strings 1-4 of one frame per slot (85 bits each), and the frame they belong to.
  std::array<std::array<std::array<uint8_t, 11>, 4>, 25> gloStrings{};
  std::array<uint8_t, 25> gloStringsSeen{};
  std::array<uint32_t, 25> gloFrameMark{};
  // BDS D1: subframes 1-3 of each PRN, the 224 information bits of their ten words.
  std::array<std::array<std::array<uint8_t, 28>, 3>, 64> bdsSubframes{};
  std::array<std::array<uint32_t, 3>, 64> bdsSecondsOfWeek{};
  std::array<uint8_t, 64> bdsSubframesSeen{};
  // BDS D2 (GEO, PRN 1-5 and 59-63 in this order): pages 1-10 of subframe 1, the same 224
  // bits each, with their seconds of week.
  std::array<std::array<std::array<uint8_t, 28>, 10>, 10> bdsGeoPages{};
  std::array<std::array<uint32_t, 10>, 10> bdsGeoSecondsOfWeek{};
  std::array<uint16_t, 10> bdsGeoPagesSeen{};  // bit n-1: page n
  // Raw measurements read (RXM-RAWX), and those of older receivers (RXM-RAW, RXM-SFRB), which
  // are not read, for the run's note.
  uint32_t rawxMessages = 0;
  uint32_t olderRawMessages = 0;
};

struct InputDecoderState {
  bool threeSlots = false;     // source format 6
  bool secondAntenna = false;  // slot 2 holds the second antenna's signal
  bool prnMappingA = false;    // source formats 1, 3, 4

  // The time of the message being decoded. Seconds of week 0.000 are a real time (each week's
  // first second), so seconds not given yet are nullopt; week 0 (1980) is no recording's, so it
  // stands for a week not known yet.
  std::optional<double> currentSeconds;
  uint16_t currentWeek = 0;

  ObsEpoch epoch;
  // Raised each time a decoder starts collecting a new epoch, so the driver can tell a frame
  // that extends the epoch from one that begins the next.
  uint32_t epochSerial = 0;

  std::array<KeplerEphemeris, kKeplerTableSize> kepler{};
  std::array<GalEphemeris, 37> galileo{};
  std::array<GloEphemeris, 25> glonass{};
  std::array<double, 4> ionAlpha{};
  std::array<double, 4> ionBeta{};
  bool ionValid = false;

  // Frequency channel of each GLONASS slot as the observations or ephemerides gave it.
  GloChannelTable gloChannels{};
  // The last GLONASS code-phase biases the station sent.
  GloCodePhaseBiases gloBiases{};

  StationInfo station;
  uint16_t lastEphemerisSatellite = 0;

  // Per satellite (1-162) and slot.
  std::array<std::array<float, kSlotCount>, kMaxSatelliteNumber + 1> rtcmLastLock{};
  // Lock times by satellite and slot; Galileo signals, which move between slots, by signal.
  std::array<std::array<float, kSignalCount>, kMaxSatelliteNumber + 1> lastLockTime{};
  std::array<std::array<uint8_t, kSlotCount>, kMaxSatelliteNumber + 1> halfCycle{};

  // Process-wide leap seconds in the original design; here carried by the caller from run to run.
  int leapSeconds = kLatestLeapSeconds;
  // The PC clock's time (seconds since 1970) for data that gives no week or year of its own; the
  // run sets it from its caller's clock, with the time its headers print. None: such data is not
  // dated.
  std::optional<std::time_t> clockTime;
  // GPS-UTC as this recording's receiver sent it (ionosphere and UTC messages), for its headers.
  std::optional<int> receiverLeapSeconds;

  // Frame reader.
  uint16_t readerPhase = 0;
  uint32_t frameLength = 0;  // header and body, without the checksum
  uint32_t headerLength = 0;
  std::array<uint8_t, 3> syncWindow{};
  std::array<uint8_t, kFrameBufferSize> frame{};

  Rtcm3DecoderArea rtcm;
  UbxDecoderArea ubx;
};

// Clears the working members; the leap seconds are kept (they carry from file to file).
void ResetDecoderState(InputDecoderState& state);

// Keeps the frequency channel of a GLONASS satellite number; other numbers and channels outside
// -7..6 are ignored.
void KeepGloChannel(InputDecoderState& state, int satellite, int channel);

// Whether the current week is known: week 0 began 1980-01-06, before any recording (the calendar
// takes dates from 1981 on), so it stands for "not known yet".
inline bool CurrentWeekKnown(const InputDecoderState& state) {
  return state.currentWeek >= 1;
}
// The current time when its week and its seconds are both known.
std::optional<GpsWeekTime> CurrentTime(const InputDecoderState& state);
// The current time for what needs only its date to within days (leap seconds, a year): the week
// with its seconds, or, while only the week is known, the week's middle; nullopt without a week.
std::optional<GpsWeekTime> ApproximateCurrentTime(const InputDecoderState& state);

// Index of a GPS, BDS or QZSS satellite in the kepler table, -1 for other numbers.
int KeplerIndex(int satellite);
