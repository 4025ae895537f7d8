// Broadcast navigation data of UBX recordings: GPS LNAV subframes, GLONASS strings and BDS D1
// subframes and D2 pages.

#include "obsmill/GnssTime.h"
#include "obsmill/ReceiverLogDecoder.h"
#include "obsmill/Rtcm3Decoder.h"
#include "obsmill/SatelliteNumbers.h"
#include "obsmill/UbxDecoder.h"
#include "stationdesk/core/gnss/BitCursor.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kPage18SvId = 56;
constexpr int kGloStringBits = 85;

int GpsSubframeId(const uint8_t* subframe) {
  return static_cast<int>(BitCursor(subframe, kLnavSubframeBytes).UAt(43, 3));
}

// Subframe 4, page 18: ionosphere and UTC parameters.
DecodeResult DecodeIonUtcPage(InputDecoderState& state, const uint8_t* subframe) {
  BitCursor sf(subframe, kLnavSubframeBytes);
  if (static_cast<int>(sf.UAt(50, 6)) != kPage18SvId) return DecodeResult::kNothing;
  state.ionAlpha = {sf.SAt(56, 8) * std::ldexp(1.0, -30), sf.SAt(64, 8) * std::ldexp(1.0, -27),
                    sf.SAt(72, 8) * std::ldexp(1.0, -24), sf.SAt(80, 8) * std::ldexp(1.0, -24)};
  state.ionBeta = {sf.SAt(88, 8) * std::ldexp(1.0, 11), sf.SAt(96, 8) * std::ldexp(1.0, 14),
                   sf.SAt(104, 8) * std::ldexp(1.0, 16), sf.SAt(112, 8) * std::ldexp(1.0, 16)};
  state.ionValid = true;
  const int leap = static_cast<int>(sf.SAt(192, 8));
  if (leap > state.leapSeconds) state.leapSeconds = leap;
  if (leap >= 0) state.receiverLeapSeconds = leap;
  return DecodeResult::kIonUtc;
}

DecodeResult DecodeGpsEphemerisOf(InputDecoderState& state, int satellite) {
  const auto& subframes = state.ubx.gpsSubframes[satellite];
  KeplerEphemeris eph;
  int week10 = 0;
  if (!DecodeGpsLnavSubframes(subframes[0].data(), subframes[1].data(), subframes[2].data(), eph,
                              week10)) {
    return DecodeResult::kNothing;
  }
  // Subframes of one upload carry the same issue of data (subframe 2's and 3's IODE, and the
  // low byte of subframe 1's IODC).
  if ((eph.iodc & 0xFF) != eph.iode ||
      BitCursor(subframes[1].data(), kLnavSubframeBytes).UAt(48, 8) !=
          BitCursor(subframes[2].data(), kLnavSubframeBytes).UAt(216, 8)) {
    return DecodeResult::kNothing;
  }
  eph.satellite = static_cast<uint8_t>(satellite);
  const std::optional<int> reference = ReferenceWeek(state, 0);
  if (!reference) return DecodeResult::kBadMessage;
  eph.week = static_cast<uint16_t>(ResolveGpsWeek10(week10, *reference));
  KeplerEphemeris& stored =
      state.kepler[static_cast<size_t>(KeplerIndex(satellite))];  // GPS: the number itself
  if (stored.satellite == satellite && std::fabs(stored.toe - eph.toe) < 1e-4 &&
      std::fabs(stored.toc - eph.toc) < 1e-4) {
    return DecodeResult::kNothing;
  }
  // Without a week from the navigation time or the raw measurements, the ten-bit week is
  // taken nearest the clock and dates the recording.
  if (state.currentWeek == 0) {
    state.currentWeek = eph.week;
    if (!state.currentSeconds) state.currentSeconds = eph.toc;
  }
  if (std::abs(static_cast<int>(eph.week) - static_cast<int>(state.currentWeek)) > 2)
    return DecodeResult::kNothing;
  stored = eph;
  state.lastEphemerisSatellite = eph.satellite;
  return DecodeResult::kEphemeris;
}

