// RTCM 3 decoding: synthetic frames for framing, legacy observables, MSM rules and ephemerides;
// the real recordings through the conversion, compared with values decoded here from the
// message layout.

#include "obsmill/ConversionRun.h"
#include "obsmill/GnssTime.h"
#include "obsmill/InputDecoderState.h"
#include "obsmill/Rtcm3Decoder.h"
#include "obsmill/Rtcm3WeekKeeper.h"
#include "obsmill/SatelliteNumbers.h"
#include "obsmill/TextFormat.h"
#include "platform/ManualClock.h"
#include "platform/RealClock.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/obsmill/BitWriter.h"
#include "tests/obsmill/LogFrameBuilder.h"
#include "tests/obsmill/RinexLint.h"
#include "tests/obsmill/RinexObsTable.h"
#include "tests/obsmill/RtcmStream.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kFixtures = std::string(ZELMOR_FIXTURES) + "/obsmill/rtcm3/";
constexpr double kC = 299792458.0;
constexpr double kLightMs = 299792.458;

// Each state is reset before use. A test that needs a week, a time of week or a clock sets it
// afterwards; one that sets none shows how the decoder copes without.
std::unique_ptr<InputDecoderState> NewState() {
  auto state = std::make_unique<InputDecoderState>();
  ResetDecoderState(*state);
  return state;
}

