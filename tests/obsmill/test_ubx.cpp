// UBX decoding: the real recordings through the conversion, compared with the raw measurements
// read here from the message layout; synthetic frames for week handling, duplicate signals,
// GPS subframes and the GLONASS string check.

#include "obsmill/ConversionRun.h"
#include "obsmill/GnssTime.h"
#include "obsmill/InputDecoderState.h"
#include "obsmill/UbxDecoder.h"
#include "tests/common/TempFolder.h"
#include "tests/obsmill/BitWriter.h"
#include "tests/obsmill/RinexLint.h"
#include "tests/obsmill/RinexObsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(ZELMOR_FIXTURES) + "/obsmill/ubx/";

std::unique_ptr<InputDecoderState> NewState()
{
    auto state = std::make_unique<InputDecoderState>();
    ResetDecoderState(*state);
    return state;
}

void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF64(std::vector<uint8_t>& out, double v)
{
    uint64_t raw;
    std::memcpy(&raw, &v, 8);
    PutLe(out, raw, 8);
}

void PutF32(std::vector<uint8_t>& out, float v)
{
    uint32_t raw;
    std::memcpy(&raw, &v, 4);
    PutLe(out, raw, 4);
}

std::vector<uint8_t> UbxFrame(uint8_t cls, uint8_t id, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> frame = {0xB5, 0x62, cls, id};
    PutLe(frame, payload.size(), 2);
    frame.insert(frame.end(), payload.begin(), payload.end());
    uint8_t a = 0, b = 0;
    for (size_t i = 2; i < frame.size(); ++i) {
        a = static_cast<uint8_t>(a + frame[i]);
        b = static_cast<uint8_t>(b + a);
    }
    frame.push_back(a);
    frame.push_back(b);
    return frame;
}

struct RawMeas {
    double pr, cp;
    float doppler;
    uint8_t gnssId, svId, sigId;
    uint16_t lock;
    uint8_t cno, trkStat;
};

std::vector<uint8_t> Rawx(double tow, uint16_t week, const std::vector<RawMeas>& meas)
{
    std::vector<uint8_t> p;
    PutF64(p, tow);
    PutLe(p, week, 2);
    p.push_back(18);
    p.push_back(static_cast<uint8_t>(meas.size()));
    p.push_back(1);
    p.push_back(1);
    PutLe(p, 0, 2);
    for (const RawMeas& m : meas) {
        PutF64(p, m.pr);
        PutF64(p, m.cp);
        PutF32(p, m.doppler);
        p.push_back(m.gnssId);
        p.push_back(m.svId);
        p.push_back(m.sigId);
        p.push_back(0);
        PutLe(p, m.lock, 2);
        p.push_back(m.cno);
        p.push_back(0);
        p.push_back(0);
        p.push_back(0);
        p.push_back(m.trkStat);
        p.push_back(0);
    }
    return UbxFrame(0x02, 0x15, p);
}

std::vector<DecodeResult> ReadAll(InputDecoderState& state, const std::vector<uint8_t>& bytes)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<DecodeResult> results;
    for (DecodeResult r = ReadUbxFrame(state, in); r != DecodeResult::kEndOfFile; r = ReadUbxFrame(state, in)) {
        if (r != DecodeResult::kNothing) results.push_back(r);
    }
    return results;
}

