// Ephemeris bodies of the receiver binary log.

#include "obsmill/GnssTime.h"
#include "obsmill/ReceiverLogDecoder.h"
#include "obsmill/SatelliteNumbers.h"
#include "stationdesk/core/gnss/BitCursor.h"

#include <cmath>

namespace {

// The subframes give angles in semicircles; this factor turns them into radians.
constexpr double kPi = 3.1415926535897932;
constexpr uint32_t kUnknownWeek = 0xFFFF;

// The GPS layout; BDS 1047 moves the clock terms and everything after them by 8 bytes.
DecodeResult DecodeGpsLayout(InputDecoderState& state, const LogBodyReader& body, int system,
                             bool withTgd2) {
  // Filled locally and handed to the store only at the end, so a message refused halfway leaves
  // the stored record as it was.
  KeplerEphemeris eph;
  eph.satellite = static_cast<uint8_t>(SystemPrnToSatellite(system, static_cast<int>(body.U32(0))));
  if (eph.satellite == 0) return DecodeResult::kBadMessage;
  const uint32_t week = body.U32(24);
  // Tested on the full 32-bit field, before the cast to 16 bits. A record that cannot be dated is
  // skipped, not reported as bad.
  if (week == kUnknownWeek) return DecodeResult::kNothing;
  // In 1047 the second group delay takes bytes 180 to 187, so af0 moves from 180 to 188 and the
  // URA from 216 to 224. That is why its minimum body is 232 bytes instead of 224.
  const size_t shift = withTgd2 ? 8 : 0;
  // The six health bits as broadcast; BDS has the one SatH1 bit.
  eph.health = static_cast<uint8_t>(body.U32(12) & (system == kSysBds ? 0x01 : 0x3F));
  eph.iode = static_cast<uint16_t>(body.U32(20));
  eph.week = static_cast<uint16_t>(week);
  eph.toe = body.F64(32);
  eph.a = body.F64(40);
  eph.deltaN = body.F64(48);
  eph.m0 = body.F64(56);
  eph.e = body.F64(64);
  eph.omega = body.F64(72);
  eph.cuc = body.F64(80);
  eph.cus = body.F64(88);
  eph.crc = body.F64(96);
  eph.crs = body.F64(104);
  eph.cic = body.F64(112);
  eph.cis = body.F64(120);
  eph.i0 = body.F64(128);
  eph.idot = body.F64(136);
  eph.omega0 = body.F64(144);
  eph.omegaDot = body.F64(152);
  eph.iodc = static_cast<uint16_t>(body.U32(160));
  eph.toc = body.F64(164);
  eph.tgd = body.F64(172);
  if (withTgd2) eph.tgd2 = body.F64(180);
  eph.af0 = body.F64(180 + shift);
  eph.af1 = body.F64(188 + shift);
  eph.af2 = body.F64(196 + shift);
  // The receiver gives the URA as a variance (m^2): the index is that of its square root.
  const double uraVariance = body.F64(216 + shift);
  // A variance of 4.0 gives 2.0 m. Zero, negative and NaN values go in as 0 m, which keeps the
  // square root from yielding NaN.
  eph.uraIndex =
      static_cast<uint16_t>(UraIndexFromMetres(uraVariance > 0.0 ? std::sqrt(uraVariance) : 0.0));
  if (!body.Ok()) return DecodeResult::kBadMessage;
  return StoreKeplerEphemeris(state, eph, true);
}

}  // namespace

// Common end of the GPS, QZSS and BDS decoders. A repeat returns before anything is written, so
// receivers that send the same record again and again produce one result per toe.
DecodeResult StoreKeplerEphemeris(InputDecoderState& state, const KeplerEphemeris& eph,
                                  bool setsWeek) {
  const int index = KeplerIndex(eph.satellite);
  // The index is negative for a satellite that has no place in this table; it must be tested
  // before the array access.
  if (index < 0) return DecodeResult::kBadMessage;
  KeplerEphemeris& stored = state.kepler[index];
  if (stored.satellite == eph.satellite && WrapHalfWeek(stored.toe - eph.toe) == 0.0) {
    return DecodeResult::kNothing;
  }
  stored = eph;
  // Set only when a record was really stored, so together with kEphemeris it names the satellite
  // just written.
  state.lastEphemerisSatellite = eph.satellite;
  // A log message has already put its header week into the state, so on that path this takes
  // effect only when the header said 0.
  if (setsWeek && state.currentWeek == 0) state.currentWeek = eph.week;
  return DecodeResult::kEphemeris;
}

