// Broadcast navigation data of UBX recordings: GPS LNAV subframes and GLONASS strings.

#include "obsmill/BitCursor.h"
#include "obsmill/GnssTime.h"
#include "obsmill/ReceiverLogDecoder.h"
#include "obsmill/Rtcm3Decoder.h"
#include "obsmill/SatelliteNumbers.h"
#include "obsmill/UbxDecoder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPage18SvId = 56;
constexpr int kGloStringBits = 85;

uint32_t U(const uint8_t* sf, unsigned pos, unsigned len)
{
    BitCursor bits(sf, 30, pos);
    return static_cast<uint32_t>(bits.U(len));
}

int32_t S(const uint8_t* sf, unsigned pos, unsigned len)
{
    BitCursor bits(sf, 30, pos);
    return static_cast<int32_t>(bits.S(len));
}

int GpsSubframeId(const uint8_t* subframe)
{
    return static_cast<int>(U(subframe, 43, 3));
}

// Subframe 4, page 18: ionosphere and UTC parameters.
int DecodeIonUtcPage(InputDecoderState& state, const uint8_t* sf)
{
    if (static_cast<int>(U(sf, 50, 6)) != kPage18SvId) return DecodeResult::kNothing;
    state.ionAlpha = {S(sf, 56, 8) * std::ldexp(1.0, -30), S(sf, 64, 8) * std::ldexp(1.0, -27),
                      S(sf, 72, 8) * std::ldexp(1.0, -24), S(sf, 80, 8) * std::ldexp(1.0, -24)};
    state.ionBeta = {S(sf, 88, 8) * std::ldexp(1.0, 11), S(sf, 96, 8) * std::ldexp(1.0, 14),
                     S(sf, 104, 8) * std::ldexp(1.0, 16), S(sf, 112, 8) * std::ldexp(1.0, 16)};
    state.ionValid = true;
    const int leap = S(sf, 192, 8);
    if (leap > state.leapSeconds) state.leapSeconds = leap;
    return DecodeResult::kIonUtc;
}

int DecodeGpsEphemerisOf(InputDecoderState& state, int satellite)
{
    const auto& subframes = state.ubx.gpsSubframes[satellite];
    KeplerEphemeris eph;
    int week10 = 0;
    if (!DecodeGpsLnavSubframes(subframes[0].data(), subframes[1].data(), subframes[2].data(), eph, week10)) {
        return DecodeResult::kNothing;
    }
    // Subframes of one upload carry the same issue of data (subframe 2's and 3's IODE, and the
    // low byte of subframe 1's IODC).
    if ((eph.iodc & 0xFF) != eph.iode || U(subframes[1].data(), 48, 8) != U(subframes[2].data(), 216, 8)) {
        return DecodeResult::kNothing;
    }
    eph.satellite = static_cast<uint8_t>(satellite);
    eph.week = static_cast<uint16_t>(ResolveGpsWeek10(week10, ReferenceWeek(state, 0)));
    KeplerEphemeris& stored = state.kepler[satellite];
    if (stored.satellite == satellite && std::fabs(stored.toe - eph.toe) < 1e-4 && std::fabs(stored.toc - eph.toc) < 1e-4) {
        return DecodeResult::kNothing;
    }
    // Without a week from the navigation time or the raw measurements, the ten-bit week is
    // taken nearest the clock and dates the recording.
    if (state.currentWeek == 0) {
        state.currentWeek = eph.week;
        if (state.currentSeconds == 0.0) state.currentSeconds = eph.toc;
    }
    if (std::abs(static_cast<int>(eph.week) - static_cast<int>(state.currentWeek)) > 2) return DecodeResult::kNothing;
    stored = eph;
    state.lastEphemerisSatellite = eph.satellite;
    return DecodeResult::kEphemeris;
}

// GLONASS string bit n (85 down to 1) of the 85 bits stored from the first byte's top bit.
int StringBit(const uint8_t* string, int n)
{
    const int index = kGloStringBits - n;
    return string[index / 8] >> (7 - index % 8) & 1;
}