// Every non-zero result of reading the bytes to their end.
std::vector<DecodeResult> ReadAll(InputDecoderState& state, const std::vector<uint8_t>& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<DecodeResult> results;
  for (DecodeResult r = ReadRtcm3Frame(state, in); r != DecodeResult::kEndOfFile;
       r = ReadRtcm3Frame(state, in)) {
    if (r != DecodeResult::kNothing) results.push_back(r);
  }
  return results;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Coordinates go out as signed 38-bit counts of 0.0001 m; llround makes 4581694.6288 exactly
// 45816946288, where truncation could lose one count. The message is 152 bits or 19 bytes, and
// with 3 bytes in front and 3 of checksum the frame is 25 bytes long, a size the framing tests
// below depend on.
std::vector<uint8_t> Station1005(int station, double x, double y, double z) {
  BitWriter w;
  w.Put(1005, 12).Put(station, 12).Put(0, 6).Put(0, 4);
  w.Put(std::llround(x / 0.0001), 38).Put(0, 2).Put(std::llround(y / 0.0001), 38).Put(0, 2);
  w.Put(std::llround(z / 0.0001), 38);
  return RtcmFrame(w.Bytes());
}

// Raw field values of one satellite, not metres: pseudorange 1000000 is 20000 m. The tests fill it
// by position, with an unused channel field for GPS too, so the members must not be reordered.
// Both L2 differences are relative to the L1 pseudorange.
struct LegacySat {
  int id;
  // Channel number plus 7, so 12 is channel 5 and the default is channel 0.
  int channelField = 7;  // GLONASS only
  int64_t pseudorange;   // 0.02 m
  int64_t phaseDiff;     // 0.0005 m
  int lock;
  int ambiguity;
  int cnr;  // 0.25 dB-Hz
  int64_t l2Diff = 0;
  int64_t l2PhaseDiff = 0;
  int l2Lock = 0;
  int l2Cnr = 0;
  int l1Indicator = 0;
  int l2Indicator = 0;
};

// The header of the legacy observation messages: the epoch time field is 30 bits of GPS time of
// week or 27 bits of GLONASS time of day; smoothing off.
BitWriter LegacyHeader(int number, int station, uint32_t epochMs, unsigned epochBits, bool sync,
                       size_t satellites) {
  // The satellite count comes after 12 + 12 + 30 + 1 = 55 bits in a GPS message and after 52 in a
  // GLONASS one. It has 5 bits, so at most 31 satellites can be given. A true sync says that more
  // messages of the same epoch follow.
  BitWriter w;
  w.Put(number, 12)
      .Put(station, 12)
      .Put(epochMs, epochBits)
      .Put(sync, 1)
      .Put(static_cast<int64_t>(satellites), 5);
  w.Put(0, 1).Put(0, 3);
  return w;
}

// 1002 and 1004 start each satellite with the same 74 bits; 1004 adds 51 bits of L2.
void PutGpsL1(BitWriter& w, const LegacySat& s) {
  w.Put(s.id, 6).Put(s.l1Indicator, 1).Put(s.pseudorange, 24).Put(s.phaseDiff, 20).Put(s.lock, 7);
  w.Put(s.ambiguity, 8).Put(s.cnr, 8);
}

std::vector<uint8_t> Gps1004(int station, uint32_t towMs, bool sync,
                             const std::vector<LegacySat>& sats) {
  BitWriter w = LegacyHeader(1004, station, towMs, 30, sync, sats.size());
  for (const auto& s : sats) {
    PutGpsL1(w, s);
    w.Put(s.l2Indicator, 2)
        .Put(s.l2Diff, 14)
        .Put(s.l2PhaseDiff, 20)
        .Put(s.l2Lock, 7)
        .Put(s.l2Cnr, 8);
  }
  return RtcmFrame(w.Bytes());
}

std::vector<uint8_t> Gps1002(int station, uint32_t towMs, bool sync,
                             const std::vector<LegacySat>& sats) {
  BitWriter w = LegacyHeader(1002, station, towMs, 30, sync, sats.size());
  for (const auto& s : sats) PutGpsL1(w, s);
  return RtcmFrame(w.Bytes());
}

// This is not the GPS layout with a channel added: the pseudorange has 25 bits and the ambiguity
// 7. The pseudorange can run up to 599584.916 m, which is 29979245 steps of 0.02 m and more than
// 24 bits can hold.
std::vector<uint8_t> Glo1012(int station, uint32_t todMs, bool sync,
                             const std::vector<LegacySat>& sats) {
  BitWriter w = LegacyHeader(1012, station, todMs, 27, sync, sats.size());
  for (const auto& s : sats) {
    w.Put(s.id, 6)
        .Put(s.l1Indicator, 1)
        .Put(s.channelField, 5)
        .Put(s.pseudorange, 25)
        .Put(s.phaseDiff, 20);
    w.Put(s.lock, 7)
        .Put(s.ambiguity, 7)
        .Put(s.cnr, 8)
        .Put(s.l2Indicator, 2)
        .Put(s.l2Diff, 14)
        .Put(s.l2PhaseDiff, 20)
        .Put(s.l2Lock, 7);
    w.Put(s.l2Cnr, 8);
  }
  return RtcmFrame(w.Bytes());
}

// MSM4 with one cell per satellite and signal; values per cell in mask order.
struct Msm4Cell {
  int roughMs;              // whole milliseconds
  int roughFraction;        // 2^-10 ms
  int64_t finePseudorange;  // 2^-24 ms
  int64_t finePhase;        // 2^-29 ms
  int lock = 5;
  int cnr = 40;
};

// The satellite and signal lists become bit masks, which lose the order of the lists, so both must
// be ascending. cells must hold one entry per satellite and signal, with the signals running
// fastest. Every bit of the cell mask is set, so no cell can be left out.
std::vector<uint8_t> Msm4(int number, int station, uint32_t timeField, bool multiple,
                          const std::vector<int>& satellites, const std::vector<int>& signals,
                          const std::vector<Msm4Cell>& cells) {
  BitWriter w;
  w.Put(number, 12)
      .Put(station, 12)
      .Put(timeField, 30)
      .Put(multiple, 1)
      .Put(0, 3)
      .Put(0, 7)
      .Put(0, 2)
      .Put(0, 2);
  w.Put(0, 1).Put(0, 3);
  uint64_t satMask = 0;
  // Id 1 is the highest bit: satellite 9 sets bit 55, and signal 2 sets bit 30 of its 32-bit mask.
  // Ids start at 1, as a 0 would shift by the full width.
  for (int s : satellites) satMask |= uint64_t{1} << (64 - s);
  uint32_t sigMask = 0;
  for (int s : signals) sigMask |= uint32_t{1} << (32 - s);
  w.Put(static_cast<int64_t>(satMask), 64).Put(sigMask, 32);
  for (size_t i = 0; i < satellites.size() * signals.size(); ++i) w.Put(1, 1);
  // Rough ranges come per satellite: take them from each satellite's first cell.
  for (size_t j = 0; j < satellites.size(); ++j) w.Put(cells[j * signals.size()].roughMs, 8);
  for (size_t j = 0; j < satellites.size(); ++j) w.Put(cells[j * signals.size()].roughFraction, 10);
  // From here on each field is written for all cells before the next field starts.
  for (const auto& c : cells) w.Put(c.finePseudorange, 15);
  for (const auto& c : cells) w.Put(c.finePhase, 22);
  for (const auto& c : cells) w.Put(c.lock, 4);
  for (size_t i = 0; i < cells.size(); ++i) w.Put(0, 1);
  for (const auto& c : cells) w.Put(c.cnr, 6);
  return RtcmFrame(w.Bytes());
}

TEST(Rtcm3Framing, ResyncsAfterABogusLengthAndFromTheMiddleOfAFrame) {
  const auto real = Station1005(7, 4581694.6288, 556114.3725, 4389358.4678);
  // A stream cut inside a frame, then a stray 0xD3 whose length would swallow the real frame.
  std::vector<uint8_t> tail(real.begin() + 10, real.end());
  // The length 0x40 asks for 64 bytes, but only the 25 of the real frame and 2 more follow. The
  // reader meets the end of the input inside the bogus frame and has to search again from just
  // behind the stray start.
  const std::vector<uint8_t> bogus = {0xD3, 0x00, 0x40};
  auto state = NewState();
  const std::vector<DecodeResult> results =
      ReadAll(*state, Join({tail, bogus, real, {0x01, 0x02}}));
  ASSERT_EQ(results, std::vector<DecodeResult>{DecodeResult::kStationInfo});
  EXPECT_NEAR(state->station.x, 4581694.6288, 1e-4);
  EXPECT_NEAR(state->station.z, 4389358.4678, 1e-4);
}

TEST(Rtcm3Framing, AStrayStartSwallowingSeveralFramesLosesNone) {
  // The stray length (40 bytes) ends inside the second real frame.
  const auto first = Station1005(7, 1.0, 2.0, 3.0);
  // The stray start claims 3 + 40 + 3 = 46 bytes. After its own 3 bytes and the first frame's 25
  // it reaches 18 bytes into the second, so two real frames have to be recovered from bytes
  // already taken.
  const auto second = Station1005(7, 4.0, 5.0, 6.0);
  const auto third = Station1005(7, 7.0, 8.0, 9.0);
  auto state = NewState();
  // The length is passed because the frames contain zero bytes, at which a plain C string would
  // end. The three frames have one size, so first.size() serves for all.
  std::istringstream in(std::string(
      reinterpret_cast<const char*>(Join({{0xD3, 0x00, 0x28}, first, second, third}).data()),
      3 + first.size() * 3));
  std::vector<double> xs;
  // Each station message overwrites the position, so x has to be read after each frame and ReadAll
  // would not do.
  for (DecodeResult r = ReadRtcm3Frame(*state, in); r != DecodeResult::kEndOfFile;
       r = ReadRtcm3Frame(*state, in)) {
    if (r == DecodeResult::kStationInfo) xs.push_back(state->station.x);
  }
  EXPECT_EQ(xs, (std::vector<double>{1.0, 4.0, 7.0}));
}

TEST(Rtcm3Framing, ACorruptedFrameIsDroppedAndTheNextOneDecoded) {
  auto bad = Station1005(7, 1.0, 2.0, 3.0);
  // Flips one bit of the payload, so the checksum no longer matches. Such a frame leaves no result
  // at all, unlike a whole frame whose content is refused, which gives kBadMessage.
  bad[8] ^= 0x10;
  const auto good = Station1005(7, -10.0, 20.0, -30.0);
  auto state = NewState();
  EXPECT_EQ(ReadAll(*state, Join({bad, good})),
            std::vector<DecodeResult>{DecodeResult::kStationInfo});
  EXPECT_NEAR(state->station.y, 20.0, 1e-4);
}

TEST(Rtcm3Station, OnlyTheFirstStationIsConverted) {
  auto state = NewState();
  const auto results =
      ReadAll(*state, Join({Station1005(7, 1.0, 2.0, 3.0), Station1005(9, 4.0, 5.0, 6.0),
                            Station1005(7, 7.0, 8.0, 9.0)}));
  // The first station seen, 7, is the one kept. Station 9 is answered with kBadMessage, while a
  // later message of station 7 is still taken and moves x to 7.0.
  EXPECT_EQ(results,
            (std::vector<DecodeResult>{DecodeResult::kStationInfo, DecodeResult::kBadMessage,
                                       DecodeResult::kStationInfo}));
  EXPECT_NEAR(state->station.x, 7.0, 1e-4);
  EXPECT_EQ(state->station.referenceStationId, "7");
}

// 1012 carries GLONASS time of day only (UTC + 3 h): after Saturday 21:00 UTC it is the next
// GLONASS day and week, and GPS-UTC is that of the instant, in every year.
TEST(Rtcm3Legacy, GlonassTimeOfDayJoinsItsGpsEpochAtEveryWeekEndAndYear) {
  struct Case {
    int week;
    int gpsMinusUtc;
  };
  // These weeks fall in 2017, 2009, 2006 and 1999, each with another number of leap seconds
  // between GPS and UTC.
  for (const Case& c : {Case{1930, 18}, Case{1513, 15}, Case{1400, 14}, Case{1000, 13}}) {
    auto state = NewState();
    state->currentWeek = static_cast<uint16_t>(c.week);
    // Saturday 21:50:00 UTC.
    const uint32_t utcMs = (6 * 86400 + 21 * 3600 + 50 * 60) * 1000u;
    const uint32_t towMs = utcMs + static_cast<uint32_t>(c.gpsMinusUtc) * 1000u;
    // 21:50 UTC plus 3 hours is 24:50, so a day is taken off and the message carries 00:50, or
    // 3000000 ms. The GPS message says 597018 s with 18 leap seconds, and the decoder must see
    // both as one instant.
    const uint32_t todMs = (21 * 3600 + 50 * 60 + 3 * 3600) * 1000u - 86400000u;
    const LegacySat gps{5, 7, 1000000, -2000, 127, 70, 180, 150, -1900, 127, 160};
    const LegacySat glo{3, 12, 2000000, 3000, 100, 40, 170, -200, 2800, 100, 150};
    ReadAll(*state, Join({Gps1004(1, towMs, true, {gps}), Glo1012(1, todMs, false, {glo})}));
    EXPECT_EQ(state->epoch.count, 2) << c.week;
    // A serial of 1 with two satellites shows that the 1012 joined the open epoch and did not
    // start its own.
    EXPECT_EQ(state->epochSerial, 1u) << c.week;
    EXPECT_NEAR(*state->currentSeconds, towMs * 0.001, 1e-6) << c.week;
  }
}

TEST(Rtcm3Legacy, GpsAndGlonassMessagesOfOneEpochMakeOneEpoch) {
  auto state = NewState();
  state->currentWeek = 2240;
  // Two days are 172800 s, and the remaining 4162 s are 01:09:22. In Moscow time that is 4162 - 18
  // + 10800 = 14944 s, or 04:09:04 of the same day.
  const uint32_t towMs = 176962000;  // Tuesday 01:09:22 GPS
  // GLONASS time of day: GPS - 18 s + 3 h.
  const uint32_t todMs = (176962000 - 2 * 86400000 - 18000 + 10800000);
  const LegacySat gps{5, 7, 1000000, -2000, 127, 70, 180, 150, -1900, 127, 160};
  const LegacySat glo{3, 12, 2000000, 3000, 100, 40, 170, -200, 2800, 100, 150};
  const auto results =
      ReadAll(*state, Join({Gps1004(1, towMs, true, {gps}), Glo1012(1, todMs, false, {glo})}));
  // Each message reports the epoch so far; the second extends the first's.
  ASSERT_EQ(results, (std::vector<DecodeResult>{DecodeResult::kEpoch, DecodeResult::kEpoch}));
  ASSERT_EQ(state->epoch.count, 2);
  EXPECT_EQ(state->epochSerial, 1u);
  EXPECT_NEAR(*state->currentSeconds, 176962.0, 1e-6);

  const SatObservation& g = state->epoch.records[0];
  EXPECT_EQ(g.satellite, 5);
  // 70 whole milliseconds and 20000 m make 21005472.06 m. Both phases and the L2 pseudorange are
  // sent as differences from this L1 pseudorange, not from one another; dividing by the band's
  // wavelength turns a phase range into cycles.
  const double pr = 70 * kLightMs + 1000000 * 0.02;
  const double l1 = kC / 1575.42e6, l2 = kC / 1227.60e6;
  EXPECT_NEAR(g.pseudorange[0], pr, 1e-6);
  EXPECT_NEAR(g.phase[0], (pr + -2000 * 0.0005) / l1, 1e-6);
  EXPECT_NEAR(g.pseudorange[1], pr + 150 * 0.02, 1e-6);
  EXPECT_NEAR(g.phase[1], (pr + -1900 * 0.0005) / l2, 1e-6);
  EXPECT_EQ(g.strength[0], 180);  // 45 dB-Hz, four times
  EXPECT_EQ(std::string(ObsCodeText(g.code[0])), "1C");

  const SatObservation& r = state->epoch.records[1];
  EXPECT_EQ(r.satellite, 3 + 67);
  const double rpr = 40 * 599584.916 + 2000000 * 0.02;
  // Each GLONASS channel has its own wavelength. Field 12 is channel 5, so L1 is at 1602 + 5 *
  // 0.5625 = 1604.8125 MHz and L2 at 1246 + 5 * 0.4375 = 1248.1875 MHz.
  const int k = 12 - 7;
  EXPECT_NEAR(r.pseudorange[0], rpr, 1e-6);
  EXPECT_NEAR(r.phase[0], (rpr + 3000 * 0.0005) / (kC / (1602e6 + k * 562.5e3)), 1e-6);
  EXPECT_NEAR(r.phase[1], (rpr + 2800 * 0.0005) / (kC / (1246e6 + k * 437.5e3)), 1e-6);
}

TEST(Rtcm3Legacy, CodeIndicatorsGiveEachBandItsOwnSignal) {
  // GPS L1: C/A, P(Y) direct; L2: C/A or L2C, P(Y) direct, P(Y) cross-correlated,
  // correlated P/Y. GLONASS: C/A or P on each band, the other L2 values reserved.
  struct Case {
    bool glonass;
    int l1Indicator, l2Indicator;
    const char* l1Code;
    const char* l2Code;
  };
  // The same indicator leads to different L2 codes in the two systems: 0 is 2X for GPS and 2C for
  // GLONASS. A reserved GLONASS value leaves the L2 code empty while L1 is still decoded.
  const Case cases[] = {{false, 0, 0, "1C", "2X"}, {false, 1, 1, "1P", "2P"},
                        {false, 0, 2, "1C", "2D"}, {false, 0, 3, "1C", "2W"},
                        {true, 0, 0, "1C", "2C"},  {true, 1, 1, "1P", "2P"},
                        {true, 0, 2, "1C", ""}};
  for (const Case& c : cases) {
    auto state = NewState();
    state->currentWeek = 2240;
    LegacySat sat{5, 7, 1000000, -2000, 127, 70, 180, 150, -1900, 127, 160};
    sat.l1Indicator = c.l1Indicator;
    sat.l2Indicator = c.l2Indicator;
    ReadAll(*state,
            c.glonass ? Glo1012(1, 3600000, false, {sat}) : Gps1004(1, 176962000, false, {sat}));
    ASSERT_EQ(state->epoch.count, 1);
    EXPECT_EQ(std::string(ObsCodeText(state->epoch.records[0].code[0])), c.l1Code)
        << c.glonass << c.l1Indicator;
    EXPECT_EQ(std::string(ObsCodeText(state->epoch.records[0].code[1])), c.l2Code)
        << c.glonass << c.l2Indicator;
  }
}

TEST(Rtcm3Legacy, AMessageTooShortForItsSatellitesIsRefused) {
  const LegacySat gps{5, 7, 1000000, -2000, 127, 70, 180};
  auto frame = Gps1004(1, 1000, false, {gps, gps});
  // Claim three satellites while carrying two.
  std::vector<uint8_t> payload(frame.begin() + 3, frame.end() - 3);
  // The count sits at bit 55 of the payload. Two satellites fill 64 + 2 * 125 = 314 bits, three
  // would need 439. RtcmFrame puts a new checksum on the changed payload, so the frame passes the
  // framing and is refused for its length.
  SetBits(payload.data(), 55, 5, 3);
  auto state = NewState();
  EXPECT_EQ(ReadAll(*state, RtcmFrame(payload)),
            std::vector<DecodeResult>{DecodeResult::kBadMessage});
}

TEST(Rtcm3Legacy, PhaseRollOverIsMovedBackBy1500Cycles) {
  auto state = NewState();
  struct Case {
    double last, now, expected;
  };
  // A last value of 0 means that there is none yet, so 900 stays. From 100 to 900 is a step of
  // 800, over half of 1500, and gives 900 - 1500 = -600. A step of -800 gains 1500, and one of 700
  // is left alone.
  const Case cases[] = {
      {0.0, 900.0, 900.0}, {100.0, 900.0, -600.0}, {100.0, -700.0, 800.0}, {100.0, 800.0, 800.0}};
  for (const Case& c : cases) {
    state->rtcm.lastPhaseRange[5][0] = static_cast<float>(c.last);
    EXPECT_DOUBLE_EQ(AdjustCarrierPhase(*state, 5, 0, c.now), c.expected) << c.last << " " << c.now;
  }
}

TEST(Rtcm3Msm, SignalsGoToSlotsByFrequencyAndGps5QIsKept) {
  auto state = NewState();
  // GPS: 1C, 2S, 5Q for satellite 9.
  const std::vector<Msm4Cell> cells = {
      {70, 512, 1000, 2000}, {70, 512, 1100, 2100}, {70, 512, 1200, 2200}};
  ASSERT_EQ(ReadAll(*state, Msm4(1074, 3, 100000, false, {9}, {2, 15, 23}, cells)),
            std::vector<DecodeResult>{DecodeResult::kEpoch});
  ASSERT_EQ(state->epoch.count, 1);
  const SatObservation& s = state->epoch.records[0];
  // 70 ms and 512/1024 ms give 70.5 ms, or 21135368.289 m. Each signal adds its own fine part:
  // 1000 steps of 2^-24 ms are about 17.87 m.
  const double rough = (70 + 512 / 1024.0) * kLightMs;
  EXPECT_NEAR(s.pseudorange[0], rough + 1000 * std::ldexp(1.0, -24) * kLightMs, 1e-6);
  EXPECT_NEAR(s.pseudorange[1], rough + 1100 * std::ldexp(1.0, -24) * kLightMs, 1e-6);
  EXPECT_NEAR(s.phase[1], (rough + 2100 * std::ldexp(1.0, -29) * kLightMs) / (kC / 1227.60e6),
              1e-6);
  EXPECT_EQ(std::string(ObsCodeText(s.code[0])), "1C");
  EXPECT_EQ(std::string(ObsCodeText(s.code[1])), "2S");
  EXPECT_EQ(std::string(ObsCodeText(s.code[2])), "5Q");
  EXPECT_NEAR(s.phase[2], (rough + 2200 * std::ldexp(1.0, -29) * kLightMs) / (kC / 1176.45e6),
              1e-6);
  EXPECT_EQ(s.strength[0], 160);
}

TEST(Rtcm3Msm, BdsB3KeepsItsCodeAndItsOwnWavelength) {
  auto state = NewState();
  const std::vector<Msm4Cell> cells = {{80, 0, 0, 100}, {80, 0, 0, 300}};
  ASSERT_EQ(ReadAll(*state, Msm4(1124, 3, 100000, false, {12}, {2, 8}, cells)),
            std::vector<DecodeResult>{DecodeResult::kEpoch});
  const SatObservation& s = state->epoch.records[0];
  EXPECT_EQ(s.satellite, 12 + 32);
  // B3 is the second signal of the message but goes to slot 2, because the frequency and not the
  // order chooses the slot.
  EXPECT_EQ(std::string(ObsCodeText(s.code[2])), "6I");
  EXPECT_NEAR(s.phase[2],
              (80 * kLightMs + 300 * std::ldexp(1.0, -29) * kLightMs) / (kC / 1268.52e6), 1e-6);
}

TEST(Rtcm3Msm, BdsTimeIsMovedToGpsTimeAndWrapsAtTheWeekEnd) {
  struct Case {
    uint32_t bdsMs;
    double gpsSeconds;
  };
  // 604799.5 stays a valid time (not zeroed), 604790 BDS time is 4 s into the next GPS week.
  const Case cases[] = {{604790000, 4.0}, {604785500, 604799.5}, {1000, 15.0}};
  // BDS time is 14 s behind GPS time: 604785.5 becomes 604799.5 and stays inside the week, 604790
  // becomes 604804 and wraps to 4.
  for (const Case& c : cases) {
    auto state = NewState();
    ReadAll(*state, Msm4(1124, 3, c.bdsMs, false, {12}, {2}, {{80, 0, 0, 100}}));
    EXPECT_NEAR(*state->currentSeconds, c.gpsSeconds, 1e-6) << c.bdsMs;
  }
}

TEST(Rtcm3Msm, AClosingMessageOfASystemNotConvertedEndsTheEpoch) {
  auto state = NewState();
  // The GPS message says that more follows, so it leaves the epoch open, and the QZSS message
  // closes it. The pair gives one kEpoch and one satellite: nothing of the QZSS message is stored.
  const auto gps = Msm4(1074, 3, 100000, true, {9}, {2}, {{70, 0, 0, 0}});
  const auto qzss = Msm4(1114, 3, 100000, false, {1}, {2}, {{70, 0, 0, 0}});
  EXPECT_EQ(ReadAll(*state, Join({gps, qzss})), std::vector<DecodeResult>{DecodeResult::kEpoch});
  EXPECT_EQ(state->epoch.count, 1);
}

TEST(Rtcm3Ephemeris, GpsTenBitWeekIsTheWeekNearestTheData) {
  BitWriter w;
  // The 10-bit week is 2240 % 1024 = 192, which also fits weeks 1216 and 3264. IODE and IODC both
  // say 55, as in one consistent set of data.
  w.Put(1019, 12)
      .Put(7, 6)
      .Put(2240 % 1024, 10)
      .Put(0, 4)
      .Put(0, 2)
      .Put(0, 14)
      .Put(55, 8)
      .Put(100, 16);
  w.Put(0, 8)
      .Put(0, 16)
      .Put(0, 22)
      .Put(55, 10)
      .Put(0, 16)
      .Put(0, 16)
      .Put(0, 32)
      .Put(0, 16)
      .Put(0, 32)
      .Put(0, 16);
  // The field is unsigned: 5153.6 in steps of 2^-19 is 2701970636, beyond a signed 32-bit number,
  // hence the 64-bit cast. It cuts off less than one step, about 0.000002, which the tolerance of
  // 1e-5 below allows.
  w.Put(static_cast<int64_t>(5153.6 / std::ldexp(1.0, -19)), 32)
      .Put(100, 16)
      .Put(0, 16)
      .Put(0, 32)
      .Put(0, 16);
  w.Put(0, 32).Put(0, 16).Put(0, 32).Put(0, 24).Put(0, 8).Put(0, 6).Put(0, 1).Put(0, 1);
  // All three must give 2240: the week itself, one 10 weeks earlier, and 0, where the clock's week
  // 2345 is 105 weeks from 2240 but 919 from 3264.
  for (int week : {2240, 2230, 0}) {
    auto state = NewState();
    state->currentWeek = static_cast<uint16_t>(week);
    // With no week in the data the PC clock decides: 2024-12-16, week 2345.
    state->clockTime = 1734352200;
    ASSERT_EQ(ReadAll(*state, RtcmFrame(w.Bytes())),
              std::vector<DecodeResult>{DecodeResult::kEphemeris});
    const KeplerEphemeris& eph = state->kepler[7];
    EXPECT_EQ(eph.week, 2240) << week;
    EXPECT_NEAR(eph.toe, 1600.0, 1e-9);
    EXPECT_NEAR(std::sqrt(eph.a), 5153.6, 1e-5);
  }
  // Neither the data nor a clock: the 10-bit week has nothing to be resolved against.
  auto state = NewState();
  EXPECT_EQ(ReadAll(*state, RtcmFrame(w.Bytes())),
            std::vector<DecodeResult>{DecodeResult::kBadMessage});
}

// nt is the day within a four-year interval and n4 the number of that interval; 0 means not given
// in both. Signed values go out as a sign bit and a magnitude, not in two's complement, so they
// need PutSignMagnitude.
std::vector<uint8_t> Glo1020(int slot, int nt, int mFlag, int additional, int n4) {
  BitWriter w;
  w.Put(1020, 12).Put(slot, 6).Put(7 + 1, 5).Put(0, 1).Put(0, 1).Put(0, 2).Put(0, 5).Put(0, 6).Put(
      0, 1);
  w.Put(0, 1).Put(0, 1).Put(40, 7);  // tb 10:00 Moscow
  // Each axis is velocity, position and acceleration in this order. The position counts 2^-11 km,
  // so 20000 * 2048 is 20000 km and comes back as 20000000 m.
  for (int axis = 0; axis < 3; ++axis) {
    w.PutSignMagnitude(-1000, 24).PutSignMagnitude(20000 * 2048LL, 27).PutSignMagnitude(1, 5);
  }
  w.Put(0, 1).PutSignMagnitude(0, 11).Put(0, 2).Put(0, 1).PutSignMagnitude(-5, 22).PutSignMagnitude(
      0, 5);
  w.Put(0, 5)
      .Put(0, 1)
      .Put(0, 4)
      .Put(nt, 11)
      .Put(mFlag, 2)
      .Put(additional, 1)
      .Put(0, 11)
      .Put(0, 32)
      .Put(n4, 5);
  w.PutSignMagnitude(0, 22).Put(0, 1).Put(0, 7);
  return RtcmFrame(w.Bytes());
}

TEST(Rtcm3Ephemeris, GlonassWithoutItsFourYearIntervalTakesItFromTheDataWeek) {
  // Day 348 of the first year of an interval: 2020-12-13 in interval 7, 2024-12-13 in 8.
  struct Case {
    int additional, n4, currentWeek;
    int expectedYear;
  };
  // N4 = 0 means "not given", also with the additional-data flag set.
  const Case cases[] = {{1, 7, 0, 2020},    {0, 0, 2140, 2020}, {0, 0, 2345, 2024},
                        {1, 8, 2140, 2024}, {1, 0, 2345, 2024}, {1, 0, 2140, 2020}};
  // Interval 7 starts in 2020 and 8 in 2024, and day 348 of a leap year is 13 December. A given
  // interval wins over the data: week 2140 is in January 2021, yet n4 = 8 gives 2024. Without an
  // interval the same week gives 2020, and week 2345, in December 2024, gives 2024.
  for (const Case& c : cases) {
    auto state = NewState();
    state->currentWeek = static_cast<uint16_t>(c.currentWeek);
    ASSERT_EQ(ReadAll(*state, Glo1020(4, 348, 1, c.additional, c.n4)),
              std::vector<DecodeResult>{DecodeResult::kEphemeris});
    const GloEphemeris& eph = state->glonass[4];
    // week and tb are on Moscow time, so the calendar shows the transmitted 10:00 without 3 hours
    // being added.
    const CalendarTime t = GpsWeekToCalendar(eph.week, eph.tb, CalendarRounding::kHundredths);
    EXPECT_EQ(t.year, c.expectedYear) << c.currentWeek;
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 13);
    EXPECT_EQ(t.hour, 10);
    EXPECT_EQ(eph.channel, 1);
    EXPECT_NEAR(eph.position[0], 20000.0 * 1000, 1e-6);
    EXPECT_NEAR(eph.tauN, -5 * std::ldexp(1.0, -30), 1e-15);
  }
  // No day (NT = 0): tb goes on the day of the data's time, 10:00 Moscow time after 04:09.
  {
    auto state = NewState();
    state->currentWeek = 2240;
    state->currentSeconds = 176962.0;  // Tuesday 2022-12-13 01:09:22 GPS
    ASSERT_EQ(ReadAll(*state, Glo1020(4, 0, 1, 0, 0)),
              std::vector<DecodeResult>{DecodeResult::kEphemeris});
    const GloEphemeris& eph = state->glonass[4];
    const CalendarTime t = GpsWeekToCalendar(eph.week, eph.tb, CalendarRounding::kHundredths);
    EXPECT_EQ(t.year * 10000 + t.month * 100 + t.day, 20221213);
    EXPECT_EQ(t.hour, 10);
  }
  // No day and no time of the data: nothing dates the record.
  auto state = NewState();
  // One state serves both refusals and the message accepted below, so the clock is all that
  // changes between the last two calls.
  EXPECT_EQ(ReadAll(*state, Glo1020(4, 0, 0, 0, 0)),
            std::vector<DecodeResult>{DecodeResult::kBadMessage});
  EXPECT_EQ(ReadAll(*state, Glo1020(4, 348, 0, 0, 0)),
            std::vector<DecodeResult>{DecodeResult::kBadMessage});
  // The day with the PC clock: the four-year interval is the clock's (2024-12-16).
  state->clockTime = 1734352200;
  ASSERT_EQ(ReadAll(*state, Glo1020(4, 348, 0, 0, 0)),
            std::vector<DecodeResult>{DecodeResult::kEphemeris});
  EXPECT_EQ(
      GpsWeekToCalendar(state->glonass[4].week, state->glonass[4].tb, CalendarRounding::kHundredths)
          .year,
      2024);
}