// GLONASS string bit n (85 down to 1) of the 85 bits stored from the first byte's top bit.
int StringBit(const uint8_t* string, int n) {
  const int index = kGloStringBits - n;
  return string[index / 8] >> (7 - index % 8) & 1;
}

// Reads a field by its GLONASS bit numbers (highest first).
struct StringFields {
  explicit StringFields(const uint8_t* string) : string_(string) {}
  uint64_t U(int highBit, unsigned count) const {
    BitCursor bits(string_, 11, static_cast<unsigned>(kGloStringBits - highBit));
    return bits.U(count);
  }
  int64_t SignMagnitude(int highBit, unsigned count) const {
    BitCursor bits(string_, 11, static_cast<unsigned>(kGloStringBits - highBit));
    return bits.SignMagnitude(count);
  }
  const uint8_t* string_;
};

double Scaled(int64_t value, int exponent) {
  return std::ldexp(static_cast<double>(value), exponent);
}

DecodeResult DecodeGloEphemerisOf(InputDecoderState& state, int satellite, int frequencyId) {
  const int slot = satellite - 67;
  const auto& strings = state.ubx.gloStrings[slot];
  const StringFields s1(strings[0].data()), s2(strings[1].data()), s3(strings[2].data()),
      s4(strings[3].data());
  if (static_cast<int>(s4.U(15, 5)) != slot) return DecodeResult::kNothing;
  GloEphemeris eph;
  eph.satellite = static_cast<uint8_t>(satellite);
  eph.channel = static_cast<int8_t>(frequencyId - 7);
  eph.health = static_cast<uint8_t>(s2.U(80, 1));
  eph.tbIndex = static_cast<uint8_t>(s2.U(76, 7));
  const StringFields* axes[3] = {&s1, &s2, &s3};
  for (int axis = 0; axis < 3; ++axis) {
    eph.velocity[axis] = Scaled(axes[axis]->SignMagnitude(64, 24), -20) * 1000.0;
    eph.acceleration[axis] = Scaled(axes[axis]->SignMagnitude(40, 5), -30) * 1000.0;
    eph.position[axis] = Scaled(axes[axis]->SignMagnitude(35, 27), -11) * 1000.0;
  }
  eph.gammaN = Scaled(s3.SignMagnitude(79, 11), -40);
  eph.tauN = Scaled(s4.SignMagnitude(80, 22), -30);
  eph.age = static_cast<uint8_t>(s4.U(53, 5));
  const int nt = static_cast<int>(s4.U(26, 11));
  const std::optional<int> interval = FourYearIntervalOfData(state);
  if (!interval) return DecodeResult::kBadMessage;
  const std::optional<GpsWeekTime> tb =
      GlonassDayToWeekTime(*interval, nt, eph.tbIndex * 900.0, kLastObsmillYear);
  if (!tb) return DecodeResult::kBadMessage;
  eph.tb = tb->seconds;
  eph.week = static_cast<uint16_t>(tb->week);
  const double tk = static_cast<double>(s1.U(76, 5)) * 3600.0 +
                    static_cast<double>(s1.U(71, 6)) * 60.0 +
                    static_cast<double>(s1.U(65, 1)) * 30.0;
  eph.frameTimeV3 = GlonassFrameTime(eph.tb, tk);
  eph.frameTimeV2 = eph.frameTimeV3;
  GloEphemeris& stored = state.glonass[slot];
  if (stored.satellite == satellite && stored.tbIndex == eph.tbIndex && stored.week == eph.week) {
    return DecodeResult::kNothing;
  }
  if (std::abs(static_cast<int>(eph.week) - static_cast<int>(state.currentWeek)) > 2)
    return DecodeResult::kNothing;
  stored = eph;
  KeepGloChannel(state, eph.satellite, eph.channel);
  state.lastEphemerisSatellite = eph.satellite;
  return DecodeResult::kEphemeris;
}

}  // namespace