TEST(UbxRawx, OneRecordPerSatelliteFromItsFirstFrequencySignal)
{
    auto state = NewState();
    const std::vector<RawMeas> meas = {
        {21000000.0, 110000000.0, -500.0f, 0, 5, 0, 5000, 45, 0x07},  // GPS L1 C/A
        {21000003.0, 86000000.0, -390.0f, 0, 5, 3, 5000, 40, 0x0F},   // GPS L2 CL: dropped
        {38000000.0, 190000000.0, 10.0f, 3, 14, 0, 0, 38, 0x03},      // BDS B1I, lock time 0
        {20000000.0, 0.0, 1.0f, 2, 11, 0, 100, 40, 0x0F},             // Galileo: not converted
        {22000000.0, -0.5, 2.0f, 6, 3, 0, 100, 40, 0x01},             // GLONASS, no phase
    };
    ASSERT_EQ(ReadAll(*state, Rawx(345600.5, 2280, meas)), std::vector<DecodeResult>{DecodeResult::kEpoch});
    const ObsEpoch& e = state->epoch;
    ASSERT_EQ(e.count, 3);
    EXPECT_EQ(state->currentWeek, 2280);
    EXPECT_DOUBLE_EQ(state->currentSeconds, 345600.5);
    EXPECT_EQ(e.records[0].satellite, 5);
    EXPECT_DOUBLE_EQ(e.records[0].pseudorange[0], 21000000.0);
    EXPECT_DOUBLE_EQ(e.records[0].phase[0], 110000000.0);
    EXPECT_EQ(e.records[0].strength[0], 180);
    EXPECT_EQ(e.records[0].lli[0], 0);
    EXPECT_EQ(e.records[1].satellite, 14 + 32);
    EXPECT_EQ(e.records[1].lli[0], 1 | 2);  // lock time 0, half cycle not valid
    EXPECT_EQ(e.records[2].satellite, 3 + 67);
    EXPECT_EQ(e.records[2].phase[0], 0.0);
    EXPECT_EQ(e.records[2].lli[0], 0);
}

TEST(UbxRawx, BadChecksumAndShortMessagesAreRefused)
{
    auto frame = Rawx(1.0, 2280, {{21000000.0, 0, 0, 0, 5, 0, 0, 40, 1}});
    auto corrupt = frame;
    corrupt[20] ^= 1;
    auto state = NewState();
    EXPECT_EQ(ReadAll(*state, corrupt), std::vector<DecodeResult>{DecodeResult::kBadMessage});
    // numMeas claims two records.
    std::vector<uint8_t> payload(frame.begin() + 6, frame.end() - 2);
    payload[11] = 2;
    EXPECT_EQ(ReadAll(*state, UbxFrame(0x02, 0x15, payload)), std::vector<DecodeResult>{DecodeResult::kBadMessage});
}

TEST(UbxNavigationTime, ValidTimeMessagesSetTheCurrentTime)
{
    auto timeGps = [](uint32_t iTowMs, int32_t fTowNs, uint16_t week, uint8_t valid) {
        std::vector<uint8_t> p;
        PutLe(p, iTowMs, 4);
        PutLe(p, static_cast<uint32_t>(fTowNs), 4);
        PutLe(p, week, 2);
        p.push_back(18);
        p.push_back(valid);
        PutLe(p, 10, 4);
        return UbxFrame(0x01, 0x20, p);
    };
    auto state = NewState();
    EXPECT_EQ(ReadAll(*state, timeGps(100000, 250000, 2300, 0x03)), std::vector<DecodeResult>{});
    EXPECT_EQ(state->currentWeek, 2300);
    EXPECT_NEAR(state->currentSeconds, 100.00025, 1e-9);
    ReadAll(*state, timeGps(200000, 0, 2301, 0x01));  // week not valid: ignored
    EXPECT_EQ(state->currentWeek, 2300);
    EXPECT_NEAR(state->currentSeconds, 100.00025, 1e-9);
    std::vector<uint8_t> sol;
    PutLe(sol, 300000, 4);
    PutLe(sol, 0, 4);
    PutLe(sol, 2302, 2);
    sol.push_back(3);
    sol.push_back(0x0C);
    sol.resize(52, 0);
    ReadAll(*state, UbxFrame(0x01, 0x06, sol));
    EXPECT_NEAR(state->currentSeconds, 300.0, 1e-9);
    EXPECT_EQ(state->currentWeek, 2300);  // the solution message sets the seconds only
}