TEST(Rtcm3Week, StartWeekHalfWeekCorrectionAndWrap) {
  struct Case {
    double startSeconds;
    std::vector<double> epochs;
    std::vector<int> weeks;
  };
  // The start week is 2000, and half a week is 302400 s. Data at 100 s lies more than that before
  // a start at 600000 s, so it is taken as week 2001; 600000 against a start at 100 is taken as
  // 1999. After the first epoch the week follows the jumps of the time of week in both directions.
  const Case cases[] = {
      {600000.0, {100.0, 200.0}, {2001, 2001}},  // log late in the week, data early: next week
      {100.0, {600000.0}, {1999}},               // and the other way round
      {500000.0, {604799.0, 0.5, 1.5}, {2000, 2001, 2001}},  // time of week wraps
      // A message of the week's last second after the new week's first: back, then on again.
      {500000.0, {604799.0, 0.0, 604799.0, 1.0}, {2000, 2001, 2000, 2001}},
      // BDS stamped 14 s after the others across the week's end.
      {604780.0, {604790.0, 4.0, 604791.0, 5.0}, {2000, 2001, 2000, 2001}},
  };
  for (const Case& c : cases) {
    auto state = NewState();
    Rtcm3WeekKeeper keeper(2000, c.startSeconds);
    for (size_t i = 0; i < c.epochs.size(); ++i) {
      // The order is that of a reading loop: BeforeFrame, then the decoder sets currentSeconds,
      // done by hand here, then AfterEpoch settles currentWeek. epochs and weeks must have the
      // same length.
      keeper.BeforeFrame(*state);
      state->currentSeconds = c.epochs[i];
      keeper.AfterEpoch(*state);
      EXPECT_EQ(state->currentWeek, c.weeks[i]) << c.startSeconds << " epoch " << i;
    }
  }
}