// Reads a field by its GLONASS bit numbers (highest first).
struct StringFields {
    explicit StringFields(const uint8_t* string) : string_(string) {}
    uint64_t U(int highBit, unsigned count) const
    {
        BitCursor bits(string_, 11, static_cast<unsigned>(kGloStringBits - highBit));
        return bits.U(count);
    }
    int64_t SignMagnitude(int highBit, unsigned count) const
    {
        BitCursor bits(string_, 11, static_cast<unsigned>(kGloStringBits - highBit));
        return bits.SignMagnitude(count);
    }
    const uint8_t* string_;
};

double Scaled(int64_t value, int exponent)
{
    return std::ldexp(static_cast<double>(value), exponent);
}

int DecodeGloEphemerisOf(InputDecoderState& state, int satellite, int frequencyId)
{
    const int slot = satellite - 67;
    const auto& strings = state.ubx.gloStrings[slot];
    const StringFields s1(strings[0].data()), s2(strings[1].data()), s3(strings[2].data()), s4(strings[3].data());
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
    int week = 0;
    eph.tb = GloDayToGpsTime(eph.tbIndex, FourYearIntervalOfData(state), nt, week);
    if (week == 0) return DecodeResult::kBadMessage;
    eph.week = static_cast<uint16_t>(week);
    const double tk = static_cast<double>(s1.U(76, 5)) * 3600.0 + static_cast<double>(s1.U(71, 6)) * 60.0 +
                      static_cast<double>(s1.U(65, 1)) * 30.0;
    eph.frameTimeV3 = GloFrameTime(eph.tb, tk);
    eph.frameTimeV2 = eph.frameTimeV3;
    GloEphemeris& stored = state.glonass[slot];
    if (stored.satellite == satellite && stored.tbIndex == eph.tbIndex && stored.week == eph.week) {
        return DecodeResult::kNothing;
    }
    if (std::abs(static_cast<int>(eph.week) - static_cast<int>(state.currentWeek)) > 2) return DecodeResult::kNothing;
    stored = eph;
    KeepGloChannel(state, eph.satellite, eph.channel);
    state.lastEphemerisSatellite = eph.satellite;
    return DecodeResult::kEphemeris;
}

}  // namespace

int DecodeUbxGpsSubframe(InputDecoderState& state, int satellite, const uint8_t* subframe)
{
    const int id = GpsSubframeId(subframe);
    if (id < 1 || id > 5) return DecodeResult::kBadMessage;
    std::memcpy(state.ubx.gpsSubframes[satellite][id - 1].data(), subframe, 30);
    state.ubx.gpsSubframesSeen[satellite] |= static_cast<uint8_t>(1u << (id - 1));
    // A recording may begin inside a frame: the set is decoded whenever its last missing
    // subframe arrives, in whatever order.
    if (id <= 3 && (state.ubx.gpsSubframesSeen[satellite] & 7) == 7) return DecodeGpsEphemerisOf(state, satellite);
    if (id == 4) return DecodeIonUtcPage(state, subframe);
    return DecodeResult::kNothing;
}