DecodeResult DecodeUbxGpsSubframe(InputDecoderState& state, int satellite,
                                  const uint8_t* subframe) {
  const int id = GpsSubframeId(subframe);
  if (id < 1 || id > 5) return DecodeResult::kBadMessage;
  std::memcpy(state.ubx.gpsSubframes[satellite][id - 1].data(), subframe, kLnavSubframeBytes);
  state.ubx.gpsSubframesSeen[satellite] |= static_cast<uint8_t>(1u << (id - 1));
  // A recording may begin inside a frame: the set is decoded whenever its last missing
  // subframe arrives, in whatever order.
  if (id <= 3 && (state.ubx.gpsSubframesSeen[satellite] & 7) == 7)
    return DecodeGpsEphemerisOf(state, satellite);
  if (id == 4) return DecodeIonUtcPage(state, subframe);
  return DecodeResult::kNothing;
}

int GloStringCheckOk(const uint8_t* string) {
  // Hamming code over bits 9-85: data bit positions run through the numbers that are not
  // powers of two, check bit i covers the positions with bit i set; bit 8 makes the whole
  // string's parity even.
  int syndrome = 0;
  int position = 3;
  for (int bit = 9; bit <= kGloStringBits; ++bit, ++position) {
    while ((position & (position - 1)) == 0) ++position;
    if (StringBit(string, bit)) syndrome ^= position;
  }
  for (int i = 0; i < 7; ++i) {
    if (StringBit(string, i + 1)) syndrome ^= 1 << i;
  }
  int parity = 0;
  for (int bit = 1; bit <= kGloStringBits; ++bit) parity ^= StringBit(string, bit);
  return syndrome == 0 && parity == 0 ? 1 : 0;
}

DecodeResult DecodeUbxGloString(InputDecoderState& state, int satellite, int frequencyId,
                                const uint8_t* string, uint32_t frameMark) {
  if (!GloStringCheckOk(string)) return DecodeResult::kBadMessage;
  const int number = static_cast<int>(StringFields(string).U(84, 4));
  if (number == 0) return DecodeResult::kBadMessage;
  const int slot = satellite - 67;
  if (state.ubx.gloFrameMark[slot] != frameMark) {
    state.ubx.gloFrameMark[slot] = frameMark;
    state.ubx.gloStringsSeen[slot] = 0;
  }
  if (number > 4) return DecodeResult::kNothing;
  std::memcpy(state.ubx.gloStrings[slot][number - 1].data(), string, 11);
  state.ubx.gloStringsSeen[slot] |= static_cast<uint8_t>(1u << (number - 1));
  if (number == 4 && state.ubx.gloStringsSeen[slot] == 0x0F)
    return DecodeGloEphemerisOf(state, satellite, frequencyId);
  return DecodeResult::kNothing;
}

namespace {

constexpr double kBdsSemicircle = 3.1415926535898;
constexpr int kBdsGeoPages = 10;
// Information bits of a subframe: the preamble, reserved bits, subframe id and the two parts
// of the seconds of week come first; a D2 page number follows them.
constexpr unsigned kBdsSecondsEnd = 38;
constexpr unsigned kBdsPageContent = 42;
// Ten pages of one D2 cycle are sent 3 s apart.
constexpr uint32_t kBdsGeoCycleSpan = 27;

// GEO satellites broadcast D2 pages: PRN 1-5, and 59-63 of the extended numbering. Their slot in
// the page buffers, -1 for other satellites.
int BdsGeoSlot(int prn) {
  if (prn >= 1 && prn <= 5) return prn - 1;
  if (prn >= 59 && prn <= 63) return prn - 59 + 5;
  return -1;
}

// The information bits of a subframe: 26 of word 1, then 22 of each further word.
void PackBdsInformation(const uint32_t* words, uint8_t* out) {
  std::memset(out, 0, 28);
  unsigned pos = 0;
  auto put = [&](uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i, ++pos) {
      if (value >> (count - 1 - i) & 1) out[pos / 8] |= static_cast<uint8_t>(0x80 >> (pos % 8));
    }
  };
  put(words[0] >> 4 & 0x3FFFFFF, 26);
  for (int w = 1; w < 10; ++w) put(words[w] >> 8 & 0x3FFFFF, 22);
}