// ---- real recordings ------------------------------------------------------------------------

class Rtcm3Recording : public ::testing::Test {
 protected:
  // The folder name holds the test name and the process id, so tests running side by side do not
  // share files. Anything left there by an earlier process with the same id is cleared first.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("obsmill_rtcm_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // With KEEP set in the environment the converted files stay for inspection.
    if (!std::getenv("KEEP")) fs::remove_all(dir);
  }

  ConversionResult Convert(const std::string& fixture, int week, double seconds,
                           double version = 3.02) {
    // The output is named after stationName, the year and a letter, so data of 2022 gives
    // base.22o. The start week is needed because the observation messages carry a time of week or
    // of day but no week.
    ConversionRequest request;
    request.rinexVersion = version;
    request.sourcePath = kFixtures + fixture;
    request.saveFolder = dir.string();
    request.stationName = "base";
    request.sourceFormat = SourceFormat::kRtcm3;
    request.startWeek = week;
    request.startSeconds = seconds;
    LeapSecondCarry leap;
    return ConvertRecording(request, leap, nullptr, platform::RealClock());
  }

  fs::path dir;
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads the highest bit of each byte first. pos counts from the start of the frame, whose first 24
// bits come before the payload, so the message number is at 24 and the station at 36. At most 64
// bits fit, and pos + count must stay inside the frame.
uint64_t Bits(const std::vector<uint8_t>& f, unsigned pos, unsigned count) {
  uint64_t v = 0;
  for (unsigned i = 0; i < count; ++i) v = v << 1 | (f[(pos + i) / 8] >> (7 - (pos + i) % 8) & 1);
  return v;
}

int64_t SignedBits(const std::vector<uint8_t>& f, unsigned pos, unsigned count) {
  const uint64_t v = Bits(f, pos, count);
  // Two's complement: with count 4 the bits 1110 are 14, the top bit is set, and 14 - 16 gives -2.
  return v >> (count - 1) ? static_cast<int64_t>(v) - (int64_t{1} << count)
                          : static_cast<int64_t>(v);
}