// The slot is used as an index unchecked: callers must pass a valid one, as DecodeGloEphemeris
// does by first mapping it to a satellite.
DecodeResult StoreGloEphemeris(InputDecoderState& state, int slot, const GloEphemeris& eph,
                               bool setsWeek) {
  GloEphemeris& stored = state.glonass[slot];
  // tb may differ by less than a second, so 900.0 and 900.4 are one record. A change of health
  // alone is stored, so a satellite that turns unhealthy within the same tb is not missed.
  if (stored.satellite == eph.satellite && std::fabs(WrapHalfWeek(stored.tb - eph.tb)) < 1.0 &&
      stored.health == eph.health) {
    return DecodeResult::kNothing;
  }
  stored = eph;
  // The range decoder reports channels through the same call, so channels from both sources end up
  // in one place.
  KeepGloChannel(state, eph.satellite, eph.channel);
  state.lastEphemerisSatellite = eph.satellite;
  if (setsWeek && state.currentWeek == 0) state.currentWeek = eph.week;
  return DecodeResult::kEphemeris;
}

std::optional<int> ReferenceWeek(const InputDecoderState& state, uint32_t messageWeek) {
  // 0 and values from 10000 up, such as 65535, count as no week and fall through to the next
  // source. The result serves to choose among 1024-week cycles, so a rough week is enough.
  if (messageWeek > 0 && messageWeek < 10000) return static_cast<int>(messageWeek);
  if (CurrentWeekKnown(state)) return state.currentWeek;
  if (state.clockTime) return GpsTimeOfClock(*state.clockTime).week;
  return std::nullopt;
}

namespace {

// Joins the top 8 and the low 24 bits of a signed 32-bit value. The cast restores the sign: 0xFF
// and 0xFFFFFE join to 0xFFFFFFFE, which is -2.
int32_t S32(BitCursor& sf, unsigned highPos, unsigned lowPos) {
  return static_cast<int32_t>(sf.UAt(highPos, 8) << 24 | sf.UAt(lowPos, 24));
}

uint32_t U32Split(BitCursor& sf, unsigned highPos, unsigned lowPos) {
  return static_cast<uint32_t>(sf.UAt(highPos, 8) << 24 | sf.UAt(lowPos, 24));
}

int SubframeId(BitCursor& sf) {
  // Positions count from 0 over 24-bit words, so 43 is bit 19 of the second word (24 + 19).
  return static_cast<int>(sf.UAt(43, 3));
}

void DecodeSubframe1(BitCursor& sf, KeplerEphemeris& eph, int& week10) {
  week10 = static_cast<int>(sf.UAt(48, 10));
  eph.codesOnL2 = static_cast<uint8_t>(sf.UAt(58, 2));
  eph.uraIndex = static_cast<uint16_t>(sf.UAt(60, 4));
  eph.health = static_cast<uint8_t>(sf.UAt(64, 6));
  // The 10-bit IODC is split: its top two bits follow the health, the other eight open the eighth
  // word. With 1 and 44 it is 256 + 44 = 300.
  eph.iodc = static_cast<uint16_t>(sf.UAt(70, 2) << 8 | sf.UAt(168, 8));
  eph.l2PFlag = static_cast<uint16_t>(sf.UAt(72, 1));
  const int64_t tgd = sf.SAt(160, 8);
  // The lowest 8-bit value, -128, is taken as no delay given; scaled like the others it would be a
  // false delay of about -6e-8 s.
  eph.tgd = tgd == -128 ? 0.0 : tgd * std::ldexp(1.0, -31);
  // Counted in steps of 16 s: a raw 450 is 7200 s.
  eph.toc = sf.UAt(176, 16) * 16.0;
  eph.af2 = sf.SAt(192, 8) * std::ldexp(1.0, -55);
  eph.af1 = sf.SAt(200, 16) * std::ldexp(1.0, -43);
  eph.af0 = sf.SAt(216, 22) * std::ldexp(1.0, -31);
}

void DecodeSubframe2(BitCursor& sf, KeplerEphemeris& eph) {
  eph.iode = static_cast<uint16_t>(sf.UAt(48, 8));
  eph.crs = sf.SAt(56, 16) * std::ldexp(1.0, -5);
  eph.deltaN = sf.SAt(72, 16) * std::ldexp(1.0, -43) * kPi;
  // Scaled to semicircles, then radians: a raw 2^30 is 0.5 semicircle, or pi/2.
  eph.m0 = S32(sf, 88, 96) * std::ldexp(1.0, -31) * kPi;
  eph.cuc = sf.SAt(120, 16) * std::ldexp(1.0, -29);
  // Unsigned, unlike the angles: all 32 bits carry magnitude, and the scale keeps the result below
  // 0.5.
  eph.e = U32Split(sf, 136, 144) * std::ldexp(1.0, -33);
  eph.cus = sf.SAt(168, 16) * std::ldexp(1.0, -29);
  // The broadcast value is the square root; the record holds the axis itself, as DecodeGpsLayout
  // reads it. A root of about 5153.7 gives about 26560 km.
  const double sqrtA = U32Split(sf, 184, 192) * std::ldexp(1.0, -19);
  eph.a = sqrtA * sqrtA;
  eph.toe = sf.UAt(216, 16) * 16.0;
  // Holds only the one-bit flag for now; DecodeGpsLnavSubframes turns it into hours.
  eph.fitInterval = static_cast<uint8_t>(sf.UAt(232, 1));
}

// Only the angles and their rates take the factor kPi. The cic and cis corrections are already in
// radians and crc is in metres.
void DecodeSubframe3(BitCursor& sf, KeplerEphemeris& eph) {
  eph.cic = sf.SAt(48, 16) * std::ldexp(1.0, -29);
  eph.omega0 = S32(sf, 64, 72) * std::ldexp(1.0, -31) * kPi;
  eph.cis = sf.SAt(96, 16) * std::ldexp(1.0, -29);
  eph.i0 = S32(sf, 112, 120) * std::ldexp(1.0, -31) * kPi;
  eph.crc = sf.SAt(144, 16) * std::ldexp(1.0, -5);
  eph.omega = S32(sf, 160, 168) * std::ldexp(1.0, -31) * kPi;
  eph.omegaDot = sf.SAt(192, 24) * std::ldexp(1.0, -43) * kPi;
  eph.idot = sf.SAt(224, 14) * std::ldexp(1.0, -43) * kPi;
}

}  // namespace