uint32_t BdsSecondsOfWeek(const uint8_t* information) {
  BitCursor sow(information, 28, 18);
  const uint32_t high = static_cast<uint32_t>(sow.U(8));
  const uint32_t low = static_cast<uint32_t>(sow.U(12));
  return high << 12 | low;
}

// The ephemeris fields as broadcast, in their integer units; D1 and D2 carry the same fields in
// different places.
struct BdsBroadcastEphemeris {
  uint32_t satH1 = 0, aodc = 0, urai = 0, week = 0, toc = 0, aode = 0, toe = 0;
  int64_t tgd1 = 0, tgd2 = 0, a0 = 0, a1 = 0, a2 = 0;
  int64_t deltaN = 0, cuc = 0, m0 = 0, cus = 0, crc = 0, crs = 0;
  uint64_t e = 0, sqrtA = 0;
  int64_t i0 = 0, cic = 0, omegaDot = 0, cis = 0, idot = 0, omega0 = 0, omega = 0;
};

// A field sent in parts: the signed high part followed by lowBits of its unsigned remainder.
int64_t Joined(int64_t high, uint64_t low, unsigned lowBits) {
  return high * (int64_t{1} << lowBits) + static_cast<int64_t>(low);
}

KeplerEphemeris BdsEphemerisFromBroadcast(const BdsBroadcastEphemeris& f, int satellite) {
  KeplerEphemeris eph;
  eph.satellite = static_cast<uint8_t>(satellite);
  eph.health = static_cast<uint8_t>(f.satH1);
  eph.iodc = static_cast<uint16_t>(f.aodc);
  eph.uraIndex = static_cast<uint16_t>(f.urai);
  eph.week = static_cast<uint16_t>(f.week + kBdsWeekOffset);
  eph.toc = static_cast<double>(f.toc) * 8.0;
  eph.tgd = static_cast<double>(f.tgd1) * 1e-10;
  eph.tgd2 = static_cast<double>(f.tgd2) * 1e-10;
  eph.af2 = Scaled(f.a2, -66);
  eph.af0 = Scaled(f.a0, -33);
  eph.af1 = Scaled(f.a1, -50);
  eph.iode = static_cast<uint16_t>(f.aode);
  eph.deltaN = Scaled(f.deltaN, -43) * kBdsSemicircle;
  eph.cuc = Scaled(f.cuc, -31);
  eph.m0 = Scaled(f.m0, -31) * kBdsSemicircle;
  eph.e = Scaled(static_cast<int64_t>(f.e), -33);
  eph.cus = Scaled(f.cus, -31);
  eph.crc = Scaled(f.crc, -6);
  eph.crs = Scaled(f.crs, -6);
  const double sqrtA = Scaled(static_cast<int64_t>(f.sqrtA), -19);
  eph.a = sqrtA * sqrtA;
  eph.toe = static_cast<double>(f.toe) * 8.0;
  eph.i0 = Scaled(f.i0, -31) * kBdsSemicircle;
  eph.cic = Scaled(f.cic, -31);
  eph.omegaDot = Scaled(f.omegaDot, -43) * kBdsSemicircle;
  eph.cis = Scaled(f.cis, -31);
  eph.idot = Scaled(f.idot, -43) * kBdsSemicircle;
  eph.omega0 = Scaled(f.omega0, -31) * kBdsSemicircle;
  eph.omega = Scaled(f.omega, -31) * kBdsSemicircle;
  return eph;
}

// The clock block that D1 subframe 1 and D2 page 1 both begin with, after the seconds of week
// (and the page number).
void ReadBdsClockBlock(BitCursor& b, BdsBroadcastEphemeris& f) {
  f.satH1 = static_cast<uint32_t>(b.U(1));
  f.aodc = static_cast<uint32_t>(b.U(5));
  f.urai = static_cast<uint32_t>(b.U(4));
  f.week = static_cast<uint32_t>(b.U(13));
  f.toc = static_cast<uint32_t>(b.U(17));
  f.tgd1 = b.S(10);
  f.tgd2 = b.S(10);
}