struct MsmCellValue {
  int prn;
  int signal;
  double pseudorange;  // metres
  double phaseRange;   // metres
  // Sent once per satellite, so equal in all its cells; for GLONASS it is the channel plus 7.
  int extendedInfo;
};

// MSM7 cells, straight from the message layout.
std::vector<MsmCellValue> DecodeMsm7(const std::vector<uint8_t>& f, uint32_t& timeField) {
  timeField = static_cast<uint32_t>(Bits(f, 48, 30));
  std::vector<int> sats, sigs;
  for (int i = 0; i < 64; ++i)
    if (Bits(f, 97 + i, 1)) sats.push_back(i + 1);
  for (int i = 0; i < 32; ++i)
    if (Bits(f, 161 + i, 1)) sigs.push_back(i + 1);
  // The cell mask has one bit for each pair of a present satellite and a present signal, so 10
  // satellites and 4 signals take 40 bits. The later positions depend on the counts of satellites
  // and cells found here.
  unsigned pos = 193;
  std::vector<std::pair<int, int>> cells;
  for (int s : sats)
    for (int g : sigs)
      if (Bits(f, pos++, 1)) cells.emplace_back(s, g);
  const size_t n = sats.size();
  std::vector<double> rough(n);
  std::vector<int> extended(n);
  for (size_t j = 0; j < n; ++j) rough[j] = static_cast<double>(Bits(f, pos + 8 * j, 8));
  for (size_t j = 0; j < n; ++j) extended[j] = static_cast<int>(Bits(f, pos + 8 * n + 4 * j, 4));
  pos += 8 * n + 4 * n;
  for (size_t j = 0; j < n; ++j)
    rough[j] += static_cast<double>(Bits(f, pos + 10 * j, 10)) / 1024.0;
  // The 14 bits per satellite after the fractions are the rough phase-range rates, which are not
  // compared.
  pos += 10 * n + 14 * n;
  std::vector<MsmCellValue> out;
  const size_t m = cells.size();
  for (size_t i = 0; i < m; ++i) {
    const size_t j =
        static_cast<size_t>(std::find(sats.begin(), sats.end(), cells[i].first) - sats.begin());
    // Cell values are grouped by field: m pseudoranges of 20 bits, then m phases of 24 bits. Both
    // are corrections in milliseconds to the same rough range, in steps of 2^-29 and 2^-31.
    const double pr =
        (rough[j] + SignedBits(f, pos + 20 * i, 20) * std::ldexp(1.0, -29)) * kLightMs;
    const double cp =
        (rough[j] + SignedBits(f, pos + 20 * m + 24 * i, 24) * std::ldexp(1.0, -31)) * kLightMs;
    out.push_back({cells[i].first, cells[i].second, pr, cp, extended[j]});
  }
  return out;
}

std::string EpochKey(double seconds) {
  // The result must match the 16 characters that ReadRinexObsTable cuts from an epoch line. 176962
  // s into the week leaves 4162 s of the day and gives '01 09 22.0000000'. Rounding absorbs small
  // floating-point errors but suits only epochs on whole seconds.
  const int s = static_cast<int>(std::lround(seconds)) % 86400;
  char key[32];
  std::snprintf(key, sizeof key, "%02d %02d %10.7f", s / 3600, s / 60 % 60,
                static_cast<double>(s % 60));
  return key;
}

// RINEX 3 code and carrier of each MSM signal id the recording carries, from the published
// signal tables, per message family.
struct MsmSignalRow {
  int family;  // message number of MSM7
  int signal;
  const char* code;
  double megahertz;  // GLONASS: the channel's frequency is worked out below
};

constexpr MsmSignalRow kRecordedSignals[] = {
    {1077, 2, "1C", 1575.42},  {1077, 10, "2W", 1227.60},  {1077, 15, "2S", 1227.60},
    {1077, 23, "5Q", 1176.45}, {1087, 2, "1C", 1602.0},    {1087, 8, "2C", 1246.0},
    {1087, 9, "2P", 1246.0},   {1097, 2, "1C", 1575.42},   {1097, 10, "6B", 1278.75},
    {1097, 15, "7Q", 1207.14}, {1097, 19, "8Q", 1191.795}, {1097, 23, "5Q", 1176.45},
    {1127, 2, "1I", 1561.098}, {1127, 8, "6I", 1268.52},   {1127, 14, "7I", 1207.14},
};

// Null for a signal that is not in the table. The caller asserts on it, so a new signal in the
// recording fails the test and is not passed over.
const MsmSignalRow* RecordedSignal(int family, int signal) {
  for (const auto& row : kRecordedSignals) {
    if (row.family == family && row.signal == signal) return &row;
  }
  return nullptr;
}

TEST_F(Rtcm3Recording, Msm7RecordingMatchesTheMessages) {
  const ConversionResult result = Convert("qzsl6tool_20221213-010900_oem729.rtcm", 2240, 176962.0);
  ASSERT_EQ(result.code, 0) << result.message;
  EXPECT_EQ(result.epochsWritten, 60);
  const std::string text = ReadFile((dir / "base.22o").string());
  const LintReport lint = LintObservationFile(text);
  for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
  // The receiver and antenna as the stream's 1033 names them, decoded here from its layout:
  // station id, then counted texts (antenna descriptor, setup id, antenna serial number,
  // receiver type, firmware version, receiver serial number).
  std::vector<std::string> names;
  for (const auto& frame :
       RtcmFramesOf(ReadBytes(kFixtures + "qzsl6tool_20221213-010900_oem729.rtcm"))) {
    if (Bits(frame, 24, 12) != 1033) continue;
    // The texts start after 24 bits in front of the payload, 12 of message number and 12 of
    // station id. Each is a byte count and that many bytes, so pos moves by 8 + 8 * count; the
    // setup id has no count.
    unsigned pos = 48;
    for (int field = 0; field < 6; ++field) {
      if (field == 1) {
        pos += 8;  // setup id
        continue;
      }
      const unsigned count = static_cast<unsigned>(Bits(frame, pos, 8));
      std::string name;
      for (unsigned k = 0; k < count; ++k)
        name += static_cast<char>(Bits(frame, pos + 8 + 8 * k, 8));
      names.push_back(name);
      pos += 8 + 8 * count;
    }
    break;
  }
  // Without the setup id the order is 0 antenna descriptor, 1 antenna serial number, 2 receiver
  // type, 3 firmware version, 4 receiver serial number. The header wants the receiver as number,
  // type and version, hence 4, 2, 3.
  ASSERT_EQ(names.size(), 5u);
  EXPECT_NE(text.find(Format("%-20.20s%-20.20s%-20.20s%-20s\n", names[4].c_str(), names[2].c_str(),
                             names[3].c_str(), "REC # / TYPE / VERS")),
            std::string::npos)
      << text.substr(0, 800);
  // The descriptor "JAVGRANT_G5T NONE" in the IGS columns: the radome in the type's last four.
  ASSERT_EQ(names[0], "JAVGRANT_G5T NONE");
  EXPECT_NE(text.find(Format("%-20.20sJAVGRANT_G5T    NONE%20sANT # / TYPE", names[1].c_str(), "")),
            std::string::npos);
  // The stream's 1230 states all four GLONASS code-phase biases as 0 (fields decoded here: mask
  // 1111 at bit 52, then four 16-bit values).
  for (const auto& frame :
       RtcmFramesOf(ReadBytes(kFixtures + "qzsl6tool_20221213-010900_oem729.rtcm"))) {
    if (Bits(frame, 24, 12) != 1230) continue;
    EXPECT_EQ(Bits(frame, 52, 4), 15u);
    for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(Bits(frame, 56 + 16 * k, 16), 0u);
  }
  EXPECT_NE(text.find(" C1C    0.000 C1P    0.000 C2C    0.000 C2P    0.000        "
                      "GLONASS COD/PHS/BIS"),
            std::string::npos);
  EXPECT_NE(
      text.find("2022    12    13     1     9   22.0000000     GPS         TIME OF FIRST OBS"),
      std::string::npos);
  for (const char* nav : {"base.22n", "base.22g", "base.22c", "base.22p"})
    EXPECT_TRUE(fs::exists(dir / nav)) << nav;
  // Each band's signals under their own codes, GPS L2 both semi-codeless and L2C.
  for (const char* line : {"G   16 C1C L1C D1C S1C C2W L2W D2W S2W C2S L2S D2S S2S C5Q",
                           "R   12 C1C L1C D1C S1C C2C L2C D2C S2C C2P L2P D2P S2P",
                           "C   12 C1I L1I D1I S1I C7I L7I D7I S7I C6I L6I D6I S6I"}) {
    // Thirteen types fit on a header line. GPS has 16, so the text searched for ends at C5Q, the
    // thirteenth, and the rest is on the next line.
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }

  // Every cell of every converted MSM7 message, under the code of its own signal.
  const RinexObsTable table = ReadRinexObsTable(text);
  std::map<char, int> compared;
  for (const auto& frame :
       RtcmFramesOf(ReadBytes(kFixtures + "qzsl6tool_20221213-010900_oem729.rtcm"))) {
    const int number = static_cast<int>(Bits(frame, 24, 12));
    const char letter = number == 1077   ? 'G'
                        : number == 1087 ? 'R'
                        : number == 1097 ? 'E'
                        : number == 1127 ? 'C'
                                         : 0;
    if (letter == 0) continue;
    uint32_t field = 0;
    const std::vector<MsmCellValue> cells = DecodeMsm7(frame, field);
    // GPS and Galileo send milliseconds of the GPS week. The GLONASS field holds the day from bit
    // 27 up and Moscow time of day below it: day 2 and 14944 s give 172800 + 14944 - 10800 + 18 =
    // 176962.
    double gpsTime = field * 0.001;
    if (letter == 'R')
      gpsTime = (field >> 27) * 86400.0 + (field & 0x7FFFFFF) * 0.001 - 10800.0 + 18.0;
    if (letter == 'C') gpsTime += 14.0;
    const auto epoch = table.find(EpochKey(gpsTime));
    ASSERT_NE(epoch, table.end()) << number << " " << field;
    for (const MsmCellValue& cell : cells) {
      const MsmSignalRow* row = RecordedSignal(number, cell.signal);
      ASSERT_NE(row, nullptr) << number << " signal " << cell.signal;
      char sat[8];
      std::snprintf(sat, sizeof sat, "%c%02d", letter, cell.prn);
      const auto s = epoch->second.find(sat);
      ASSERT_NE(s, epoch->second.end()) << sat;
      double megahertz = row->megahertz;
      if (letter == 'R') {
        const int k = cell.extendedInfo - 7;
        // The table holds the frequency of channel 0; the first digit of the code tells whether a
        // channel step is 0.5625 or 0.4375 MHz.
        megahertz += row->code[0] == '1' ? k * 0.5625 : k * 0.4375;
      }
      const double wavelength = kC / (megahertz * 1e6);
      const std::string code = row->code;
      ASSERT_EQ(s->second.count("C" + code), 1u) << sat << code;
      // The file prints three decimals, so 0.0011 allows about one unit of the last place. The
      // phase is compared in cycles, as metres over the wavelength of its own signal.
      EXPECT_NEAR(s->second.at("C" + code).value, cell.pseudorange, 0.0011) << sat << code;
      EXPECT_NEAR(s->second.at("L" + code).value, cell.phaseRange / wavelength, 0.0011)
          << sat << code;
      ++compared[letter];
    }
  }
  // The GLONASS channels of the extended satellite information, in the slot list.
  std::map<int, int> channels;
  for (const auto& frame :
       RtcmFramesOf(ReadBytes(kFixtures + "qzsl6tool_20221213-010900_oem729.rtcm"))) {
    if (Bits(frame, 24, 12) != 1087) continue;
    uint32_t field = 0;
    for (const MsmCellValue& cell : DecodeMsm7(frame, field))
      channels[cell.prn] = cell.extendedInfo - 7;
  }
  ASSERT_GE(channels.size(), 8u);
  // The list's first line has the number of satellites in three columns and then the first slot,
  // so 8 satellites give a line that starts with '  8 R'.
  EXPECT_NE(text.find("\n" + Format("%3d", static_cast<int>(channels.size())) + " R"),
            std::string::npos);
  for (const auto& [slot, channel] : channels) {
    EXPECT_NE(text.find(Format(" R%02d %2d", slot, channel)), std::string::npos) << slot;
  }
  // Lower limits on the number of cells compared, so that loops that met too few messages do not
  // count as a success.
  EXPECT_GT(compared['G'], 1500);
  EXPECT_GT(compared['R'], 1000);
  EXPECT_GT(compared['E'], 1500);
  EXPECT_GT(compared['C'], 1000);
  EXPECT_NE(text.find("APPROX POSITION XYZ"), std::string::npos);
}

