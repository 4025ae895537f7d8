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
    // Subframes of one upload carry the same issue of data.
    if ((eph.iodc & 0xFF) != eph.iode) return DecodeResult::kNothing;
    eph.satellite = static_cast<uint8_t>(satellite);
    eph.week = static_cast<uint16_t>(ResolveGpsWeek10(week10, ReferenceWeek(state, 0)));
    KeplerEphemeris& stored = state.kepler[satellite];
    if (stored.satellite == satellite && std::fabs(stored.toe - eph.toe) < 1e-4 && std::fabs(stored.toc - eph.toc) < 1e-4) {
        return DecodeResult::kNothing;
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
    double frameTime = std::floor(eph.tb / 86400.0) * 86400.0 + tk;
    if (frameTime - eph.tb > 43200.0) frameTime -= 86400.0;
    if (frameTime < 0) frameTime += kSecondsPerWeek;
    eph.frameTimeV3 = frameTime;
    eph.frameTimeV2 = frameTime;
    GloEphemeris& stored = state.glonass[slot];
    if (stored.satellite == satellite && stored.tbIndex == eph.tbIndex && stored.week == eph.week) {
        return DecodeResult::kNothing;
    }
    if (std::abs(static_cast<int>(eph.week) - static_cast<int>(state.currentWeek)) > 2) return DecodeResult::kNothing;
    stored = eph;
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
    if (id == 3 && (state.ubx.gpsSubframesSeen[satellite] & 7) == 7) return DecodeGpsEphemerisOf(state, satellite);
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
