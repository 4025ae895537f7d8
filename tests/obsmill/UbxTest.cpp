// UBX decoding: the real recordings through the conversion, compared with the raw measurements
// read here from the message layout; synthetic frames for week handling, duplicate signals,
// GPS subframes and the GLONASS string check.

#include "obsmill/ConversionRun.h"
#include "obsmill/GnssTime.h"
#include "obsmill/InputDecoderState.h"
#include "obsmill/UbxDecoder.h"
#include "platform/RealClock.h"
#include "stationdesk/core/gnss/BitCursor.h"
#include "tests/common/TempFolder.h"
#include "tests/obsmill/BitWriter.h"
#include "tests/obsmill/RinexLint.h"
#include "tests/obsmill/RinexObsTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(ZELMOR_FIXTURES) + "/obsmill/ubx/";

std::unique_ptr<InputDecoderState> NewState() {
  auto state = std::make_unique<InputDecoderState>();
  ResetDecoderState(*state);
  return state;
}

void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF64(std::vector<uint8_t>& out, double v) {
  uint64_t raw;
  std::memcpy(&raw, &v, 8);
  PutLe(out, raw, 8);
}

void PutF32(std::vector<uint8_t>& out, float v) {
  uint32_t raw;
  std::memcpy(&raw, &v, 4);
  PutLe(out, raw, 4);
}