// Streams as base stations send them, written to a file and converted: which epochs come out
// and which systems each carries.
// RINEX 2 keeps one signal per band: the second band-2 signal of GPS (L2S beside L2W) and
// GLONASS (L2P beside L2C) loses its phase, Doppler and C/N0, and the run counts those
// satellite-epochs, as it counts the BDS it leaves out.
TEST_F(Rtcm3Recording, Version2CountsTheSecondSignalsOfABandItLeavesOut) {
  const ConversionResult result =
      Convert("qzsl6tool_20221213-010900_oem729.rtcm", 2240, 176962.0, 2.11);
  ASSERT_EQ(result.code, 0) << result.message;
  // From the messages: satellites whose cells hold both band-2 signals (MSM7 header: satellite
  // mask at bit 97, signal mask at 161, cell mask at 193).
  int both = 0;
  for (const auto& frame :
       RtcmFramesOf(ReadBytes(kFixtures + "qzsl6tool_20221213-010900_oem729.rtcm"))) {
    const uint64_t number = Bits(frame, 24, 12);
    if (number != 1077 && number != 1087) continue;
    // The two band-2 signal ids: 10 is 2W and 15 is 2S for GPS, 8 is 2C and 9 is 2P for GLONASS.
    const std::pair<unsigned, unsigned> band2 =
        number == 1077 ? std::pair{10u, 15u} : std::pair{8u, 9u};
    std::vector<unsigned> signals;
    for (unsigned i = 0; i < 32; ++i)
      if (Bits(frame, 161 + i, 1)) signals.push_back(i + 1);
    unsigned satellites = 0;
    for (unsigned i = 0; i < 64; ++i) satellites += static_cast<unsigned>(Bits(frame, 97 + i, 1));
    for (unsigned sat = 0; sat < satellites; ++sat) {
      int held = 0;
      for (size_t k = 0; k < signals.size(); ++k) {
        // The cell mask is one row of signals per satellite: with 4 signals, satellite index 2 and
        // signal index 1 have bit 193 + 9 = 202. Which satellites they are does not matter here,
        // just how many.
        const bool cell = Bits(frame, 193 + sat * signals.size() + k, 1) != 0;
        held += cell && (signals[k] == band2.first || signals[k] == band2.second);
      }
      both += held == 2;
    }
  }
  ASSERT_GT(both, 100);
  const std::string note = "The RINEX 2 files keep one signal per band: of " +
                           std::to_string(both) +
                           " satellite-epochs a second signal's phase, Doppler and C/N0 were "
                           "left out; convert to RINEX 3.02 to keep them.";
  EXPECT_NE(std::find(result.notes.begin(), result.notes.end(), note), result.notes.end())
      << ::testing::PrintToString(result.notes);
}

// 1230: the biases of the signals in its mask, in 0.02 m; the invalid value and the signals
// outside the mask have none; a message of another station changes nothing.
TEST(Rtcm3Biases, Message1230KeepsTheStationsGlonassCodePhaseBiases) {
  // One 16-bit value follows for each bit set in the mask, so values needs as many entries as mask
  // has ones, except where a message is cut short on purpose.
  const auto message = [](int station, unsigned mask, std::vector<int> values) {
    BitWriter w;
    w.Put(1230, 12).Put(station, 12).Put(0, 1).Put(0, 3).Put(mask, 4);
    for (int value : values) w.Put(value, 16);
    return RtcmFrame(w.Bytes());
  };
  auto state = NewState();
  // Mask 1011 names C1C, C2C and C2P, so the three values go to places 0, 2 and 3: 953 * 0.02 =
  // 19.06, the invalid -32768, and -25 * 0.02 = -0.5. The message of station 2 would set all four
  // to 0.02 if it were taken.
  ReadAll(*state, Join({message(1, 0b1011, {953, -32768, -25}), message(2, 0b1111, {1, 1, 1, 1})}));
  EXPECT_EQ(state->gloBiases[0], std::optional<double>(19.06));
  EXPECT_EQ(state->gloBiases[1], std::nullopt);
  EXPECT_EQ(state->gloBiases[2], std::nullopt);
  ASSERT_TRUE(state->gloBiases[3]);
  EXPECT_DOUBLE_EQ(*state->gloBiases[3], -0.5);
  // Cut short: the biases already kept stay.
  std::vector<uint8_t> shortMessage = message(1, 0b1111, {});
  ReadAll(*state, shortMessage);
  EXPECT_DOUBLE_EQ(*state->gloBiases[3], -0.5);
}