// GLONASS string with its Hamming check bits, encoded from the interface document's rule:
// check bit i (1-7) is the parity of the data bits (9-85) whose position number in the code
// has bit i-1 set; data bits take the position numbers that are not powers of two; bit 8 makes
// the string's parity even.
std::vector<uint8_t> EncodeGloString(std::vector<int> bits /* index = bit number 1..85 */)
{
    std::map<int, int> positionOfBit;
    for (int bit = 9, pos = 3; bit <= 85; ++pos) {
        if ((pos & (pos - 1)) != 0) positionOfBit[bit++] = pos;
    }
    for (int i = 0; i < 7; ++i) {
        int parity = 0;
        for (int bit = 9; bit <= 85; ++bit) {
            if (positionOfBit[bit] >> i & 1) parity ^= bits[bit];
        }
        bits[i + 1] = parity;
    }
    int total = 0;
    for (int bit = 1; bit <= 85; ++bit) {
        if (bit != 8) total ^= bits[bit];
    }
    bits[8] = total;
    std::vector<uint8_t> out(11, 0);
    for (int bit = 85; bit >= 1; --bit) {
        const int index = 85 - bit;
        if (bits[bit]) out[index / 8] |= static_cast<uint8_t>(0x80 >> (index % 8));
    }
    return out;
}

TEST(UbxGlonass, StringCheckAcceptsEncodedStringsAndRefusesAnyFlippedBit)
{
    std::vector<int> bits(86, 0);
    for (int bit = 9; bit <= 84; bit += 3) bits[bit] = 1;
    bits[84] = 0;  // string number 4 in bits 84-81
    bits[83] = 1;
    const std::vector<uint8_t> good = EncodeGloString(bits);
    EXPECT_EQ(GloStringCheckOk(good.data()), 1);
    for (int bit = 1; bit <= 85; ++bit) {
        std::vector<uint8_t> bad = good;
        const int index = 85 - bit;
        bad[index / 8] ^= static_cast<uint8_t>(0x80 >> (index % 8));
        EXPECT_EQ(GloStringCheckOk(bad.data()), 0) << bit;
    }
}

// A GLONASS string in an RXM-SFRBX: the string in words 0-2, the frame mark in word 3.
std::vector<uint8_t> GloSfrbx(int slot, int freqId, const std::vector<uint8_t>& string, uint32_t mark)
{
    std::vector<uint8_t> p = {6, static_cast<uint8_t>(slot), 0, static_cast<uint8_t>(freqId), 4, 0, 2, 0};
    for (int w = 0; w < 3; ++w) {
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k) word = word << 8 | (4 * w + k < 11 ? string[4 * w + k] : 0);
        PutLe(p, word, 4);
    }
    PutLe(p, mark, 4);
    return UbxFrame(0x02, 0x13, p);
}

std::vector<int> Field(std::vector<int> bits, int highBit, unsigned count, int64_t value, bool signMagnitude = false)
{
    uint64_t raw = static_cast<uint64_t>(value);
    if (signMagnitude) raw = value < 0 ? (uint64_t{1} << (count - 1)) | static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    for (unsigned i = 0; i < count; ++i) bits[highBit - static_cast<int>(i)] = static_cast<int>(raw >> (count - 1 - i) & 1);
    return bits;
}