// Each pointer must give 30 readable bytes. The ids are checked first, so on false neither eph nor
// week10 has been changed. The satellite and the full week are left to the caller.
bool DecodeGpsLnavSubframes(const uint8_t* sf1, const uint8_t* sf2, const uint8_t* sf3,
                            KeplerEphemeris& eph, int& week10) {
  BitCursor bits1(sf1, kLnavSubframeBytes);
  BitCursor bits2(sf2, kLnavSubframeBytes);
  BitCursor bits3(sf3, kLnavSubframeBytes);
  if (SubframeId(bits1) != 1 || SubframeId(bits2) != 2 || SubframeId(bits3) != 3) return false;
  DecodeSubframe1(bits1, eph, week10);
  DecodeSubframe2(bits2, eph);
  DecodeSubframe3(bits3, eph);
  // Needs the flag from subframe 2 and the IODC from subframe 1, so it must follow both.
  eph.fitInterval = static_cast<uint8_t>(FitIntervalHours(eph.fitInterval, eph.iodc));
  return true;
}

DecodeResult DecodeGpsEphemeris(InputDecoderState& state, const LogBodyReader& body) {
  return DecodeGpsLayout(state, body, kSysGps, false);
}

DecodeResult DecodeQzssEphemeris(InputDecoderState& state, const LogBodyReader& body) {
  return DecodeGpsLayout(state, body, kSysQzss, false);
}

DecodeResult DecodeBdsEphemeris1047(InputDecoderState& state, const LogBodyReader& body) {
  return DecodeGpsLayout(state, body, kSysBds, true);
}