DecodeResult StoreBdsEphemeris(InputDecoderState& state, const KeplerEphemeris& eph) {
  const int index = KeplerIndex(eph.satellite);
  if (index < 0) return DecodeResult::kBadMessage;
  KeplerEphemeris& stored = state.kepler[static_cast<size_t>(index)];
  if (stored.satellite == eph.satellite && stored.toe == eph.toe && stored.week == eph.week) {
    return DecodeResult::kNothing;
  }
  stored = eph;
  state.lastEphemerisSatellite = eph.satellite;
  return DecodeResult::kEphemeris;
}

DecodeResult DecodeBdsEphemerisOf(InputDecoderState& state, int satellite, int prn) {
  const auto& sf = state.ubx.bdsSubframes[prn];
  const auto& sow = state.ubx.bdsSecondsOfWeek[prn];
  // The three subframes of one frame are six seconds apart.
  if (sow[1] != sow[0] + 6 || sow[2] != sow[0] + 12) return DecodeResult::kNothing;
  BitCursor b1(sf[0].data(), 28, kBdsSecondsEnd), b2(sf[1].data(), 28, kBdsSecondsEnd),
      b3(sf[2].data(), 28, kBdsSecondsEnd);
  BdsBroadcastEphemeris f;
  ReadBdsClockBlock(b1, f);
  b1.Skip(64);  // ionosphere of the BDS message
  f.a2 = b1.S(11);
  f.a0 = b1.S(24);
  f.a1 = b1.S(22);
  f.aode = static_cast<uint32_t>(b1.U(5));

  f.deltaN = b2.S(16);
  f.cuc = b2.S(18);
  f.m0 = b2.S(32);
  f.e = b2.U(32);
  f.cus = b2.S(18);
  f.crc = b2.S(18);
  f.crs = b2.S(18);
  f.sqrtA = b2.U(32);
  const uint64_t toeHigh = b2.U(2);

  f.toe = static_cast<uint32_t>(Joined(static_cast<int64_t>(toeHigh), b3.U(15), 15));
  f.i0 = b3.S(32);
  f.cic = b3.S(18);
  f.omegaDot = b3.S(24);
  f.cis = b3.S(18);
  f.idot = b3.S(14);
  f.omega0 = b3.S(32);
  f.omega = b3.S(32);
  if (!b1.Ok() || !b2.Ok() || !b3.Ok()) return DecodeResult::kBadMessage;
  return StoreBdsEphemeris(state, BdsEphemerisFromBroadcast(f, satellite));
}