std::vector<uint8_t> UbxFrame(uint8_t cls, uint8_t id, const std::vector<uint8_t>& payload) {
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

std::vector<uint8_t> Rawx(double tow, uint16_t week, const std::vector<RawMeas>& meas) {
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

std::vector<DecodeResult> ReadAll(InputDecoderState& state, const std::vector<uint8_t>& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<DecodeResult> results;
  for (DecodeResult r = ReadUbxFrame(state, in); r != DecodeResult::kEndOfFile;
       r = ReadUbxFrame(state, in)) {
    if (r != DecodeResult::kNothing) results.push_back(r);
  }
  return results;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A UBX recording converted into the folder under the station's name; no interval: automatic.
ConversionResult ConvertUbx(const std::string& source, const fs::path& folder,
                            const std::string& station, std::optional<double> interval = {}) {
  ConversionRequest request;
  request.sourcePath = source;
  request.saveFolder = folder.string();
  request.stationName = station;
  request.sourceFormat = SourceFormat::kUbx;
  request.interval = interval;
  LeapSecondCarry leap;
  return ConvertRecording(request, leap, nullptr, platform::RealClock());
}

TEST(UbxRawx, OneRecordPerSatelliteFromItsFirstFrequencySignal) {
  auto state = NewState();
  const std::vector<RawMeas> meas = {
      {21000000.0, 110000000.0, -500.0f, 0, 5, 0, 5000, 45, 0x07},  // GPS L1 C/A
      {21000003.0, 86000000.0, -390.0f, 0, 5, 3, 5000, 40, 0x0F},   // GPS L2 CL: dropped
      {38000000.0, 190000000.0, 10.0f, 3, 14, 0, 0, 38, 0x03},      // BDS B1I, lock time 0
      {20000000.0, 0.0, 1.0f, 2, 11, 0, 100, 40, 0x0F},             // Galileo: not converted
      {22000000.0, -0.5, 2.0f, 6, 3, 0, 100, 40, 0x01},             // GLONASS, no phase
  };
  ASSERT_EQ(ReadAll(*state, Rawx(345600.5, 2280, meas)),
            std::vector<DecodeResult>{DecodeResult::kEpoch});
  const ObsEpoch& e = state->epoch;
  ASSERT_EQ(e.count, 3);
  EXPECT_EQ(state->currentWeek, 2280);
  EXPECT_DOUBLE_EQ(*state->currentSeconds, 345600.5);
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

TEST(UbxRawx, BadChecksumAndShortMessagesAreRefused) {
  auto frame = Rawx(1.0, 2280, {{21000000.0, 0, 0, 0, 5, 0, 0, 40, 1}});
  auto corrupt = frame;
  corrupt[20] ^= 1;
  auto state = NewState();
  EXPECT_EQ(ReadAll(*state, corrupt), std::vector<DecodeResult>{DecodeResult::kBadMessage});
  // numMeas claims two records.
  std::vector<uint8_t> payload(frame.begin() + 6, frame.end() - 2);
  payload[11] = 2;
  EXPECT_EQ(ReadAll(*state, UbxFrame(0x02, 0x15, payload)),
            std::vector<DecodeResult>{DecodeResult::kBadMessage});
}

TEST(UbxNavigationTime, ValidTimeMessagesSetTheCurrentTime) {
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
  EXPECT_NEAR(*state->currentSeconds, 100.00025, 1e-9);
  ReadAll(*state, timeGps(200000, 0, 2301, 0x01));  // week not valid: ignored
  EXPECT_EQ(state->currentWeek, 2300);
  EXPECT_NEAR(*state->currentSeconds, 100.00025, 1e-9);
  std::vector<uint8_t> sol;
  PutLe(sol, 300000, 4);
  PutLe(sol, 0, 4);
  PutLe(sol, 2302, 2);
  sol.push_back(3);
  sol.push_back(0x0C);
  sol.resize(52, 0);
  ReadAll(*state, UbxFrame(0x01, 0x06, sol));
  EXPECT_NEAR(*state->currentSeconds, 300.0, 1e-9);
  EXPECT_EQ(state->currentWeek, 2300);  // the solution message sets the seconds only
}

// GLONASS string with its Hamming check bits, encoded from the interface document's rule:
// check bit i (1-7) is the parity of the data bits (9-85) whose position number in the code
// has bit i-1 set; data bits take the position numbers that are not powers of two; bit 8 makes
// the string's parity even.
std::vector<uint8_t> EncodeGloString(std::vector<int> bits /* index = bit number 1..85 */) {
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

TEST(UbxGlonass, StringCheckAcceptsEncodedStringsAndRefusesAnyFlippedBit) {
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
std::vector<uint8_t> GloSfrbx(int slot, int freqId, const std::vector<uint8_t>& string,
                              uint32_t mark) {
  std::vector<uint8_t> p = {6, static_cast<uint8_t>(slot), 0, static_cast<uint8_t>(freqId), 4, 0, 2,
                            0};
  for (int w = 0; w < 3; ++w) {
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k) word = word << 8 | (4 * w + k < 11 ? string[4 * w + k] : 0);
    PutLe(p, word, 4);
  }
  PutLe(p, mark, 4);
  return UbxFrame(0x02, 0x13, p);
}

std::vector<int> Field(std::vector<int> bits, int highBit, unsigned count, int64_t value,
                       bool signMagnitude = false) {
  uint64_t raw = static_cast<uint64_t>(value);
  if (signMagnitude)
    raw = value < 0 ? (uint64_t{1} << (count - 1)) | static_cast<uint64_t>(-value)
                    : static_cast<uint64_t>(value);
  for (unsigned i = 0; i < count; ++i)
    bits[highBit - static_cast<int>(i)] = static_cast<int>(raw >> (count - 1 - i) & 1);
  return bits;
}

TEST(UbxGlonass, FourStringsOfOneFrameGiveAnEphemerisDatedByTheDataWeek) {
  auto state = NewState();
  state->currentWeek = 2280;  // 2023-09
  const int slot = 7;
  std::vector<std::vector<uint8_t>> strings;
  for (int n = 1; n <= 4; ++n) {
    std::vector<int> bits = Field(std::vector<int>(86, 0), 84, 4, n);
    if (n == 1) bits = Field(Field(bits, 76, 5, 11), 35, 27, -12000 * 2048LL, true);  // tk 11 h, x
    if (n == 2) bits = Field(bits, 76, 7, 46);                                        // tb 11:30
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
  EXPECT_EQ(ReadAll(*state, UbxFrame(0x02, 0x13, payload)),
            std::vector<DecodeResult>{DecodeResult::kBadMessage});
}

// A receiver time that is no time of week is refused wherever it comes: it would date the
// GLONASS strings after it millions of years on (and once made that date take seconds to find).
TEST(UbxTime, TimesOutsideTheWeekAreRefusedAndLaterStringsKeepTheDataWeek) {
  auto state = NewState();
  for (const double tow : {6.0e16, -1.0, kSecondsPerWeek, std::nan("")})
    EXPECT_EQ(ReadAll(*state, Rawx(tow, 2280, {})),
              std::vector<DecodeResult>{DecodeResult::kBadMessage})
        << tow;
  std::vector<uint8_t> navTime;
  PutLe(navTime, 0xFFFFFFF0u, 4);  // iTOW: seven weeks of milliseconds
  PutLe(navTime, 0, 4);
  PutLe(navTime, 2280, 2);
  navTime.push_back(18);
  navTime.push_back(3);
  PutLe(navTime, 0, 4);
  EXPECT_EQ(ReadAll(*state, UbxFrame(0x01, 0x20, navTime)), std::vector<DecodeResult>{});
  EXPECT_EQ(state->currentWeek, 0);
  EXPECT_FALSE(state->currentSeconds);

  ASSERT_EQ(ReadAll(*state, Rawx(345600.0, 2280, {})),
            std::vector<DecodeResult>{DecodeResult::kEpoch});
  EXPECT_EQ(ReadAll(*state, Rawx(6.0e16, 2280, {})),
            std::vector<DecodeResult>{DecodeResult::kBadMessage});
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
std::vector<uint8_t> GpsSfrbx(int prn, const std::vector<uint8_t>& subframe30) {
  std::vector<uint8_t> p = {0, static_cast<uint8_t>(prn), 0, 0, 10, 0, 2, 0};
  for (int w = 0; w < 10; ++w) {
    const uint32_t data = uint32_t{subframe30[3 * w]} << 16 | uint32_t{subframe30[3 * w + 1]} << 8 |
                          subframe30[3 * w + 2];
    PutLe(p, data << 6, 4);
  }
  return UbxFrame(0x02, 0x13, p);
}

std::vector<uint8_t> GpsSubframe(
    int id, const std::vector<std::pair<std::pair<unsigned, unsigned>, int64_t>>& fields) {
  std::vector<uint8_t> sf(30, 0);
  SetBits(sf.data(), 43, 3, static_cast<uint32_t>(id));
  for (const auto& [where, value] : fields)
    SetBits(sf.data(), where.first, where.second, static_cast<uint32_t>(value));
  return sf;
}

TEST(UbxGps, TenBitWeekResolvedAgainstTheDataWeekAndIonosphereTaken) {
  auto state = NewState();
  const int week = 2280;  // 2023: ten-bit week 232
  std::vector<uint8_t> bytes = Rawx(100.0, static_cast<uint16_t>(week), {});
  auto add = [&](const std::vector<uint8_t>& f) { bytes.insert(bytes.end(), f.begin(), f.end()); };
  add(GpsSfrbx(9,
               GpsSubframe(1, {{{48, 10}, week % 1024}, {{168, 8}, 77}, {{176, 16}, 7200 / 16}})));
  add(GpsSfrbx(9, GpsSubframe(2, {{{48, 8}, 77}, {{216, 16}, 7200 / 16}, {{184, 8}, 0xA1}})));
  add(GpsSfrbx(9, GpsSubframe(3, {{{216, 8}, 77}})));
  // Subframe 4 page 18: alpha0 = 5 * 2^-30, beta3 = -2 * 2^16, leap seconds 18.
  add(GpsSfrbx(9, GpsSubframe(4, {{{50, 6}, 56}, {{56, 8}, 5}, {{112, 8}, 0xFE}, {{192, 8}, 18}})));
  const std::vector<DecodeResult> expected = {DecodeResult::kEpoch, DecodeResult::kEphemeris,
                                              DecodeResult::kIonUtc};
  EXPECT_EQ(ReadAll(*state, bytes), expected);
  EXPECT_EQ(state->kepler[9].week, week);
  EXPECT_DOUBLE_EQ(state->kepler[9].toe, 7200.0);
  EXPECT_DOUBLE_EQ(state->ionAlpha[0], 5 * std::ldexp(1.0, -30));
  EXPECT_DOUBLE_EQ(state->ionBeta[3], -2 * std::ldexp(1.0, 16));
}

TEST(UbxGps, EphemerisWithoutAnyWeekIsDatedNearTheClock) {
  // Subframes alone, in the order a recording that begins inside a frame holds them.
  const int clockWeek = 2345;  // the clock's 2024-12-16
  std::vector<uint8_t> bytes;
  for (int id : {2, 3, 1}) {
    const auto f = GpsSfrbx(9, GpsSubframe(id, {{{48, 10}, id == 1 ? (clockWeek - 3) % 1024 : 0}}));
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  auto state = NewState();
  state->clockTime = 1734352200;
  EXPECT_EQ(ReadAll(*state, bytes), std::vector<DecodeResult>{DecodeResult::kEphemeris});
  EXPECT_EQ(state->kepler[9].week, clockWeek - 3);
  // Without a clock the 10-bit week is resolved against nothing: no ephemeris.
  auto unclocked = NewState();
  EXPECT_EQ(ReadAll(*unclocked, bytes), std::vector<DecodeResult>{DecodeResult::kBadMessage});
  // Subframes of two issues of data make no ephemeris.
  auto mixed = NewState();
  bytes.clear();
  for (int id : {1, 2, 3}) {
    const auto f = GpsSfrbx(9, GpsSubframe(id, {{{216, 8}, id == 3 ? 5 : 0}}));
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  EXPECT_EQ(ReadAll(*mixed, bytes), std::vector<DecodeResult>{});
}

// A navigation solution at the week's first second gives time of week 0.000: an ephemeris that
// then gives the week keeps those seconds rather than its own clock time.
TEST(UbxGps, TimeOfWeekZeroStandsWhenAnEphemerisGivesTheWeek) {
  auto state = NewState();
  state->clockTime = 1734352200;  // resolves the ephemeris's 10-bit week
  std::vector<uint8_t> sol;
  PutLe(sol, 0, 4);  // iTOW 0 ms
  PutLe(sol, 0, 4);
  PutLe(sol, 2280, 2);
  sol.push_back(3);
  sol.push_back(0x0C);
  sol.resize(52, 0);
  std::vector<uint8_t> bytes = UbxFrame(0x01, 0x06, sol);
  const auto add = [&](const std::vector<uint8_t>& f) {
    bytes.insert(bytes.end(), f.begin(), f.end());
  };
  add(GpsSfrbx(9, GpsSubframe(1, {{{48, 10}, 2280 % 1024}, {{176, 16}, 7200 / 16}})));
  add(GpsSfrbx(9, GpsSubframe(2, {{{216, 16}, 7200 / 16}})));
  add(GpsSfrbx(9, GpsSubframe(3, {})));
  EXPECT_EQ(ReadAll(*state, bytes), std::vector<DecodeResult>{DecodeResult::kEphemeris});
  EXPECT_EQ(state->currentWeek, 2280);
  ASSERT_TRUE(state->currentSeconds);
  EXPECT_EQ(*state->currentSeconds, 0.0);
}

// ---- BDS words as RXM-SFRBX carries them ---------------------------------------------------
// Each 30-bit word holds its information bits first, then the check bits of the interface
// document's BCH(15,11) code: word 1 leaves its first 15 bits uncoded and protects the last 11;
// words 2-10 protect each half of their 22 bits, the two 4-bit checks following in that order.

// Remainder of info(x)·x^4 divided by the code's generator x^4 + x + 1.
uint32_t Bch1511(uint32_t info11) {
  uint32_t r = info11 << 4;
  for (int bit = 14; bit >= 4; --bit) {
    if (r >> bit & 1) r ^= 0x13u << (bit - 4);
  }
  return r & 0xF;
}

uint32_t BdsWord1(uint32_t bits26) {
  return bits26 << 4 | Bch1511(bits26 & 0x7FF);
}

uint32_t BdsWord(uint32_t bits22) {
  return bits22 << 8 | Bch1511(bits22 >> 11) << 4 | Bch1511(bits22 & 0x7FF);
}

std::vector<uint8_t> BdsSfrbxOfWords(int prn, const std::array<uint32_t, 10>& words) {
  std::vector<uint8_t> p = {3, static_cast<uint8_t>(prn), 0, 0, 10, 0, 2, 0};
  for (uint32_t w : words) PutLe(p, w, 4);
  return UbxFrame(0x02, 0x13, p);
}

// A subframe from fields placed by their position in the 224 information bits (word 1: 26,
// words 2-10: 22 each).
std::vector<uint8_t> BdsSfrbx(int prn, int subframe, uint32_t sow,
                              const std::vector<std::pair<unsigned, int64_t>>& fields) {
  BitWriter info;
  info.Put(0x712, 11).Put(0, 4).Put(subframe, 3).Put(sow >> 12, 8).Put(sow & 0xFFF, 12);
  info.Zeros(224 - 38);
  std::vector<uint8_t> bits = info.Bytes();
  for (const auto& [pos, value] : fields)
    SetBits(bits.data(), pos, 32, static_cast<uint32_t>(value));
  std::array<uint32_t, 10> words{};
  BitCursor read(bits.data(), bits.size());
  words[0] = BdsWord1(static_cast<uint32_t>(read.UAt(0, 26)));
  for (unsigned w = 0; w < 9; ++w)
    words[w + 1] = BdsWord(static_cast<uint32_t>(read.UAt(26 + 22 * w, 22)));
  return BdsSfrbxOfWords(prn, words);
}

TEST(UbxBds, D1SubframesGiveAnEphemerisAndGeoSatellitesAreNotReadAsD1) {
  for (int prn : {5, 6}) {
    auto state = NewState();
    std::vector<uint8_t> bytes;
    // Subframe 1: week 1000 at bit 48; subframe 2: sqrt(A) at bit 190; subframe 3: i0 at bit 53.
    const std::vector<std::pair<unsigned, int64_t>> sf1 = {{48, int64_t{1000} << 19}};
    const std::vector<std::pair<unsigned, int64_t>> sf2 = {
        {190, static_cast<int64_t>(5282.6 * 524288.0)}};
    const std::vector<std::pair<unsigned, int64_t>> sf3 = {{53, int64_t{1} << 29}};
    for (const auto& f :
         {BdsSfrbx(prn, 1, 100, sf1), BdsSfrbx(prn, 2, 106, sf2), BdsSfrbx(prn, 3, 112, sf3)}) {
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

// ---- BDS ephemerides encoded word by word from the interface document's layouts -----------

// A field of the broadcast message in its integer units (two's complement where signed).
struct BroadcastField {
  const char* name;
  unsigned width;
  int64_t value;
};

// Consecutive parts of named fields, high bits first, across the words, subframes or pages of
// one message; "-" is a reserved run, sent here as ones so a misplaced read shows.
class FieldParts {
 public:
  explicit FieldParts(const std::vector<BroadcastField>& fields) {
    for (const BroadcastField& f : fields) fields_[f.name] = {f, 0};
  }
  uint32_t Take(const std::string& name, unsigned bits) {
    if (name == "-") return (1u << bits) - 1;
    auto it = fields_.find(name);
    if (it == fields_.end()) throw std::logic_error("no field " + name);
    auto& [field, used] = it->second;
    if (used + bits > field.width) throw std::logic_error("field overrun " + name);
    const uint64_t raw = static_cast<uint64_t>(field.value) & ((uint64_t{1} << field.width) - 1);
    used += bits;
    return static_cast<uint32_t>(raw >> (field.width - used) & ((uint64_t{1} << bits) - 1));
  }
  bool Has(const std::string& name) const { return name == "-" || fields_.count(name) != 0; }
  // Names of fields not sent whole.
  std::vector<std::string> Unfinished() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : fields_) {
      if (entry.second != entry.first.width) names.push_back(name);
    }
    return names;
  }

 private:
  std::map<std::string, std::pair<BroadcastField, unsigned>> fields_;
};

using WordLayout = std::vector<std::pair<const char*, unsigned>>;
// Words 1-10 of one subframe or page: word 1 is the same everywhere.
using SubframeLayout = std::vector<WordLayout>;
const WordLayout kBdsWord1 = {{"Pre", 11}, {"Rev", 4}, {"FraID", 3}, {"SOW", 8}};

const std::vector<SubframeLayout> kD1Subframes = {
    {kBdsWord1,
     {{"SOW", 12}, {"SatH1", 1}, {"AODC", 5}, {"URAI", 4}},
     {{"WN", 13}, {"toc", 9}},
     {{"toc", 8}, {"TGD1", 10}, {"TGD2", 4}},
     {{"TGD2", 6}, {"alpha0", 8}, {"alpha1", 8}},
     {{"alpha2", 8}, {"alpha3", 8}, {"beta0", 6}},
     {{"beta0", 2}, {"beta1", 8}, {"beta2", 8}, {"beta3", 4}},
     {{"beta3", 4}, {"a2", 11}, {"a0", 7}},
     {{"a0", 17}, {"a1", 5}},
     {{"a1", 17}, {"AODE", 5}}},
    {kBdsWord1,
     {{"SOW", 12}, {"dn", 10}},
     {{"dn", 6}, {"Cuc", 16}},
     {{"Cuc", 2}, {"M0", 20}},
     {{"M0", 12}, {"e", 10}},
     {{"e", 22}},
     {{"Cus", 18}, {"Crc", 4}},
     {{"Crc", 14}, {"Crs", 8}},
     {{"Crs", 10}, {"sqrtA", 12}},
     {{"sqrtA", 20}, {"toe", 2}}},
    {kBdsWord1,
     {{"SOW", 12}, {"toe", 10}},
     {{"toe", 5}, {"i0", 17}},
     {{"i0", 15}, {"Cic", 7}},
     {{"Cic", 11}, {"OmegaDot", 11}},
     {{"OmegaDot", 13}, {"Cis", 9}},
     {{"Cis", 9}, {"IDOT", 13}},
     {{"IDOT", 1}, {"Omega0", 21}},
     {{"Omega0", 11}, {"omega", 11}},
     {{"omega", 21}, {"-", 1}}},
};

// D2 subframe 1, pages 1-10; words 6-10 of every page are reserved.
const WordLayout kD2Word2Head = {{"SOW", 12}, {"Pnum", 4}};
const WordLayout kReservedWord = {{"-", 22}};
const std::vector<std::vector<WordLayout>> kD2PageWords2To5 = {
    {{{"SatH1", 1}, {"AODC", 5}},
     {{"URAI", 4}, {"WN", 13}, {"toc", 5}},
     {{"toc", 12}, {"TGD1", 10}},
     {{"TGD2", 10}, {"-", 12}}},
    {{{"alpha0", 6}},
     {{"alpha0", 2}, {"alpha1", 8}, {"alpha2", 8}, {"alpha3", 4}},
     {{"alpha3", 4}, {"beta0", 8}, {"beta1", 8}, {"beta2", 2}},
     {{"beta2", 6}, {"beta3", 8}, {"-", 8}}},
    {{{"-", 6}}, {{"-", 22}}, {{"-", 10}, {"a0", 12}}, {{"a0", 12}, {"a1", 4}, {"-", 6}}},
    {{{"a1", 6}},
     {{"a1", 12}, {"a2", 10}},
     {{"a2", 1}, {"AODE", 5}, {"dn", 16}},
     {{"Cuc", 14}, {"-", 8}}},
    {{{"Cuc", 4}, {"M0", 2}},
     {{"M0", 22}},
     {{"M0", 8}, {"Cus", 14}},
     {{"Cus", 4}, {"e", 10}, {"-", 8}}},
    {{{"e", 6}}, {{"e", 16}, {"sqrtA", 6}}, {{"sqrtA", 22}}, {{"sqrtA", 4}, {"Cic", 10}, {"-", 8}}},
    {{{"Cic", 6}},
     {{"Cic", 2}, {"Cis", 18}, {"toe", 2}},
     {{"toe", 15}, {"i0", 7}},
     {{"i0", 14}, {"-", 8}}},
    {{{"i0", 6}},
     {{"i0", 5}, {"Crc", 17}},
     {{"Crc", 1}, {"Crs", 18}, {"OmegaDot", 3}},
     {{"OmegaDot", 16}, {"-", 6}}},
    {{{"OmegaDot", 5}, {"Omega0", 1}},
     {{"Omega0", 22}},
     {{"Omega0", 9}, {"omega", 13}},
     {{"omega", 14}, {"-", 8}}},
    {{{"omega", 5}, {"IDOT", 1}}, {{"IDOT", 13}, {"-", 9}}, kReservedWord, kReservedWord},
};

SubframeLayout D2PageLayout(int page) {
  const std::vector<WordLayout>& words = kD2PageWords2To5[static_cast<size_t>(page - 1)];
  WordLayout word2 = kD2Word2Head;
  word2.insert(word2.end(), words[0].begin(), words[0].end());
  SubframeLayout layout = {kBdsWord1, word2, words[1], words[2], words[3]};
  while (layout.size() < 10) layout.push_back(kReservedWord);
  return layout;
}

std::vector<uint8_t> EncodeBdsSubframe(int prn, const SubframeLayout& layout, FieldParts& ephemeris,
                                       int subframe, uint32_t sow, int page) {
  FieldParts head({{"Pre", 11, 0x712},
                   {"Rev", 4, 0},
                   {"FraID", 3, subframe},
                   {"SOW", 20, sow},
                   {"Pnum", 4, page}});
  std::array<uint32_t, 10> words{};
  for (size_t w = 0; w < 10; ++w) {
    uint32_t bits = 0;
    unsigned count = 0;
    for (const auto& [name, width] : layout[w]) {
      FieldParts& source = head.Has(name) ? head : ephemeris;
      bits = bits << width | source.Take(name, width);
      count += width;
    }
    if (count != (w == 0 ? 26u : 22u)) throw std::logic_error("word length");
    words[w] = w == 0 ? BdsWord1(bits) : BdsWord(bits);
  }
  return BdsSfrbxOfWords(prn, words);
}

// A GEO-like ephemeris with negative values in every signed field that is cut across words or
// pages.
const std::vector<BroadcastField> kBdsEphemeris = {
    {"SatH1", 1, 0},
    {"AODC", 5, 13},
    {"URAI", 4, 2},
    {"WN", 13, 870},
    {"toc", 17, 12600},
    {"TGD1", 10, -52},
    {"TGD2", 10, 37},
    {"alpha0", 8, 21},
    {"alpha1", 8, -3},
    {"alpha2", 8, -2},
    {"alpha3", 8, 1},
    {"beta0", 8, 18},
    {"beta1", 8, -1},
    {"beta2", 8, -4},
    {"beta3", 8, 2},
    {"a0", 24, -3456789},
    {"a1", 22, -1234567},
    {"a2", 11, -3},
    {"AODE", 5, 14},
    {"dn", 16, -12345},
    {"Cuc", 18, -98765},
    {"M0", 32, -1234567890},
    {"e", 32, 2684354},
    {"Cus", 18, 54321},
    {"Crc", 18, -76543},
    {"Crs", 18, 65432},
    {"sqrtA", 32, 3404595200},
    {"toe", 17, 12600},
    {"i0", 32, -17895697},
    {"Cic", 18, -43210},
    {"OmegaDot", 24, -5432101},
    {"Cis", 18, 23456},
    {"IDOT", 14, -4321},
    {"Omega0", 32, -987654321},
    {"omega", 32, 1987654321},
};

// Subframe 1 pages of one D2 cycle, the first at the given seconds of week, 3 s apart.
std::vector<std::vector<uint8_t>> D2Pages(int prn, uint32_t firstSow) {
  FieldParts fields(kBdsEphemeris);
  std::vector<std::vector<uint8_t>> pages;
  for (int page = 1; page <= 10; ++page) {
    pages.push_back(
        EncodeBdsSubframe(prn, D2PageLayout(page), fields, 1, firstSow + 3 * (page - 1), page));
  }
  if (!fields.Unfinished().empty())
    throw std::logic_error("D2 layout leaves " + fields.Unfinished()[0]);
  return pages;
}

std::vector<std::vector<uint8_t>> D1Subframes(int prn, uint32_t firstSow) {
  FieldParts fields(kBdsEphemeris);
  std::vector<std::vector<uint8_t>> subframes;
  for (int id = 1; id <= 3; ++id) {
    subframes.push_back(EncodeBdsSubframe(prn, kD1Subframes[static_cast<size_t>(id - 1)], fields,
                                          id, firstSow + 6 * (id - 1), 0));
  }
  if (!fields.Unfinished().empty())
    throw std::logic_error("D1 layout leaves " + fields.Unfinished()[0]);
  return subframes;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> bytes;
  for (const auto& f : frames) bytes.insert(bytes.end(), f.begin(), f.end());
  return bytes;
}

int64_t FieldValue(const std::string& name) {
  for (const BroadcastField& f : kBdsEphemeris) {
    if (name == f.name) return f.value;
  }
  throw std::logic_error("no field " + name);
}

// The record's real-valued members and the broadcast field and scale factor of each.
struct ScaledMember {
  double KeplerEphemeris::*member;
  const char* field;
  double scale;
};
const double kPi = 3.1415926535898;
const ScaledMember kScaledMembers[] = {
    {&KeplerEphemeris::toc, "toc", 8.0},
    {&KeplerEphemeris::toe, "toe", 8.0},
    {&KeplerEphemeris::tgd, "TGD1", 1e-10},
    {&KeplerEphemeris::tgd2, "TGD2", 1e-10},
    {&KeplerEphemeris::af0, "a0", std::ldexp(1.0, -33)},
    {&KeplerEphemeris::af1, "a1", std::ldexp(1.0, -50)},
    {&KeplerEphemeris::af2, "a2", std::ldexp(1.0, -66)},
    {&KeplerEphemeris::deltaN, "dn", std::ldexp(kPi, -43)},
    {&KeplerEphemeris::cuc, "Cuc", std::ldexp(1.0, -31)},
    {&KeplerEphemeris::m0, "M0", std::ldexp(kPi, -31)},
    {&KeplerEphemeris::e, "e", std::ldexp(1.0, -33)},
    {&KeplerEphemeris::cus, "Cus", std::ldexp(1.0, -31)},
    {&KeplerEphemeris::crc, "Crc", std::ldexp(1.0, -6)},
    {&KeplerEphemeris::crs, "Crs", std::ldexp(1.0, -6)},
    {&KeplerEphemeris::i0, "i0", std::ldexp(kPi, -31)},
    {&KeplerEphemeris::cic, "Cic", std::ldexp(1.0, -31)},
    {&KeplerEphemeris::omegaDot, "OmegaDot", std::ldexp(kPi, -43)},
    {&KeplerEphemeris::cis, "Cis", std::ldexp(1.0, -31)},
    {&KeplerEphemeris::idot, "IDOT", std::ldexp(kPi, -43)},
    {&KeplerEphemeris::omega0, "Omega0", std::ldexp(kPi, -31)},
    {&KeplerEphemeris::omega, "omega", std::ldexp(kPi, -31)},
};

// The record's values against the broadcast integers times their scale factors.
void ExpectBroadcastValues(const KeplerEphemeris& eph) {
  for (const ScaledMember& s : kScaledMembers) {
    const double expected = static_cast<double>(FieldValue(s.field)) * s.scale;
    EXPECT_NEAR(eph.*s.member, expected, std::fabs(expected) * 1e-15) << s.field;
  }
  const double sqrtA = static_cast<double>(FieldValue("sqrtA")) * std::ldexp(1.0, -19);
  EXPECT_NEAR(eph.a, sqrtA * sqrtA, 1e-6);
  EXPECT_EQ(eph.health, FieldValue("SatH1"));
  EXPECT_EQ(eph.iodc, FieldValue("AODC"));
  EXPECT_EQ(eph.iode, FieldValue("AODE"));
  EXPECT_EQ(eph.uraIndex, FieldValue("URAI"));
  EXPECT_EQ(eph.week, FieldValue("WN") + 1356);
}

void ExpectSameRecord(const KeplerEphemeris& a, const KeplerEphemeris& b, int prn) {
  for (const ScaledMember& s : kScaledMembers)
    EXPECT_EQ(a.*s.member, b.*s.member) << prn << " " << s.field;
  EXPECT_EQ(a.a, b.a) << prn;
  EXPECT_EQ(a.health, b.health) << prn;
  EXPECT_EQ(a.iodc, b.iodc) << prn;
  EXPECT_EQ(a.iode, b.iode) << prn;
  EXPECT_EQ(a.uraIndex, b.uraIndex) << prn;
  EXPECT_EQ(a.week, b.week) << prn;
}

TEST(UbxBds, GeoPagesGiveTheBroadcastEphemerisAsD1SubframesDo) {
  auto d1 = NewState();
  ASSERT_EQ(ReadAll(*d1, Joined(D1Subframes(6, 100800))),
            std::vector<DecodeResult>{DecodeResult::kEphemeris});
  const KeplerEphemeris& meo = d1->kepler[6 + 32];
  ExpectBroadcastValues(meo);
  // GEO numbers at both ends of both ranges; BDS-3 PRN 59-63 are numbered 158-162.
  for (const auto& [prn, satellite] :
       {std::pair{1, 33}, std::pair{5, 37}, std::pair{59, 158}, std::pair{63, 162}}) {
    auto state = NewState();
    const std::vector<uint8_t> bytes = Joined(D2Pages(prn, 100800));
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    // Only page 10 completes the set.
    for (int page = 1; page <= 10; ++page) {
      EXPECT_EQ(ReadUbxFrame(*state, in),
                page == 10 ? DecodeResult::kEphemeris : DecodeResult::kNothing)
          << prn << " page " << page;
    }
    EXPECT_EQ(state->lastEphemerisSatellite, satellite);
    const KeplerEphemeris& geo = state->kepler[static_cast<size_t>(KeplerIndex(satellite))];
    ASSERT_EQ(geo.satellite, satellite) << prn;
    ExpectBroadcastValues(geo);
    ExpectSameRecord(geo, meo, prn);
    // The next cycle repeats the ephemeris: no second record.
    EXPECT_EQ(ReadAll(*state, Joined(D2Pages(prn, 100830))), std::vector<DecodeResult>{}) << prn;
  }
}

TEST(UbxBds, GeoPagesMakeARecordOnlyFromOneWholeCycle) {
  const auto cycleA = D2Pages(2, 200010);
  const auto cycleB = D2Pages(2, 200040);
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> frames;
    size_t records;
  };
  std::vector<Case> cases;
  // A recording that begins inside a cycle: its first whole cycle gives the record.
  cases.push_back({"begins at page 5", {cycleA.begin() + 4, cycleA.end()}, 0});
  cases.back().frames.insert(cases.back().frames.end(), cycleB.begin(), cycleB.end());
  cases.back().records = 1;
  // Page 4 lost: pages of two cycles are never combined.
  Case lost{"page 4 lost", {}, 0};
  for (size_t i = 0; i < 10; ++i) {
    if (i != 3) lost.frames.push_back(cycleA[i]);
  }
  cases.push_back(lost);
  Case mixed{"pages 1-5 of one cycle, 6-10 of a later one", {}, 0};
  mixed.frames.insert(mixed.frames.end(), cycleA.begin(), cycleA.begin() + 5);
  mixed.frames.insert(mixed.frames.end(), cycleB.begin() + 5, cycleB.end());
  cases.push_back(mixed);
  // Subframes 2-5 of a GEO satellite hold no ephemeris; neither do D1 subframes sent by a GEO
  // number.
  Case others{"D1 subframes under a GEO number", D1Subframes(2, 200010), 0};
  cases.push_back(others);
  for (const Case& c : cases) {
    auto state = NewState();
    const auto results = ReadAll(*state, Joined(c.frames));
    EXPECT_EQ(results.size(), c.records) << c.what;
    for (DecodeResult r : results) EXPECT_EQ(r, DecodeResult::kEphemeris) << c.what;
  }
}

TEST(UbxBds, GeoAndMeoRecordsOfOneEphemerisReadAlikeInTheNavigationFile) {
  const TempFolder temp;
  const fs::path dir = temp.Path();
  // BDT week 870 is GPS week 2226; a GPS measurement dates the recording.
  const RawMeas m{21000000.0, 0.0, 0.0f, 0, 5, 0, 100, 40, 0x01};
  std::vector<std::vector<uint8_t>> frames = {Rawx(100814.0, 2226, {m})};
  const auto meo = D1Subframes(6, 100800);
  frames.insert(frames.end(), meo.begin(), meo.end());
  for (int prn : {1, 59}) {
    const auto pages = D2Pages(prn, 100800);
    frames.insert(frames.end(), pages.begin(), pages.end());
  }
  WriteBytes(dir / "geo.ubx", Joined(frames));
  const ConversionResult result = ConvertUbx((dir / "geo.ubx").string(), dir, "geo");
  ASSERT_EQ(result.code, 0) << result.message;
  std::string nav;
  for (const auto& f : result.files) {
    if (f.back() == 'c') nav = ReadFile(f);
  }
  ASSERT_FALSE(nav.empty());
  EXPECT_TRUE(LintHeaderLabels(nav).empty());
  // Each record: the satellite and epoch line and seven more; the text after the satellite
  // name is the same for all three.
  std::map<std::string, std::string> records;
  const std::vector<std::string> lines = SplitLines(nav.substr(nav.find("END OF HEADER")));
  for (size_t i = 1; i + 8 <= lines.size(); i += 8) {
    ASSERT_EQ(lines[i][0], 'C') << lines[i];
    std::string body = lines[i].substr(3);
    for (size_t k = 1; k < 8; ++k) body += "\n" + lines[i + k];
    records[lines[i].substr(0, 3)] = body;
  }
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records["C01"], records["C06"]);
  EXPECT_EQ(records["C59"], records["C06"]);
}

TEST(UbxRawx, EpochsAcrossAWeekBoundaryKeepTheirOwnWeeks) {
  const TempFolder temp;
  const fs::path dir = temp.Path();
  std::vector<uint8_t> bytes;
  const RawMeas m{21000000.0, 0.0, 0.0f, 0, 5, 0, 100, 40, 0x01};
  for (const auto& f : {Rawx(604798.0, 2299, {m}), Rawx(604799.0, 2299, {m}), Rawx(0.0, 2300, {m}),
                        Rawx(1.0, 2300, {m})}) {
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  WriteBytes(dir / "week.ubx", bytes);
  const ConversionResult result = ConvertUbx((dir / "week.ubx").string(), dir, "week", 0.0);
  ASSERT_EQ(result.code, 0) << result.message;
  EXPECT_EQ(result.epochsWritten, 4);
  // Week 2299 ends on Saturday 2024-02-03 at midnight.
  const std::string text = ReadFile((dir / "week.24o").string());
  EXPECT_NE(text.find("> 2024 02 03 23 59 59.0000000"), std::string::npos);
  EXPECT_NE(text.find("> 2024 02 04 00 00  0.0000000"), std::string::npos);
}

// A checksum-valid RAWX of week 37300 would date its epoch 2694-11-23 and name the file ".94o".
TEST(UbxRawx, AWeekBeyondTheCalendarYearsIsRefusedAndCounted) {
  const TempFolder temp;
  const fs::path dir = temp.Path();
  const RawMeas m{21000000.0, 0.0, 0.0f, 0, 5, 0, 100, 40, 0x01};
  WriteBytes(dir / "far.ubx", Rawx(100.0, 37300, {m}));
  const ConversionResult result = ConvertUbx((dir / "far.ubx").string(), dir, "far");
  EXPECT_EQ(result.code, 1);
  EXPECT_TRUE(result.files.empty());
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_EQ(result.notes[0], "1 epoch or mark dated outside the years 1981 to 2200 was left out.");
}

// An older receiver's raw measurements (RXM-RAW, RXM-SFRB) are not read, and the run says so.
TEST(UbxRawx, ARecordingWithoutRawxSaysSo) {
  const TempFolder temp;
  const fs::path dir = temp.Path();
  const std::vector<uint8_t> raw(8 + 24 * 6, 0);
  std::vector<uint8_t> bytes;
  for (const auto& frame :
       {UbxFrame(0x02, 0x10, raw), UbxFrame(0x02, 0x11, std::vector<uint8_t>(42, 0)),
        UbxFrame(0x02, 0x10, raw)})
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  WriteBytes(dir / "old.ubx", bytes);
  ConversionResult result = ConvertUbx((dir / "old.ubx").string(), dir, "old");
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.message, "No observation epoch with a known GPS week.");
  EXPECT_EQ(result.notes, std::vector<std::string>{
                              "No RXM-RAWX message came: Obsmill reads UBX observations from "
                              "RXM-RAWX only (the recording's 3 RXM-RAW and RXM-SFRB messages, of "
                              "older receivers, are not read)."});
  WriteBytes(dir / "one.ubx", UbxFrame(0x02, 0x10, raw));
  result = ConvertUbx((dir / "one.ubx").string(), dir, "one");
  ASSERT_EQ(result.notes.size(), 1u);
  EXPECT_NE(result.notes[0].find("the recording's 1 RXM-RAW or RXM-SFRB message, of older "
                                 "receivers, is not read"),
            std::string::npos);
}

// ---- real recordings ------------------------------------------------------------------------

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

double F64At(const std::vector<uint8_t>& b, size_t at) {
  double v;
  std::memcpy(&v, &b[at], 8);
  return v;
}

uint32_t F32Bits(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

float F32At(const std::vector<uint8_t>& b, size_t at) {
  float v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// Where the payloads of the messages of one class and id begin, found by their header alone and
// kept only when the whole message is in the bytes.
std::vector<size_t> UbxPayloads(const std::vector<uint8_t>& bytes, uint8_t cls, uint8_t id) {
  std::vector<size_t> payloads;
  for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
    if (bytes[i] != 0xB5 || bytes[i + 1] != 0x62 || bytes[i + 2] != cls || bytes[i + 3] != id)
      continue;
    const size_t length = bytes[i + 4] | bytes[i + 5] << 8;
    if (i + 8 + length <= bytes.size()) payloads.push_back(i + 6);
  }
  return payloads;
}

struct UbxRecordingCase {
  const char* file;
  int epochs;
  const char* navigationKinds;
};

class UbxRecording : public ::testing::TestWithParam<UbxRecordingCase> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("obsmill_ubx_" + std::to_string(getpid()) + "_" +
                                       std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!std::getenv("KEEP")) fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_P(UbxRecording, ObservationsEqualTheRawMeasurements) {
  const std::string source = kFixtures + GetParam().file;
  const ConversionResult result = ConvertUbx(source, dir, "rover");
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
  const std::vector<uint8_t> bytes = ReadBytes(source);
  int compared = 0;
  for (const size_t p : UbxPayloads(bytes, 0x02, 0x15)) {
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

TEST_F(UbxRecording, GpsEphemeridesWithoutNavigationTimeMessages) {
  const std::string source = kFixtures + "qzsl6tool_20230919-114418_zedf9p.ubx";
  ASSERT_EQ(ConvertUbx(source, dir, "rover").code, 0);
  const std::vector<uint8_t> bytes = ReadBytes(source);
  std::map<int, GpsClock> expected;
  for (const size_t p : UbxPayloads(bytes, 0x02, 0x13)) {
    if (bytes[p] != 0 || bytes[p + 2] != 0) continue;  // GPS L1 C/A: the LNAV frames
    uint32_t word[10];
    for (int w = 0; w < 10; ++w)
      word[w] = static_cast<uint32_t>(F32Bits(bytes, p + 8 + 4 * w)) >> 6 & 0xFFFFFF;
    if ((word[1] >> 2 & 7) != 1) continue;
    const int32_t af0 = static_cast<int32_t>(word[9] << 8) >> 10;  // 22 bits, signed
    expected[bytes[p + 1]] = {static_cast<double>(word[7] & 0xFFFF) * 16.0,
                              af0 * std::ldexp(1.0, -31)};
  }
  ASSERT_EQ(expected.size(), 9u);
  std::istringstream nav(ReadFile((dir / "rover.23n").string()));
  std::string line;
  int records = 0;
  while (std::getline(nav, line)) {
    if (line.size() < 42 || line[0] != 'G' || !std::isdigit(static_cast<unsigned char>(line[1])))
      continue;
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

// The receiver's BDS words carry the check bits the test encoder writes; GEO satellites get
// records exactly where the recording holds a whole cycle of their pages (counted here: pages
// 1-10 of subframe 1 in a row, 3 s apart).
TEST_P(UbxRecording, BdsWordsAndGeoRecords) {
  const std::vector<uint8_t> bytes = ReadBytes(kFixtures + GetParam().file);
  int bdsWords = 0;
  std::map<int, std::pair<int, uint32_t>>
      run;  // GEO PRN: last page in a row and its seconds of week
  std::set<int> geoWithCycle;
  for (const size_t p : UbxPayloads(bytes, 0x02, 0x13)) {
    if (p + 48 > bytes.size() || bytes[p] != 3) continue;
    uint32_t word[10];
    for (int w = 0; w < 10; ++w) word[w] = F32Bits(bytes, p + 8 + 4 * static_cast<size_t>(w));
    EXPECT_EQ(word[0], BdsWord1(word[0] >> 4));
    for (int w = 1; w < 10; ++w) EXPECT_EQ(word[w], BdsWord(word[w] >> 8)) << "word " << w + 1;
    bdsWords += 10;
    const int prn = bytes[p + 1];
    if (!((prn >= 1 && prn <= 5) || (prn >= 59 && prn <= 63)) || (word[0] >> 12 & 7) != 1) continue;
    const uint32_t sow = (word[0] >> 4 & 0xFF) << 12 | (word[1] >> 18 & 0xFFF);
    const int page = static_cast<int>(word[1] >> 14 & 0xF);
    auto& [last, lastSow] = run[prn];
    last = page == 1 || (page == last + 1 && sow == lastSow + 3) ? page : 0;
    lastSow = sow;
    if (last == 10) geoWithCycle.insert(prn);
  }
  EXPECT_GT(bdsWords, 0);

  const ConversionResult result = ConvertUbx(kFixtures + GetParam().file, dir, "rover");
  ASSERT_EQ(result.code, 0) << result.message;
  std::set<int> geoRecords;
  for (const auto& f : result.files) {
    if (f.back() != 'c') continue;
    for (const std::string& line : SplitLines(ReadFile(f))) {
      if (line.size() < 3 || line[0] != 'C' || !std::isdigit(static_cast<unsigned char>(line[1])))
        continue;
      const int prn = std::stoi(line.substr(1, 2));
      if ((prn >= 1 && prn <= 5) || (prn >= 59 && prn <= 63)) geoRecords.insert(prn);
    }
  }
  EXPECT_EQ(geoRecords, geoWithCycle);
}

INSTANTIATE_TEST_SUITE_P(
    RealFiles, UbxRecording,
    ::testing::Values(UbxRecordingCase{"qzsl6tool_20230919-114418_zedf9p.ubx", 36, "ngcp"},
                      UbxRecordingCase{"pygnssutils_testobsnavdata.ubx", 75, "ngcp"}));

}  // namespace

// A UBX frame cut short (its length claims 1000 bytes) swallows none of the frames after it, also
// when the end of the file comes within its claimed length.
TEST(UbxRawx, ACutFrameSwallowsNoFrameAfterIt) {
  const auto frame = Rawx(1.0, 2280, {{21000000.0, 0, 0, 0, 5, 0, 0, 40, 1}});
  std::vector<uint8_t> cut(frame.begin(), frame.begin() + 12);
  cut[4] = 1000 & 0xFF;
  cut[5] = 1000 >> 8;
  std::vector<uint8_t> bytes = cut;
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  auto state = NewState();
  std::vector<DecodeResult> epochs;
  for (DecodeResult r : ReadAll(*state, bytes))
    if (r == DecodeResult::kEpoch) epochs.push_back(r);
  EXPECT_EQ(epochs.size(), 1u);
}