DecodeResult DecodeBdsEphemeris(InputDecoderState& state, const LogBodyReader& body) {
  KeplerEphemeris eph;
  eph.satellite =
      static_cast<uint8_t>(SystemPrnToSatellite(kSysBds, static_cast<int>(body.U32(0))));
  if (eph.satellite == 0) return DecodeResult::kBadMessage;
  // This form counts BDS weeks, which begin at GPS week 1356; the record keeps GPS weeks, so 800
  // becomes 2156.
  eph.week = static_cast<uint16_t>(body.U32(4) + kBdsWeekOffset);
  // Already in metres here, so no square root as in DecodeGpsLayout.
  eph.uraIndex = static_cast<uint16_t>(UraIndexFromMetres(body.F64(8)));
  eph.health = static_cast<uint8_t>(body.U32(16) & 1);
  eph.tgd = body.F64(20);
  eph.tgd2 = body.F64(28);
  eph.iodc = static_cast<uint16_t>(body.U32(36));
  eph.toc = body.U32(40);
  eph.af0 = body.F64(44);
  eph.af1 = body.F64(52);
  eph.af2 = body.F64(60);
  eph.iode = static_cast<uint16_t>(body.U32(68));
  eph.toe = body.U32(72);
  const double sqrtA = body.F64(76);
  eph.a = sqrtA * sqrtA;
  eph.e = body.F64(84);
  eph.omega = body.F64(92);
  eph.deltaN = body.F64(100);
  eph.m0 = body.F64(108);
  eph.omega0 = body.F64(116);
  eph.omegaDot = body.F64(124);
  eph.i0 = body.F64(132);
  eph.idot = body.F64(140);
  eph.cuc = body.F64(148);
  eph.cus = body.F64(156);
  eph.crc = body.F64(164);
  eph.crs = body.F64(172);
  eph.cic = body.F64(180);
  eph.cis = body.F64(188);
  if (!body.Ok()) return DecodeResult::kBadMessage;
  // Passing false leaves the data's current week alone, even while it is unknown.
  return StoreKeplerEphemeris(state, eph, false);
}

DecodeResult DecodeGalEphemeris1309(InputDecoderState& state, const LogBodyReader& body) {
  const int prn = static_cast<int>(body.U32(0));
  const int satellite = SystemPrnToSatellite(kSysGalileo, prn);
  if (satellite == 0) return DecodeResult::kBadMessage;
  GalEphemeris eph;
  eph.satellite = static_cast<uint8_t>(satellite);
  eph.sourceFlag = 1;
  eph.dataSources = 0x205;
  // Gathers four separate bytes into one: byte 9 goes to bit 0, byte 8 to bit 1, byte 5 to bit 6
  // and byte 4 to bit 7. With only byte 5 set to 1 the result is 0x40.
  eph.health = static_cast<uint8_t>(
      (body.U8(9) | body.U8(8) << 1 | body.U8(5) << 6 | body.U8(4) << 7) & 0xFF);
  eph.iodNav = body.U16(12);
  eph.sisa = body.U8(14);
  eph.toe = body.U32(16);
  eph.a = body.U32(20);
  eph.m0 = body.F64(24);
  eph.deltaN = body.F64(32);
  eph.e = body.F64(40);
  eph.sqrtA = body.F64(48);
  eph.i0 = body.F64(56);
  eph.idot = body.F64(64);
  eph.omega0 = body.F64(72);
  eph.omega = body.F64(80);
  eph.omegaDot = body.F64(88);
  eph.cuc = body.F64(96);
  eph.cus = body.F64(104);
  eph.crc = body.F64(112);
  eph.crs = body.F64(120);
  eph.cic = body.F64(128);
  eph.cis = body.F64(136);
  eph.clock[1] = {body.F64(144), body.F64(152), body.F64(160)};
  eph.bgdE5a = body.F64(168);
  eph.bgdE5b = body.F64(176);
  if (!body.Ok()) return DecodeResult::kBadMessage;
  // The message has no week: take the header's GPS week, moved when toe lies across a week end.
  if (!state.currentSeconds) return DecodeResult::kBadMessage;
  int week = state.currentWeek;
  // With a header time of 604000 s in week 2200, a toe of 600 lies just past the week end, so the
  // record gets week 2201.
  week += HalfWeekFold(static_cast<double>(eph.toe), *state.currentSeconds);
  eph.week = static_cast<uint16_t>(week);
  // Indexed by PRN, which the satellite mapping above has already accepted. toe is a whole number
  // here, so a plain comparison finds repeats.
  GalEphemeris& stored = state.galileo[prn];
  if (stored.satellite == eph.satellite && stored.toe == eph.toe) return DecodeResult::kNothing;
  stored = eph;
  state.lastEphemerisSatellite = eph.satellite;
  return DecodeResult::kEphemeris;
}