TEST_F(Rtcm3Recording, EpochsEndByTimeWhateverTheMessagesMix) {
  const uint32_t t0 = 176962000;  // GPS ms of week, Tuesday 01:09:22
  // For t0 this is 187744000 ms of the GLONASS week: day 2 and 14944000 ms, or 04:09:04. The day
  // goes from bit 27 up; the 86400000 ms of a day fit in the 27 bits below it.
  const auto gloField = [](uint32_t gpsMs) {
    const uint32_t glo = gpsMs - 18000 + 10800000;  // Moscow time, GLONASS day of week
    return (glo / 86400000) << 27 | glo % 86400000;
  };
  const LegacySat gps{5, 7, 1000000, -2000, 127, 70, 180, 150, -1900, 127, 160};
  const Msm4Cell cell{70, 512, 1000, 2000};
  const auto msmGps = [&](uint32_t ms, bool multiple) {
    return Msm4(1074, 1, ms, multiple, {7}, {2}, {cell});
  };
  const auto msmGlo = [&](uint32_t ms, bool multiple) {
    return Msm4(1084, 1, gloField(ms), multiple, {3}, {2}, {cell});
  };
  // BDS time is GPS time - 14 s; C60 is a BDS-3 satellite.
  const auto msmBds = [&](uint32_t ms, bool multiple) {
    return Msm4(1124, 1, ms - 14000, multiple, {12, 60}, {2}, {cell, cell});
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    std::vector<std::string> epochs;  // system letters of the satellites of each epoch
  };
  // In the first case each message has a time of its own. In the second no message says that it is
  // the last, so only a new time or the end of the file can close an epoch. In the third the
  // legacy sync flag leads on to MSM messages. The letters are in file order, BDS before GLONASS
  // although the stream sends GLONASS first.
  const Case cases[] = {
      {"legacy, then MSM, then legacy again",
       Join({Gps1004(1, t0, false, {gps}), msmGps(t0 + 1000, false), msmBds(t0 + 2000, false),
             Gps1004(1, t0 + 3000, false, {gps})}),
       {"G", "G", "CC", "G"}},
      {"the multiple-message bit on every message",
       Join({msmGps(t0, true), msmGlo(t0, true), msmBds(t0, true), msmGps(t0 + 1000, true),
             msmGlo(t0 + 1000, true)}),
       {"GCCR", "GR"}},
      {"legacy GPS with MSM of the other systems",
       Join({Gps1002(1, t0, true, {gps}), msmGlo(t0, true), msmBds(t0, false),
             Gps1002(1, t0 + 1000, true, {gps}), msmGlo(t0 + 1000, false)}),
       {"GCCR", "GR"}},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("mix") + std::to_string(&c - cases) + ".rtcm";
    WriteBytes((dir / name).string(), c.stream);
    ConversionRequest request;
    request.sourcePath = (dir / name).string();
    request.saveFolder = dir.string();
    request.stationName = "mix";
    request.sourceFormat = SourceFormat::kRtcm3;
    request.startWeek = 2240;
    request.startSeconds = t0 * 0.001;
    request.interval = 0.0;
    LeapSecondCarry leap;
    const ConversionResult result = ConvertRecording(request, leap, nullptr, platform::RealClock());
    ASSERT_EQ(result.code, 0) << c.what << ": " << result.message;
    const std::string text = ReadFile((dir / "mix.22o").string());
    for (const std::string& problem : LintObservationFile(text).problems)
      ADD_FAILURE() << c.what << ": " << problem;
    std::vector<std::string> epochs;
    for (const std::string& line : SplitLines(text)) {
      // An epoch line opens a new string and each satellite line adds its letter. Header lines can
      // start with capitals too, but they come before the first '>' while the list is still empty.
      if (line.rfind("> ", 0) == 0)
        epochs.emplace_back();
      else if (!epochs.empty() && line.size() > 3 &&
               std::isupper(static_cast<unsigned char>(line[0])))
        epochs.back() += line[0];
    }
    EXPECT_EQ(epochs, c.epochs) << c.what;
    if (&c == &cases[0]) {
      EXPECT_NE(text.find("\nC60 "), std::string::npos) << "BDS-3";
    }
    // A stream that names no receiver or antenna leaves their fields blank.
    EXPECT_NE(text.find(std::string(60, ' ') + "REC # / TYPE / VERS"), std::string::npos);
    EXPECT_NE(text.find(std::string(60, ' ') + "ANT # / TYPE"), std::string::npos);
  }
}

// 1019 fields by their published widths, in order from the satellite id.
TEST_F(Rtcm3Recording, GpsEphemerisFlagsAsBroadcast) {
  ASSERT_EQ(Convert("qzsl6tool_20221213-010900_oem729.rtcm", 2240, 176962.0).code, 0);
  // The enumerators index both kWidths and the values read with it, so the two lists must keep the
  // same order and length, 30 entries each.
  enum Field {
    kPrn,
    kWeek,
    kUraIndex,
    kCodeOnL2,
    kIdot,
    kIode,
    kToc,
    kAf2,
    kAf1,
    kAf0,
    kIodc,
    kCrs,
    kDeltaN,
    kM0,
    kCuc,
    kE,
    kCus,
    kSqrtA,
    kToe,
    kCic,
    kOmega0,
    kCis,
    kI0,
    kCrc,
    kOmega,
    kOmegaDot,
    kTgd,
    kHealth,
    kL2P,
    kFit
  };
  constexpr unsigned kWidths[] = {6,  10, 4,  2,  14, 8,  16, 8,  16, 22, 10, 16, 16, 32, 16,
                                  32, 16, 32, 16, 16, 32, 16, 32, 16, 32, 24, 8,  6,  1,  1};
  // Metres by URA index 0 to 14; index 15 has no entry and is expected as 32767 in the file.
  constexpr double kUra[] = {2, 2.8, 4, 5.7, 8, 11.3, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096};
  struct Expected {
    int codes, health, fit;
    double accuracy;
  };
  // A navigation record shows toc as a clock time, so the key takes it modulo a day: a field of
  // 11250 is 180000 s of the week and 7200 s, 02:00, of its day. A message repeated for the same
  // satellite and time overwrites its entry.
  std::map<std::pair<int, int>, Expected> expected;  // PRN and toc
  for (const auto& frame :
       RtcmFramesOf(ReadBytes(kFixtures + "qzsl6tool_20221213-010900_oem729.rtcm"))) {
    if (Bits(frame, 24, 12) != 1019) continue;
    std::vector<uint64_t> v;
    unsigned pos = 36;
    for (unsigned width : kWidths) {
      v.push_back(Bits(frame, pos, width));
      pos += width;
    }
    const int iodc = static_cast<int>(v[kIodc]);
    // Fit flag 0: four hours; 1: by the IODC (six hours in most uploads).
    const int fit = v[kFit] == 0                                  ? 4
                    : iodc >= 240 && iodc <= 247                  ? 8
                    : (iodc >= 248 && iodc <= 255) || iodc == 496 ? 14
                                                                  : 6;
    expected[{static_cast<int>(v[kPrn]), static_cast<int>(v[kToc] * 16 % 86400)}] = {
        static_cast<int>(v[kCodeOnL2]), static_cast<int>(v[kHealth]), fit,
        v[kUraIndex] < 15 ? kUra[v[kUraIndex]] : 32767.0};
  }
  ASSERT_FALSE(expected.empty());
  const std::vector<std::string> lines = SplitLines(ReadFile((dir / "base.22n").string()));
  int compared = 0;
  // Each GPS record takes eight lines, so seven more must follow its first. Lines that do not
  // start with G and a digit, the header among them, are passed by.
  for (size_t i = 0; i + 7 < lines.size(); ++i) {
    const std::string& first = lines[i];
    if (first.size() < 80 || first[0] != 'G' || !std::isdigit(static_cast<unsigned char>(first[1])))
      continue;
    const int toc = std::stoi(first.substr(15, 2)) * 3600 + std::stoi(first.substr(18, 2)) * 60 +
                    std::stoi(first.substr(21, 2));
    const auto e = expected.find({std::stoi(first.substr(1, 2)), toc});
    ASSERT_NE(e, expected.end()) << first;
    EXPECT_EQ(std::stod(lines[i + 5].substr(23, 19)), e->second.codes) << first;
    EXPECT_EQ(std::stod(lines[i + 6].substr(4, 19)), e->second.accuracy) << first;
    EXPECT_EQ(std::stod(lines[i + 6].substr(23, 19)), e->second.health) << first;
    EXPECT_EQ(std::stod(lines[i + 7].substr(23, 19)), e->second.fit) << first;
    ++compared;
  }
  EXPECT_GT(compared, 5);
}

// Metres throughout: c1 is the full L1 pseudorange, and the other three values are differences to
// be added to it.
struct DcdSatellite {
  double c1, l1pd, c2diff, l2pd;
  bool hasL2;
};

// gpsd's reference decode: "SV= n, ... r=..., pd=..., amb=..." lines of one Type 1004 block.
std::map<int, DcdSatellite> ReadDcd1004(const std::string& text, const std::string& tow) {
  std::map<int, DcdSatellite> out;
  std::istringstream in(text);
  std::string line;
  bool inBlock = false;
  while (std::getline(in, line)) {
    if (line.rfind("RTCM3", 0) == 0) {
      // A line starting with RTCM3 opens the next message. Once satellites have been collected it
      // ends the wanted block, so a later block with the same time is not mixed in.
      if (inBlock && !out.empty()) break;
      inBlock = false;
      continue;
    }
    if (line.find("TOW=" + tow) != std::string::npos &&
        line.find("GPS-Sats") != std::string::npos) {
      inBlock = true;
      continue;
    }
    if (!inBlock || line.find("SV=") == std::string::npos) continue;
    const int sv = std::atoi(line.c_str() + line.find("SV=") + 3);
    // Gives up to 16 characters after the key, from which atof takes the leading number. from
    // keeps the search for L2 values behind the L1 ones, since both use the keys r= and pd=.
    auto num = [&](size_t from, const char* key) {
      const size_t at = line.find(key, from);
      return at == std::string::npos ? std::string() : line.substr(at + std::strlen(key), 16);
    };
    const size_t l2 = line.find("L2 (");
    DcdSatellite s{};
    s.c1 = std::atof(num(0, "amb=").c_str()) + std::atof(num(0, "r=").c_str());
    s.l1pd = std::atof(num(0, "pd=").c_str());
    const std::string r2 = num(l2, "r=");
    // An L2 range text with a minus sign marks the satellite as having no L2, and its L2 values
    // are then not compared.
    s.hasL2 = r2.find('-') == std::string::npos;
    s.c2diff = std::atof(r2.c_str());
    s.l2pd = std::atof(num(l2, "pd=").c_str());
    out[sv] = s;
  }
  return out;
}

