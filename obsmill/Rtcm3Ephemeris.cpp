// Broadcast ephemerides of RTCM 3: GPS 1019, GLONASS 1020, BDS 1042 and 1047.

#include "obsmill/GnssTime.h"
#include "obsmill/ReceiverLogDecoder.h"
#include "obsmill/Rtcm3Decoder.h"
#include "obsmill/SatelliteNumbers.h"

#include <cmath>

namespace {

constexpr double kSemicircle = 3.1415926535898;

double Scaled(int64_t value, int exponent) {
  return std::ldexp(static_cast<double>(value), exponent);
}

// Year of the data's current time (while the stream has given no time of its own, of the
// start's week), else of the PC clock; none without either.
std::optional<int> CurrentYear(const InputDecoderState& state) {
  std::optional<GpsWeekTime> now = ApproximateCurrentTime(state);
  if (!now && state.clockTime) now = GpsTimeOfClock(*state.clockTime);
  if (!now) return std::nullopt;
  return GpsWeekToCalendar(now->week, now->seconds, CalendarRounding::kHundredths).year;
}

}  // namespace

std::optional<int> FourYearIntervalOfData(const InputDecoderState& state) {
  const std::optional<int> year = CurrentYear(state);
  if (!year) return std::nullopt;
  return (*year - 1996) / 4 + 1;
}

// 1019, and 1047 which carries BDS satellites in the same layout with the BDS week as it stands.
DecodeResult DecodeRtcmGpsEphemeris(InputDecoderState& state, bool bdsEarlyForm) {
  if (state.frameLength < 64) return DecodeResult::kBadMessage;
  BitCursor b(state.frame.data(), state.frameLength, kRtcm3HeaderBits + 12);
  KeplerEphemeris eph;
  const int prn = static_cast<int>(b.U(6));
  const int week = static_cast<int>(b.U(10));
  eph.uraIndex = static_cast<uint16_t>(b.U(4));
  eph.codesOnL2 = static_cast<uint8_t>(b.U(2));
  eph.idot = Scaled(b.S(14), -43) * kSemicircle;
  eph.iode = static_cast<uint16_t>(b.U(8));
  eph.toc = static_cast<double>(b.U(16)) * 16.0;
  eph.af2 = Scaled(b.S(8), -55);
  eph.af1 = Scaled(b.S(16), -43);
  eph.af0 = Scaled(b.S(22), -31);
  eph.iodc = static_cast<uint16_t>(b.U(10));
  eph.crs = Scaled(b.S(16), -5);
  eph.deltaN = Scaled(b.S(16), -43) * kSemicircle;
  eph.m0 = Scaled(b.S(32), -31) * kSemicircle;
  eph.cuc = Scaled(b.S(16), -29);
  eph.e = Scaled(static_cast<int64_t>(b.U(32)), -33);
  eph.cus = Scaled(b.S(16), -29);
  const double sqrtA = Scaled(static_cast<int64_t>(b.U(32)), -19);
  eph.a = sqrtA * sqrtA;
  eph.toe = static_cast<double>(b.U(16)) * 16.0;
  eph.cic = Scaled(b.S(16), -29);
  eph.omega0 = Scaled(b.S(32), -31) * kSemicircle;
  eph.cis = Scaled(b.S(16), -29);
  eph.i0 = Scaled(b.S(32), -31) * kSemicircle;
  eph.crc = Scaled(b.S(16), -5);
  eph.omega = Scaled(b.S(32), -31) * kSemicircle;
  eph.omegaDot = Scaled(b.S(24), -43) * kSemicircle;
  const int64_t tgd = b.S(8);
  eph.tgd = Scaled(tgd, -31);
  eph.health = static_cast<uint8_t>(b.U(6));
  eph.l2PFlag = static_cast<uint16_t>(b.U(1));
  eph.fitInterval = static_cast<uint8_t>(FitIntervalHours(static_cast<int>(b.U(1)), eph.iodc));
  if (!b.Ok()) return DecodeResult::kBadMessage;
  eph.satellite = static_cast<uint8_t>(SystemPrnToSatellite(bdsEarlyForm ? kSysBds : kSysGps, prn));
  if (eph.satellite == 0) return DecodeResult::kBadMessage;
  if (bdsEarlyForm) {
    eph.week = static_cast<uint16_t>(week);
  } else {
    const std::optional<int> reference = ReferenceWeek(state, 0);
    if (!reference) return DecodeResult::kBadMessage;
    eph.week = static_cast<uint16_t>(ResolveGpsWeek10(week, *reference));
  }
  return StoreKeplerEphemeris(state, eph, false);
}