namespace {

// Largest GPS-to-GLONASS offset field taken as given: the offset is 3 h less the leap second.
constexpr uint32_t kMaxGloOffsetField = 20000;

// The reference time on the GLONASS scale of a GPS time: by the message's GPS-to-GLONASS offset
// (seconds), or, where the field gives none (0 or beyond kMaxGloOffsetField: it is 3 h less
// the leap second, never 0), by the offset at that instant. week moves with the time.
double GloReferenceTime(int& week, double gpsSeconds, uint32_t offsetField) {
  // For example 604000 s plus an offset of 10782 s is 614782 s, which wraps to 9982 s and moves
  // week on by one.
  if (offsetField > 0 && offsetField <= kMaxGloOffsetField)
    return WrapIntoWeek(gpsSeconds + offsetField, &week);
  const GpsWeekTime glo = GpsToGlonassTime(week, gpsSeconds);
  week = glo.week;
  return glo.seconds;
}

}  // namespace

DecodeResult DecodeGloEphemeris(InputDecoderState& state, const LogBodyReader& body) {
  int slot = body.U16(0);
  // Recordings give the slot as the receiver PRN (slot + 37), like their range records.
  if (slot > 37) slot -= 37;
  const int satellite = SystemPrnToSatellite(kSysGlonass, slot);
  if (satellite == 0) return DecodeResult::kBadMessage;
  const uint16_t weekField = body.U16(6);
  if (weekField == 0xFFFF) return DecodeResult::kBadMessage;
  GloEphemeris eph;
  eph.satellite = static_cast<uint8_t>(satellite);
  // The field is the channel plus 7, so 0 to 13 stand for -7 to +6.
  eph.channel = static_cast<int8_t>(static_cast<int>(body.U16(2)) - 7);
  int week = weekField;
  // Milliseconds are rounded to whole seconds before the shift: 345617999 becomes 345618, and with
  // an offset of 10782 tb is 356400. The call may change week, so eph.week is set after it.
  const double tb = GloReferenceTime(week, std::round(body.U32(8) / 1000.0), body.U32(12));
  eph.week = static_cast<uint16_t>(week);
  eph.tb = tb;
  eph.tbIndex = static_cast<uint8_t>(body.U32(20) & 0x7F);
  eph.health = static_cast<uint8_t>(body.U32(24));
  for (int i = 0; i < 3; ++i) {
    // Three doubles each from 28, 52 and 76, one per axis; the next field, tauN, follows at 100.
    eph.position[i] = body.F64(28 + 8 * i);
    eph.velocity[i] = body.F64(52 + 8 * i);
    eph.acceleration[i] = body.F64(76 + 8 * i);
  }
  eph.tauN = body.F64(100);
  eph.gammaN = body.F64(116);
  // The message frame time is tk, the frame start in seconds of the GLONASS day.
  eph.frameTimeV3 = GlonassFrameTime(tb, body.U32(124));
  eph.frameTimeV2 = eph.frameTimeV3;
  eph.age = static_cast<uint8_t>(body.U32(136));
  if (!body.Ok()) return DecodeResult::kBadMessage;
  return StoreGloEphemeris(state, slot, eph, true);
}

DecodeResult DecodeRawGpsSubframes(InputDecoderState& state, const LogBodyReader& body) {
  const int satellite = SystemPrnToSatellite(kSysGps, static_cast<int>(body.U32(0)));
  if (satellite == 0) return DecodeResult::kBadMessage;
  const uint32_t referenceWeek = body.U32(4);
  // Body: PRN, reference week, reference seconds, then three 30-byte subframes.
  if (!body.Has(12, 90)) return DecodeResult::kBadMessage;
  uint8_t raw[90];
  // Copied out because the subframe decoder works on plain pointers and not on the checked reader.
  for (size_t i = 0; i < 90; ++i) raw[i] = body.U8(12 + i);
  KeplerEphemeris eph;
  eph.satellite = static_cast<uint8_t>(satellite);
  int week10 = 0;
  if (!DecodeGpsLnavSubframes(raw, raw + 30, raw + 60, eph, week10))
    return DecodeResult::kBadMessage;
  const std::optional<int> reference = ReferenceWeek(state, referenceWeek);
  if (!reference) return DecodeResult::kBadMessage;
  // Subframe 1 gives only the week modulo 1024: 152 with a reference near 2200 is 2048 + 152 =
  // 2200.
  eph.week = static_cast<uint16_t>(ResolveGpsWeek10(week10, *reference));
  return StoreKeplerEphemeris(state, eph, true);
}