int GloStringCheckOk(const uint8_t* string)
{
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

int DecodeUbxGloString(InputDecoderState& state, int satellite, int frequencyId, const uint8_t* string,
                       uint32_t frameMark)
{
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
    if (number == 4 && state.ubx.gloStringsSeen[slot] == 0x0F) return DecodeGloEphemerisOf(state, satellite, frequencyId);
    return DecodeResult::kNothing;
}

namespace {

constexpr double kBdsSemicircle = 3.1415926535898;

// GEO satellites broadcast D2 pages: PRN 1-5, and 59-63 of the extended numbering.
bool IsBdsGeo(int prn)
{
    return (prn >= 1 && prn <= 5) || (prn >= 59 && prn <= 63);
}

// The information bits of a D1 subframe: 26 of word 1, then 22 of each further word.
void PackBdsInformation(const uint32_t* words, uint8_t* out)
{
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

int DecodeBdsEphemerisOf(InputDecoderState& state, int satellite, int prn)
{
    const auto& sf = state.ubx.bdsSubframes[prn];
    const auto& sow = state.ubx.bdsSecondsOfWeek[prn];
    // The three subframes of one frame are six seconds apart.
    if (sow[1] != sow[0] + 6 || sow[2] != sow[0] + 12) return DecodeResult::kNothing;
    BitCursor b1(sf[0].data(), 28, 38), b2(sf[1].data(), 28, 38), b3(sf[2].data(), 28, 38);
    KeplerEphemeris eph;
    eph.satellite = static_cast<uint8_t>(satellite);
    eph.health = static_cast<uint8_t>(b1.U(1));
    eph.iodc = static_cast<uint16_t>(b1.U(5));
    eph.uraIndex = static_cast<uint16_t>(b1.U(4));
    eph.week = static_cast<uint16_t>(b1.U(13) + kBdsWeekOffset);
    eph.toc = static_cast<double>(b1.U(17)) * 8.0;
    eph.tgd = static_cast<double>(b1.S(10)) * 1e-10;
    eph.tgd2 = static_cast<double>(b1.S(10)) * 1e-10;
    b1.Skip(64);  // ionosphere of the BDS message
    eph.af2 = Scaled(b1.S(11), -66);
    eph.af0 = Scaled(b1.S(24), -33);
    eph.af1 = Scaled(b1.S(22), -50);
    eph.iode = static_cast<uint16_t>(b1.U(5));

    eph.deltaN = Scaled(b2.S(16), -43) * kBdsSemicircle;
    eph.cuc = Scaled(b2.S(18), -31);
    eph.m0 = Scaled(b2.S(32), -31) * kBdsSemicircle;
    eph.e = Scaled(static_cast<int64_t>(b2.U(32)), -33);
    eph.cus = Scaled(b2.S(18), -31);
    eph.crc = Scaled(b2.S(18), -6);
    eph.crs = Scaled(b2.S(18), -6);
    const double sqrtA = Scaled(static_cast<int64_t>(b2.U(32)), -19);
    eph.a = sqrtA * sqrtA;
    const uint32_t toeHigh = static_cast<uint32_t>(b2.U(2));

    const uint32_t toeLow = static_cast<uint32_t>(b3.U(15));
    eph.toe = static_cast<double>(toeHigh << 15 | toeLow) * 8.0;
    eph.i0 = Scaled(b3.S(32), -31) * kBdsSemicircle;
    eph.cic = Scaled(b3.S(18), -31);
    eph.omegaDot = Scaled(b3.S(24), -43) * kBdsSemicircle;
    eph.cis = Scaled(b3.S(18), -31);
    eph.idot = Scaled(b3.S(14), -43) * kBdsSemicircle;
    eph.omega0 = Scaled(b3.S(32), -31) * kBdsSemicircle;
    eph.omega = Scaled(b3.S(32), -31) * kBdsSemicircle;
    if (!b1.Ok() || !b2.Ok() || !b3.Ok()) return DecodeResult::kBadMessage;
    KeplerEphemeris& stored = state.kepler[satellite];
    if (stored.satellite == satellite && stored.toe == eph.toe && stored.week == eph.week) return DecodeResult::kNothing;
    stored = eph;
    state.lastEphemerisSatellite = eph.satellite;
    return DecodeResult::kEphemeris;
}

}  // namespace

int DecodeUbxBdsSubframe(InputDecoderState& state, int satellite, const uint32_t* words)
{
    const int id = static_cast<int>(words[0] >> 12 & 7);
    if (id < 1 || id > 5) return DecodeResult::kBadMessage;
    int prn = 0;
    SatelliteToSystem(satellite, prn);
    // GEO satellites send D2 pages, whose ephemeris spreads over ten pages of subframe 1: those
    // are not assembled here.
    if (IsBdsGeo(prn) || id > 3) return DecodeResult::kNothing;
    PackBdsInformation(words, state.ubx.bdsSubframes[prn][id - 1].data());
    BitCursor sow(state.ubx.bdsSubframes[prn][id - 1].data(), 28, 18);
    const uint32_t high = static_cast<uint32_t>(sow.U(8));
    const uint32_t low = static_cast<uint32_t>(sow.U(12));
    state.ubx.bdsSecondsOfWeek[prn][id - 1] = high << 12 | low;
    state.ubx.bdsSubframesSeen[prn] |= static_cast<uint8_t>(1u << (id - 1));
    if (id == 3 && state.ubx.bdsSubframesSeen[prn] == 7) return DecodeBdsEphemerisOf(state, satellite, prn);
    return DecodeResult::kNothing;
}