DecodeResult DecodeRtcmBdsEphemeris(InputDecoderState& state) {
  if (state.frameLength < 67) return DecodeResult::kBadMessage;
  BitCursor b(state.frame.data(), state.frameLength, kRtcm3HeaderBits + 12);
  KeplerEphemeris eph;
  const int prn = static_cast<int>(b.U(6));
  eph.week = static_cast<uint16_t>(b.U(13) + kBdsWeekOffset);
  eph.uraIndex = static_cast<uint16_t>(b.U(4));
  eph.idot = Scaled(b.S(14), -43) * kSemicircle;
  eph.iode = static_cast<uint16_t>(b.U(5));
  eph.toc = static_cast<double>(b.U(17)) * 8.0;
  eph.af2 = Scaled(b.S(11), -66);
  eph.af1 = Scaled(b.S(22), -50);
  eph.af0 = Scaled(b.S(24), -33);
  eph.iodc = static_cast<uint16_t>(b.U(5));
  eph.crs = Scaled(b.S(18), -6);
  eph.deltaN = Scaled(b.S(16), -43) * kSemicircle;
  eph.m0 = Scaled(b.S(32), -31) * kSemicircle;
  eph.cuc = Scaled(b.S(18), -31);
  eph.e = Scaled(static_cast<int64_t>(b.U(32)), -33);
  eph.cus = Scaled(b.S(18), -31);
  const double sqrtA = Scaled(static_cast<int64_t>(b.U(32)), -19);
  eph.a = sqrtA * sqrtA;
  eph.toe = static_cast<double>(b.U(17)) * 8.0;
  eph.cic = Scaled(b.S(18), -31);
  eph.omega0 = Scaled(b.S(32), -31) * kSemicircle;
  eph.cis = Scaled(b.S(18), -31);
  eph.i0 = Scaled(b.S(32), -31) * kSemicircle;
  eph.crc = Scaled(b.S(18), -6);
  eph.omega = Scaled(b.S(32), -31) * kSemicircle;
  eph.omegaDot = Scaled(b.S(24), -43) * kSemicircle;
  eph.tgd = static_cast<double>(b.S(10)) * 1e-10;
  eph.tgd2 = static_cast<double>(b.S(10)) * 1e-10;
  eph.health = static_cast<uint8_t>(b.U(1));
  if (!b.Ok()) return DecodeResult::kBadMessage;
  eph.satellite = static_cast<uint8_t>(SystemPrnToSatellite(kSysBds, prn));
  if (eph.satellite == 0) return DecodeResult::kBadMessage;
  return StoreKeplerEphemeris(state, eph, false);
}

namespace {

// tb (15-minute index of the GLONASS day) on the GLONASS day nearest the data's current time,
// in the week count of a GLONASS calendar day; none while the stream has given no time of its
// own (a start time typed or taken from a log is no day for it).
std::optional<GpsWeekTime> GloReferenceOnDataDay(const InputDecoderState& state, int tbIndex) {
  const std::optional<GpsWeekTime> current = CurrentTime(state);
  if (!current) return std::nullopt;
  int nowWeek = current->week;
  const double now = GpsTimeToGloTime(&nowWeek, current->seconds, state.leapSeconds);
  const double tb = WrapIntoWeek(NearestOnDayOf(now, tbIndex * 900.0), &nowWeek);
  return GpsWeekTime{nowWeek, tb};
}

}  // namespace

DecodeResult DecodeRtcmGloEphemeris(InputDecoderState& state) {
  if (state.frameLength < 48) return DecodeResult::kBadMessage;
  BitCursor b(state.frame.data(), state.frameLength, kRtcm3HeaderBits + 12);
  GloEphemeris eph;
  const int slot = static_cast<int>(b.U(6));
  eph.channel = static_cast<int8_t>(static_cast<int>(b.U(5)) - 7);
  b.Skip(1 + 1 + 2);  // almanac health, its availability, P1
  const int tkHours = static_cast<int>(b.U(5));
  const int tkMinutes = static_cast<int>(b.U(6));
  const int tkHalfMinutes = static_cast<int>(b.U(1));
  eph.health = static_cast<uint8_t>(b.U(1));  // MSB of Bn
  b.Skip(1);                                  // P2
  eph.tbIndex = static_cast<uint8_t>(b.U(7));
  for (int axis = 0; axis < 3; ++axis) {
    eph.velocity[axis] = Scaled(b.SignMagnitude(24), -20) * 1000.0;
    eph.position[axis] = Scaled(b.SignMagnitude(27), -11) * 1000.0;
    eph.acceleration[axis] = Scaled(b.SignMagnitude(5), -30) * 1000.0;
  }
  b.Skip(1);  // P3
  eph.gammaN = Scaled(b.SignMagnitude(11), -40);
  b.Skip(2 + 1);  // P, ln
  eph.tauN = Scaled(b.SignMagnitude(22), -30);
  b.Skip(5);  // delta tau
  eph.age = static_cast<uint8_t>(b.U(5));
  b.Skip(1 + 4);  // P4, FT
  const int nt = static_cast<int>(b.U(11));
  b.Skip(2);  // M: the GLONASS-M flag is not needed to date the record
  const int additionalData = static_cast<int>(b.U(1));
  b.Skip(11 + 32);  // NA, tau c
  int n4 = static_cast<int>(b.U(5));
  if (!b.Ok()) return DecodeResult::kBadMessage;
  eph.satellite = static_cast<uint8_t>(SystemPrnToSatellite(kSysGlonass, slot));
  if (eph.satellite == 0) return DecodeResult::kBadMessage;
  // Without the additional data, or with N4 = 0 ("not given"), N4 is the four-year interval of
  // the data's own date; without the day (NT = 0) tb lies on the day of the data's time.
  if (additionalData != 1 || n4 == 0) {
    const std::optional<int> interval = FourYearIntervalOfData(state);
    if (!interval) return DecodeResult::kBadMessage;
    n4 = *interval;
  }
  const bool dayKnown = nt >= 1 && nt <= 1461;
  const std::optional<GpsWeekTime> tb =
      dayKnown ? GlonassDayToWeekTime(n4, nt, eph.tbIndex * 900.0, kLastObsmillYear)
               : GloReferenceOnDataDay(state, eph.tbIndex);
  if (!tb) return DecodeResult::kBadMessage;
  eph.tb = tb->seconds;
  eph.week = static_cast<uint16_t>(tb->week);
  eph.frameTimeV3 =
      GlonassFrameTime(eph.tb, tkHours * 3600.0 + tkMinutes * 60.0 + tkHalfMinutes * 30.0);
  eph.frameTimeV2 = eph.frameTimeV3;
  return StoreGloEphemeris(state, slot, eph, false);
}