// D2: the ephemeris spreads over pages 1 and 3-10 of subframe 1, fields cut across pages.
DecodeResult DecodeBdsGeoEphemerisOf(InputDecoderState& state, int satellite, int slot) {
  const auto& pages = state.ubx.bdsGeoPages[static_cast<size_t>(slot)];
  const auto& sow = state.ubx.bdsGeoSecondsOfWeek[static_cast<size_t>(slot)];
  // All ten pages from one cycle: a recording that begins or drops pages inside a cycle waits
  // for the next whole one.
  for (int n = 1; n < kBdsGeoPages; ++n) {
    if (sow[n] <= sow[n - 1]) return DecodeResult::kNothing;
  }
  if (sow[kBdsGeoPages - 1] - sow[0] > kBdsGeoCycleSpan) return DecodeResult::kNothing;
  auto page = [&pages](int number) {
    return BitCursor(pages[static_cast<size_t>(number - 1)].data(), 28, kBdsPageContent);
  };
  // Page 2 holds the ionosphere.
  BitCursor p1 = page(1), p3 = page(3), p4 = page(4), p5 = page(5), p6 = page(6), p7 = page(7),
            p8 = page(8), p9 = page(9), p10 = page(10);
  BdsBroadcastEphemeris f;
  ReadBdsClockBlock(p1, f);
  p3.Skip(38);  // reserved
  f.a0 = p3.S(24);
  const int64_t a1High = p3.S(4);

  f.a1 = Joined(a1High, p4.U(18), 18);
  const int64_t a2High = p4.S(10);
  f.a2 = Joined(a2High, p4.U(1), 1);
  f.aode = static_cast<uint32_t>(p4.U(5));
  f.deltaN = p4.S(16);
  const int64_t cucHigh = p4.S(14);

  f.cuc = Joined(cucHigh, p5.U(4), 4);
  f.m0 = p5.S(32);
  f.cus = p5.S(18);
  const int64_t eHigh = static_cast<int64_t>(p5.U(10));

  f.e = static_cast<uint64_t>(Joined(eHigh, p6.U(22), 22));
  f.sqrtA = p6.U(32);
  const int64_t cicHigh = p6.S(10);

  f.cic = Joined(cicHigh, p7.U(8), 8);
  f.cis = p7.S(18);
  f.toe = static_cast<uint32_t>(p7.U(17));
  const int64_t i0High = p7.S(21);

  f.i0 = Joined(i0High, p8.U(11), 11);
  f.crc = p8.S(18);
  f.crs = p8.S(18);
  const int64_t omegaDotHigh = p8.S(19);

  f.omegaDot = Joined(omegaDotHigh, p9.U(5), 5);
  f.omega0 = p9.S(32);
  const int64_t omegaHigh = p9.S(27);

  f.omega = Joined(omegaHigh, p10.U(5), 5);
  f.idot = p10.S(14);
  for (const BitCursor* cursor : {&p1, &p3, &p4, &p5, &p6, &p7, &p8, &p9, &p10}) {
    if (!cursor->Ok()) return DecodeResult::kBadMessage;
  }
  return StoreBdsEphemeris(state, BdsEphemerisFromBroadcast(f, satellite));
}

DecodeResult DecodeBdsGeoSubframe(InputDecoderState& state, int satellite, int slot, int id,
                                  const uint32_t* words) {
  // Subframes 2-5 of D2 carry integrity, differential and almanac data.
  if (id != 1) return DecodeResult::kNothing;
  uint8_t information[28];
  PackBdsInformation(words, information);
  BitCursor pnum(information, 28, kBdsSecondsEnd);
  const int page = static_cast<int>(pnum.U(4));
  if (page < 1 || page > kBdsGeoPages) return DecodeResult::kNothing;
  const size_t s = static_cast<size_t>(slot);
  std::memcpy(state.ubx.bdsGeoPages[s][static_cast<size_t>(page - 1)].data(), information, 28);
  state.ubx.bdsGeoSecondsOfWeek[s][static_cast<size_t>(page - 1)] = BdsSecondsOfWeek(information);
  state.ubx.bdsGeoPagesSeen[s] |= static_cast<uint16_t>(1u << (page - 1));
  if (page == kBdsGeoPages && state.ubx.bdsGeoPagesSeen[s] == (1u << kBdsGeoPages) - 1) {
    return DecodeBdsGeoEphemerisOf(state, satellite, slot);
  }
  return DecodeResult::kNothing;
}

}  // namespace

DecodeResult DecodeUbxBdsSubframe(InputDecoderState& state, int satellite, const uint32_t* words) {
  const int id = static_cast<int>(words[0] >> 12 & 7);
  if (id < 1 || id > 5) return DecodeResult::kBadMessage;
  int prn = 0;
  SatelliteToSystem(satellite, prn);
  const int geoSlot = BdsGeoSlot(prn);
  if (geoSlot >= 0) return DecodeBdsGeoSubframe(state, satellite, geoSlot, id, words);
  if (id > 3) return DecodeResult::kNothing;
  PackBdsInformation(words, state.ubx.bdsSubframes[prn][id - 1].data());
  state.ubx.bdsSecondsOfWeek[prn][id - 1] =
      BdsSecondsOfWeek(state.ubx.bdsSubframes[prn][id - 1].data());
  state.ubx.bdsSubframesSeen[prn] |= static_cast<uint8_t>(1u << (id - 1));
  if (id == 3 && state.ubx.bdsSubframesSeen[prn] == 7)
    return DecodeBdsEphemerisOf(state, satellite, prn);
  return DecodeResult::kNothing;
}