TEST_F(Rtcm3Recording, LegacyRecordingAfterCommentLinesMatchesTheReferenceDecode) {
  const ConversionResult result = Convert("gpsd_rtcm3-2.log", 1631, 194204.0);
  ASSERT_EQ(result.code, 0) << result.message;
  const std::string text = ReadFile((dir / "base.11o").string());
  const LintReport lint = LintObservationFile(text);
  for (const std::string& problem : lint.problems) ADD_FAILURE() << problem;
  const RinexObsTable table = ReadRinexObsTable(text);
  const std::string dcd = ReadFile(kFixtures + "gpsd_rtcm3-2.dcd");
  int compared = 0;
  for (const char* tow : {"194204.000", "194212.000"}) {
    const auto expected = ReadDcd1004(dcd, tow);
    ASSERT_FALSE(expected.empty()) << tow;
    const auto epoch = table.find(EpochKey(std::atof(tow)));
    ASSERT_NE(epoch, table.end()) << tow;
    for (const auto& [sv, e] : expected) {
      char sat[8];
      std::snprintf(sat, sizeof sat, "G%02d", sv);
      const auto s = epoch->second.find(sat);
      ASSERT_NE(s, epoch->second.end()) << sat;
      EXPECT_NEAR(s->second.at("C1C").value, e.c1, 0.0011) << sat;
      EXPECT_NEAR(s->second.at("L1C").value, (e.c1 + e.l1pd) / (kC / 1575.42e6), 0.0011) << sat;
      if (!e.hasL2) continue;
      EXPECT_NEAR(s->second.at("C2W").value, e.c1 + e.c2diff, 0.0011) << sat;
      EXPECT_NEAR(s->second.at("L2W").value, (e.c1 + e.l2pd) / (kC / 1227.60e6), 0.0011) << sat;
      ++compared;
    }
  }
  EXPECT_GT(compared, 15);
  // 1012 closes each epoch: GLONASS satellites sit in the same epochs.
  int glonass = 0;
  // The epoch is sure to be found here, as the loop above has already asserted it.
  for (const auto& [sat, values] : table.find(EpochKey(194204.0))->second) glonass += sat[0] == 'R';
  EXPECT_GE(glonass, 6);
  EXPECT_NE(text.find(" 4581694.6288   556114.3725  4389358.4678"), std::string::npos);
}

// The start time only picks the week: from three days before the data to three days after, both
// real streams (MSM and legacy, each with GLONASS first, the legacy one's 1012 without its day)
// give byte for byte the files of the exact start.
TEST_F(Rtcm3Recording, AStartTimeDaysOffGivesTheFilesOfTheExactStart) {
  struct Recording {
    const char* fixture;
    int week;
    double firstGps;
  };
  constexpr double kHour = 3600.0;
  for (const Recording& r : {Recording{"qzsl6tool_20221213-010900_oem729.rtcm", 2240, 176963.0},
                             Recording{"gpsd_rtcm3-2.log", 1631, 194204.0}}) {
    std::map<std::string, std::string> exact;
    // The exact start must come first, since it fills the map that the others are compared with.
    for (const double late :
         {0.0, 12.5 * kHour, 13 * kHour, 24 * kHour, -13 * kHour, 72 * kHour, -72 * kHour}) {
      ConversionRequest request;
      request.sourcePath = kFixtures + r.fixture;
      request.saveFolder = (dir / "out").string();
      fs::create_directories(request.saveFolder);
      request.stationName = "base";
      request.sourceFormat = SourceFormat::kRtcm3;
      // Counted in seconds from the start of week 0, so that an offset can cross a week: 72 hours
      // before 176963 s is -82237 s, which floor turns into week 2239 and 522563 s.
      const double start = r.week * 604800.0 + r.firstGps + late;
      request.startWeek = static_cast<int>(std::floor(start / 604800.0));
      request.startSeconds = start - *request.startWeek * 604800.0;
      // A fixed clock, because the file header holds the date of the run and the files are
      // compared byte for byte.
      const platform::ManualClock clock(std::chrono::system_clock::from_time_t(1734352200));
      LeapSecondCarry leap;
      const ConversionResult result = ConvertRecording(request, leap, nullptr, clock);
      ASSERT_EQ(result.code, 0) << r.fixture << " " << late << ": " << result.message;
      EXPECT_TRUE(result.notes.empty()) << r.fixture << " " << late << ": " << result.notes[0];
      std::map<std::string, std::string> files;
      for (const fs::directory_entry& entry : fs::directory_iterator(request.saveFolder))
        files[entry.path().filename().string()] = ReadFile(entry.path().string());
      // Removed before the next start, so that a file which that run fails to write cannot be
      // found from this one.
      fs::remove_all(request.saveFolder);
      if (late == 0.0) {
        exact = files;
        continue;
      }
      ASSERT_EQ(files.size(), exact.size()) << r.fixture << " " << late;
      for (const auto& [name, text] : exact)
        EXPECT_EQ(files[name], text) << r.fixture << " " << late << ": " << name;
    }
  }
}

// From the command line the receiver log's first message gives the start: with it hours or
// days away, and the stream across the end of a week (an epoch at time of week 0.000), the
// files are those of the exact start.
TEST_F(Rtcm3Recording, CommandLineStartFromALogDaysAwayGivesTheFilesOfTheExactStart) {
  constexpr int kWeek = 2240;
  constexpr double kFirstGps = kWeek * 604800.0 + 176963.0;
  constexpr double kWeekEnd = (kWeek + 1) * 604800.0;
  struct Case {
    double shift;    // the stream moved by this many seconds
    double logLate;  // the log's first message after the stream's first GPS time
  };
  // The last three cases move the stream so that its first GPS time is 30 s before the end of week
  // 2240. The log then starts together with the stream, a day into the new week, or three days
  // before the stream.
  const Case cases[] = {{0.0, 13 * 3600.0},
                        {0.0, -13 * 3600.0},
                        {kWeekEnd - 30.0 - kFirstGps, 0.0},
                        {kWeekEnd - 30.0 - kFirstGps, 30.0 + 86400.0},
                        {kWeekEnd - 30.0 - kFirstGps, -3 * 86400.0}};
  const std::string program = std::string(ZELMOR_BIN_DIR) + "/obsmill";
  for (const Case& c : cases) {
    RtcmStream stream(ReadBytes(kFixtures + "qzsl6tool_20221213-010900_oem729.rtcm"), kWeek);
    stream.Shift(c.shift);
    const std::string source = (dir / "base.rtcm").string();
    WriteBytes(source, stream.Bytes());
    const double logStart = kFirstGps + c.shift + c.logLate;
    const int logWeek = static_cast<int>(std::floor(logStart / 604800.0));
    const std::string log = (dir / "rover.dat").string();
    // An empty range message is enough, as only the time of the log's first message is wanted.
    WriteBytes(
        log,
        RangeFrame(static_cast<uint16_t>(logWeek),
                   static_cast<uint32_t>(std::llround((logStart - logWeek * 604800.0) * 1000.0)),
                   {}));
    for (const char* folder : {"cli", "exact"}) fs::create_directories(dir / folder);
    const std::string outDir = (dir / "cli").string();
    // posix_spawn takes writable pointers and a null at the end. They point into program, source,
    // outDir and log, which must live until the call.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(source.c_str()), const_cast<char*>(outDir.c_str()),
                               const_cast<char*>(log.c_str()), nullptr};
    pid_t pid = 0;
    // Zero only says that the program was started, so its exit status is checked separately after
    // waitpid.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.logLate;

    ConversionRequest exact;
    exact.sourcePath = source;
    exact.saveFolder = (dir / "exact").string();
    exact.stationName = "base";
    exact.sourceFormat = SourceFormat::kRtcm3;
    const double start = kFirstGps + c.shift;
    exact.startWeek = static_cast<int>(std::floor(start / 604800.0));
    exact.startSeconds = start - *exact.startWeek * 604800.0;
    LeapSecondCarry leap;
    ASSERT_EQ(ConvertRecording(exact, leap, nullptr, platform::RealClock()).code, 0);
    // The header's program date is the PC clock's.
    const auto body = [](const std::string& text) {
      // The label has 19 characters and a newline follows, so 20 further on is the start of the
      // next line. Everything before it, the version line included, is left out of the comparison.
      const size_t pgm = text.find("PGM / RUN BY / DATE");
      return pgm == std::string::npos ? text : text.substr(pgm + 20);
    };
    int compared = 0;
    // Driven by the files of the exact start, so the program must give the same names: base.rtcm
    // and stationName both lead to 'base'.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "exact")) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(body(ReadFile((dir / "cli" / name).string())),
                body(ReadFile(entry.path().string())))
          << c.shift << " " << c.logLate << ": " << name;
      ++compared;
    }
    EXPECT_GE(compared, 2);
    for (const char* folder : {"cli", "exact"}) fs::remove_all(dir / folder);
  }
}

TEST_F(Rtcm3Recording, CommandLineRetriesAsRtcmWithTheWeekOfTheReceiverLog) {
  const std::string log = (dir / "rover.dat").string();
  // The log starts at 176000 s, 962 s before the start time the other tests give for this
  // recording. It supplies week 2240, since the command line names none.
  WriteBytes(log, RangeFrame(2240, 176000000, {}));
  fs::create_directories(dir / "out");
  const std::string source = (dir / "base_0001.rtcm").string();
  fs::copy_file(kFixtures + "qzsl6tool_20221213-010900_oem729.rtcm", source);
  const std::string program = std::string(ZELMOR_BIN_DIR) + "/obsmill";
  const std::string outDir = (dir / "out").string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(source.c_str()),
                             const_cast<char*>(outDir.c_str()), const_cast<char*>(log.c_str()),
                             nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The output takes its name from the source file, base_0001, and its year from the data.
  EXPECT_TRUE(fs::exists(dir / "out" / "base_0001.22o"));
}

}  // namespace