TEST(UbxGlonass, FourStringsOfOneFrameGiveAnEphemerisDatedByTheDataWeek)
{
    auto state = NewState();
    state->currentWeek = 2280;  // 2023-09
    const int slot = 7;
    std::vector<std::vector<uint8_t>> strings;
    for (int n = 1; n <= 4; ++n) {
        std::vector<int> bits = Field(std::vector<int>(86, 0), 84, 4, n);
        if (n == 1) bits = Field(Field(bits, 76, 5, 11), 35, 27, -12000 * 2048LL, true);  // tk 11 h, x
        if (n == 2) bits = Field(bits, 76, 7, 46);                                      // tb 11:30
        if (n == 4) bits = Field(Field(Field(bits, 26, 11, 1357), 15, 5, slot), 80, 22, 100, true);
        strings.push_back(EncodeGloString(bits));
    }
    std::vector<uint8_t> bytes;
    for (const auto& s : strings) {
        const auto f = GloSfrbx(slot, 7 + 2, s, 0x05E20004);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    ASSERT_EQ(ReadAll(*state, bytes), std::vector<DecodeResult>{DecodeResult::kEphemeris});
    const GloEphemeris& eph = state->glonass[slot];
    EXPECT_EQ(eph.channel, 2);
    EXPECT_NEAR(eph.position[0], -12000.0 * 1000, 1e-6);
    EXPECT_NEAR(eph.tauN, 100 * std::ldexp(1.0, -30), 1e-15);
    // Day 261 of the fourth year of the interval 2020-2023: 2023-09-18, 11:30 Moscow time.
    int week = 0;
    double seconds = 0.0;
    ASSERT_TRUE(CalendarToGpsWeek(18, 11, 30, 0.0, 2023, 9, week, seconds));
    EXPECT_EQ(eph.week, week);
    EXPECT_DOUBLE_EQ(eph.tb, seconds);
    // The same strings again are nothing new; a flipped bit is refused.
    EXPECT_EQ(ReadAll(*state, bytes), std::vector<DecodeResult>{});
    auto bad = GloSfrbx(slot, 9, strings[0], 0x05E20005);
    bad[6 + 8 + 1] ^= 0x01;  // a bit of the string's first word
    std::vector<uint8_t> payload(bad.begin() + 6, bad.end() - 2);
    EXPECT_EQ(ReadAll(*state, UbxFrame(0x02, 0x13, payload)), std::vector<DecodeResult>{DecodeResult::kBadMessage});
}

// A receiver time that is no time of week is refused wherever it comes: it would date the
// GLONASS strings after it millions of years on (and once made that date take seconds to find).
TEST(UbxTime, TimesOutsideTheWeekAreRefusedAndLaterStringsKeepTheDataWeek)
{
    auto state = NewState();
    for (const double tow : {6.0e16, -1.0, kSecondsPerWeek, std::nan("")})
        EXPECT_EQ(ReadAll(*state, Rawx(tow, 2280, {})), std::vector<DecodeResult>{DecodeResult::kBadMessage}) << tow;
    std::vector<uint8_t> navTime;
    PutLe(navTime, 0xFFFFFFF0u, 4);  // iTOW: seven weeks of milliseconds
    PutLe(navTime, 0, 4);
    PutLe(navTime, 2280, 2);
    navTime.push_back(18);
    navTime.push_back(3);
    PutLe(navTime, 0, 4);
    EXPECT_EQ(ReadAll(*state, UbxFrame(0x01, 0x20, navTime)), std::vector<DecodeResult>{});
    EXPECT_EQ(state->currentWeek, 0);
    EXPECT_EQ(state->currentSeconds, 0.0);

    ASSERT_EQ(ReadAll(*state, Rawx(345600.0, 2280, {})), std::vector<DecodeResult>{DecodeResult::kEpoch});
    EXPECT_EQ(ReadAll(*state, Rawx(6.0e16, 2280, {})), std::vector<DecodeResult>{DecodeResult::kBadMessage});
    const int slot = 7;
    std::vector<uint8_t> bytes;
    for (int n = 1; n <= 4; ++n) {
        std::vector<int> bits = Field(std::vector<int>(86, 0), 84, 4, n);
        if (n == 2) bits = Field(bits, 76, 7, 46);
        if (n == 4) bits = Field(Field(bits, 26, 11, 1357), 15, 5, slot);
        const auto f = GloSfrbx(slot, 9, EncodeGloString(bits), 0x05E20004);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    ASSERT_EQ(ReadAll(*state, bytes), std::vector<DecodeResult>{DecodeResult::kEphemeris});
    int week = 0;
    double seconds = 0.0;
    ASSERT_TRUE(CalendarToGpsWeek(18, 11, 30, 0.0, 2023, 9, week, seconds));
    EXPECT_EQ(state->glonass[slot].week, week);
}

// GPS subframe words as RXM-SFRBX carries them: 24 data bits above 6 parity bits.
std::vector<uint8_t> GpsSfrbx(int prn, const std::vector<uint8_t>& subframe30)
{
    std::vector<uint8_t> p = {0, static_cast<uint8_t>(prn), 0, 0, 10, 0, 2, 0};
    for (int w = 0; w < 10; ++w) {
        const uint32_t data = uint32_t{subframe30[3 * w]} << 16 | uint32_t{subframe30[3 * w + 1]} << 8 | subframe30[3 * w + 2];
        PutLe(p, data << 6, 4);
    }
    return UbxFrame(0x02, 0x13, p);
}

std::vector<uint8_t> GpsSubframe(int id, const std::vector<std::pair<std::pair<unsigned, unsigned>, int64_t>>& fields)
{
    std::vector<uint8_t> sf(30, 0);
    SetBits(sf.data(), 43, 3, static_cast<uint32_t>(id));
    for (const auto& [where, value] : fields) SetBits(sf.data(), where.first, where.second, static_cast<uint32_t>(value));
    return sf;
}

TEST(UbxGps, TenBitWeekResolvedAgainstTheDataWeekAndIonosphereTaken)
{
    auto state = NewState();
    const int week = 2280;  // 2023: ten-bit week 232
    std::vector<uint8_t> bytes = Rawx(100.0, static_cast<uint16_t>(week), {});
    auto add = [&](const std::vector<uint8_t>& f) { bytes.insert(bytes.end(), f.begin(), f.end()); };
    add(GpsSfrbx(9, GpsSubframe(1, {{{48, 10}, week % 1024}, {{168, 8}, 77}, {{176, 16}, 7200 / 16}})));
    add(GpsSfrbx(9, GpsSubframe(2, {{{48, 8}, 77}, {{216, 16}, 7200 / 16}, {{184, 8}, 0xA1}})));
    add(GpsSfrbx(9, GpsSubframe(3, {{{216, 8}, 77}})));
    // Subframe 4 page 18: alpha0 = 5 * 2^-30, beta3 = -2 * 2^16, leap seconds 18.
    add(GpsSfrbx(9, GpsSubframe(4, {{{50, 6}, 56}, {{56, 8}, 5}, {{112, 8}, 0xFE}, {{192, 8}, 18}})));
    const std::vector<DecodeResult> expected = {DecodeResult::kEpoch, DecodeResult::kEphemeris, DecodeResult::kIonUtc};
    EXPECT_EQ(ReadAll(*state, bytes), expected);
    EXPECT_EQ(state->kepler[9].week, week);
    EXPECT_DOUBLE_EQ(state->kepler[9].toe, 7200.0);
    EXPECT_DOUBLE_EQ(state->ionAlpha[0], 5 * std::ldexp(1.0, -30));
    EXPECT_DOUBLE_EQ(state->ionBeta[3], -2 * std::ldexp(1.0, 16));
}

TEST(UbxGps, EphemerisWithoutAnyWeekIsDatedNearTheClock)
{
    // Subframes alone, in the order a recording that begins inside a frame holds them.
    auto state = NewState();
    const int clockWeek = static_cast<int>((std::time(nullptr) - 315964800) / 604800);
    std::vector<uint8_t> bytes;
    for (int id : {2, 3, 1}) {
        const auto f = GpsSfrbx(9, GpsSubframe(id, {{{48, 10}, id == 1 ? clockWeek % 1024 : 0}}));
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    EXPECT_EQ(ReadAll(*state, bytes), std::vector<DecodeResult>{DecodeResult::kEphemeris});
    EXPECT_EQ(state->kepler[9].week, clockWeek);
    // Subframes of two issues of data make no ephemeris.
    auto mixed = NewState();
    bytes.clear();
    for (int id : {1, 2, 3}) {
        const auto f = GpsSfrbx(9, GpsSubframe(id, {{{216, 8}, id == 3 ? 5 : 0}}));
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    EXPECT_EQ(ReadAll(*mixed, bytes), std::vector<DecodeResult>{});
}

// BDS D1 words as RXM-SFRBX carries them: information bits above the parity bits.
std::vector<uint8_t> BdsSfrbx(int prn, int subframe, uint32_t sow, const std::vector<std::pair<unsigned, int64_t>>& fields)
{
    // Fields by their position in the 224 information bits (word 1: 26, words 2-10: 22 each).
    BitWriter info;
    info.Put(0x712, 11).Put(0, 4).Put(subframe, 3).Put(sow >> 12, 8).Put(sow & 0xFFF, 12);
    info.Zeros(224 - 38);
    std::vector<uint8_t> bits = info.Bytes();
    for (const auto& [pos, value] : fields) SetBits(bits.data(), pos, 32, static_cast<uint32_t>(value));
    std::vector<uint8_t> p = {3, static_cast<uint8_t>(prn), 0, 0, 10, 0, 2, 0};
    PutLe(p, uint64_t{GetBits(bits.data(), 0, 26)} << 4, 4);
    for (unsigned w = 0; w < 9; ++w) PutLe(p, uint64_t{GetBits(bits.data(), 26 + 22 * w, 22)} << 8, 4);
    return UbxFrame(0x02, 0x13, p);
}

TEST(UbxBds, D1SubframesGiveAnEphemerisAndGeoSatellitesAreNotReadAsD1)
{
    for (int prn : {5, 6}) {
        auto state = NewState();
        std::vector<uint8_t> bytes;
        // Subframe 1: week 1000 at bit 48; subframe 2: sqrt(A) at bit 190; subframe 3: i0 at bit 53.
        const std::vector<std::pair<unsigned, int64_t>> sf1 = {{48, int64_t{1000} << 19}};
        const std::vector<std::pair<unsigned, int64_t>> sf2 = {{190, static_cast<int64_t>(5282.6 * 524288.0)}};
        const std::vector<std::pair<unsigned, int64_t>> sf3 = {{53, int64_t{1} << 29}};
        for (const auto& f : {BdsSfrbx(prn, 1, 100, sf1), BdsSfrbx(prn, 2, 106, sf2), BdsSfrbx(prn, 3, 112, sf3)}) {
            bytes.insert(bytes.end(), f.begin(), f.end());
        }
        const std::vector<DecodeResult> results = ReadAll(*state, bytes);
        if (prn != 6) {
            EXPECT_EQ(results, std::vector<DecodeResult>{}) << prn;
            continue;
        }
        ASSERT_EQ(results, std::vector<DecodeResult>{DecodeResult::kEphemeris});
        const KeplerEphemeris& eph = state->kepler[prn + 32];
        EXPECT_EQ(eph.week, 1000 + 1356);
        EXPECT_NEAR(std::sqrt(eph.a), 5282.6, 1e-5);
        EXPECT_NEAR(eph.i0, 0.25 * 3.1415926535898, 1e-12);
    }
}

TEST(UbxRawx, EpochsAcrossAWeekBoundaryKeepTheirOwnWeeks)
{
    const TempFolder temp;
    const fs::path dir = temp.Path();
    std::vector<uint8_t> bytes;
    const RawMeas m{21000000.0, 0.0, 0.0f, 0, 5, 0, 100, 40, 0x01};
    for (const auto& f : {Rawx(604798.0, 2299, {m}), Rawx(604799.0, 2299, {m}), Rawx(0.0, 2300, {m}), Rawx(1.0, 2300, {m})}) {
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    std::ofstream(dir / "week.ubx", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            static_cast<std::streamsize>(bytes.size()));
    ConversionRequest request;
    request.sourcePath = (dir / "week.ubx").string();
    request.saveFolder = dir.string();
    request.stationName = "week";
    request.sourceFormat = SourceFormat::kUbx;
    request.interval = 0.0;
    LeapSecondCarry leap;
    const ConversionResult result = ConvertRecording(request, leap, nullptr);
    ASSERT_EQ(result.code, 0) << result.message;
    EXPECT_EQ(result.epochsWritten, 4);
    // Week 2299 ends on Saturday 2024-02-03 at midnight.
    const std::string text = ReadFile((dir / "week.24o").string());
    EXPECT_NE(text.find("> 2024 02 03 23 59 59.0000000"), std::string::npos);
    EXPECT_NE(text.find("> 2024 02 04 00 00  0.0000000"), std::string::npos);
}

// ---- real recordings ------------------------------------------------------------------------

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

double F64At(const std::vector<uint8_t>& b, size_t at)
{
    double v;
    std::memcpy(&v, &b[at], 8);
    return v;
}

uint32_t F32Bits(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

float F32At(const std::vector<uint8_t>& b, size_t at)
{
    float v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

struct UbxRecordingCase {
    const char* file;
    int epochs;
    const char* navigationKinds;
};

class UbxRecording : public ::testing::TestWithParam<UbxRecordingCase> {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("obsmill_ubx_" + std::to_string(getpid()) + "_" +
                                           std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        if (!std::getenv("KEEP")) fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_P(UbxRecording, ObservationsEqualTheRawMeasurements)
{
    ConversionRequest request;
    request.sourcePath = kFixtures + GetParam().file;
    request.saveFolder = dir.string();
    request.stationName = "rover";
    request.sourceFormat = SourceFormat::kUbx;
    LeapSecondCarry leap;
    const ConversionResult result = ConvertRecording(request, leap, nullptr);
    ASSERT_EQ(result.code, 0) << result.message;
    EXPECT_EQ(result.epochsWritten, GetParam().epochs);
    std::string obsName;
    std::string kinds;
    for (const auto& f : result.files) {
        if (f.back() == 'o') obsName = f;
        kinds += f.back();
    }
    // No navigation time messages in these recordings: the weeks come from the raw measurements,
    // and GPS subframes 1-3 make an ephemeris in whatever order the recording holds them.
    for (const char* kind = GetParam().navigationKinds; *kind; ++kind) {
        EXPECT_NE(kinds.find(*kind), std::string::npos) << *kind << " in " << kinds;
    }
    const std::string text = ReadFile(obsName);
    const LintReport lint = LintObservationFile(text);
    for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
    const RinexObsTable table = ReadRinexObsTable(text);

    // Every RXM-RAWX measurement of a first-frequency signal, read here by the message layout.
    const std::vector<uint8_t> bytes = ReadBytes(request.sourcePath);
    int compared = 0;
    for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
        if (bytes[i] != 0xB5 || bytes[i + 1] != 0x62 || bytes[i + 2] != 0x02 || bytes[i + 3] != 0x15) continue;
        const size_t length = bytes[i + 4] | bytes[i + 5] << 8;
        if (i + 8 + length > bytes.size()) break;
        const size_t p = i + 6;
        const double tow = F64At(bytes, p);
        const int s = static_cast<int>(std::floor(tow + 0.0000001)) % 86400;
        char key[32];
        std::snprintf(key, sizeof key, "%02d %02d %10.7f", s / 3600, s / 60 % 60, std::fmod(tow, 60.0));
        const auto epoch = table.find(key);
        ASSERT_NE(epoch, table.end()) << key;
        std::map<std::string, bool> seen;
        for (int m = 0; m < bytes[p + 11]; ++m) {
            const size_t r = p + 16 + 32 * static_cast<size_t>(m);
            const int gnss = bytes[r + 20], sv = bytes[r + 21], sig = bytes[r + 22];
            const char letter = gnss == 0 ? 'G' : gnss == 3 ? 'C' : gnss == 6 ? 'R' : 0;
            if (!letter || !(sig == 0 || (gnss == 3 && sig == 1))) continue;
            char sat[8];
            std::snprintf(sat, sizeof sat, "%c%02d", letter, sv);
            if (seen[sat]) continue;
            seen[sat] = true;
            const auto found = epoch->second.find(sat);
            ASSERT_NE(found, epoch->second.end()) << key << " " << sat;
            const std::string t = letter == 'C' ? "1I" : "1C";
            const uint8_t trk = bytes[r + 30];
            if (trk & 1) {
                EXPECT_NEAR(found->second.at("C" + t).value, F64At(bytes, r), 0.0006) << sat;
            }
            if ((trk & 2) && F64At(bytes, r + 8) != -0.5) {
                EXPECT_NEAR(found->second.at("L" + t).value, F64At(bytes, r + 8), 0.0006) << sat;
            }
            EXPECT_NEAR(found->second.at("D" + t).value, F32At(bytes, r + 16), 0.0006) << sat;
            EXPECT_NEAR(found->second.at("S" + t).value, bytes[r + 26], 0.0006) << sat;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
}

// GPS subframe 1 clock terms read here from the LNAV layout (words of 24 data bits).
struct GpsClock {
    double toc;
    double af0;
};

TEST_F(UbxRecording, GpsEphemeridesWithoutNavigationTimeMessages)
{
    ConversionRequest request;
    request.sourcePath = kFixtures + "qzsl6tool_20230919-114418_zedf9p.ubx";
    request.saveFolder = dir.string();
    request.stationName = "rover";
    request.sourceFormat = SourceFormat::kUbx;
    LeapSecondCarry leap;
    ASSERT_EQ(ConvertRecording(request, leap, nullptr).code, 0);
    const std::vector<uint8_t> bytes = ReadBytes(request.sourcePath);
    std::map<int, GpsClock> expected;
    for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
        if (bytes[i] != 0xB5 || bytes[i + 1] != 0x62 || bytes[i + 2] != 0x02 || bytes[i + 3] != 0x13) continue;
        const size_t p = i + 6;
        if (bytes[p] != 0 || bytes[p + 2] != 0) continue;  // GPS L1 C/A: the LNAV frames
        uint32_t word[10];
        for (int w = 0; w < 10; ++w) word[w] = static_cast<uint32_t>(F32Bits(bytes, p + 8 + 4 * w)) >> 6 & 0xFFFFFF;
        if ((word[1] >> 2 & 7) != 1) continue;
        const int32_t af0 = static_cast<int32_t>(word[9] << 8) >> 10;  // 22 bits, signed
        expected[bytes[p + 1]] = {static_cast<double>(word[7] & 0xFFFF) * 16.0, af0 * std::ldexp(1.0, -31)};
    }
    ASSERT_EQ(expected.size(), 9u);
    std::istringstream nav(ReadFile((dir / "rover.23n").string()));
    std::string line;
    int records = 0;
    while (std::getline(nav, line)) {
        if (line.size() < 42 || line[0] != 'G' || !std::isdigit(static_cast<unsigned char>(line[1]))) continue;
        const int prn = std::stoi(line.substr(1, 2));
        ASSERT_EQ(expected.count(prn), 1u) << line;
        EXPECT_NEAR(std::stod(line.substr(23, 19)), expected[prn].af0, 1e-15) << line;
        const int seconds = std::stoi(line.substr(15, 2)) * 3600 + std::stoi(line.substr(18, 2)) * 60 +
                            std::stoi(line.substr(21, 2));
        EXPECT_EQ(static_cast<int>(expected[prn].toc) % 86400, seconds) << line;  // toc in GPS time
        ++records;
    }
    EXPECT_EQ(records, 9);
}

INSTANTIATE_TEST_SUITE_P(RealFiles, UbxRecording,
                         ::testing::Values(UbxRecordingCase{"qzsl6tool_20230919-114418_zedf9p.ubx", 36, "ngcp"},
                                           UbxRecordingCase{"pygnssutils_testobsnavdata.ubx", 75, "ngcp"}));

}  // namespace
