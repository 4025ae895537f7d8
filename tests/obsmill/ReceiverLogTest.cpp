#include "obsmill/InputDecoderState.h"
#include "obsmill/ReceiverLogDecoder.h"
#include "obsmill/ReceiverLogReader.h"
#include "obsmill/SatelliteNumbers.h"
#include "stationdesk/core/BinaryCommandFrame.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "tests/obsmill/LogFrameBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

namespace {

constexpr uint16_t kWeek = 2300;

class ReceiverLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDecoderState(*state);
    state->prnMappingA = true;
  }

  // Reads every frame of the bytes; returns the results in order.
  std::vector<DecodeResult> ReadAll(const std::vector<uint8_t>& bytes) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<DecodeResult> results;
    for (int guard = 0; guard < 1000; ++guard) {
      state->currentWeek = 0;
      state->currentSeconds.reset();
      const DecodeResult r = ReadReceiverLogFrame(*state, in);
      if (r == DecodeResult::kEndOfFile) break;
      results.push_back(r);
      if (state->currentSeconds) lastSeconds = *state->currentSeconds;
    }
    return results;
  }

  const SatObservation* Find(int satellite) const {
    for (int i = 0; i < state->epoch.count; ++i) {
      if (state->epoch.records[i].satellite == satellite) return &state->epoch.records[i];
    }
    return nullptr;
  }

  std::unique_ptr<InputDecoderState> state = std::make_unique<InputDecoderState>();
  double lastSeconds = 0.0;
};

// systemField as in the status word: 0 GPS, 1 GLONASS, 3 Galileo, 4 BDS.
RangeObsSpec Observation(unsigned systemField, uint16_t prn, unsigned signal = 0) {
  RangeObsSpec o;
  o.prn = prn;
  o.status = StatusWord(systemField, signal);
  return o;
}

RangeObsSpec Gps(uint16_t prn, unsigned signal = 0, float lock = 100.0f) {
  RangeObsSpec o = Observation(0, prn, signal);
  o.lockTime = lock;
  return o;
}

TEST_F(ReceiverLog, RangeValuesLandInTheirSlots) {
  RangeObsSpec l1 = Gps(5);
  l1.pseudorange = 21131353.977;
  l1.adr = -111046086.25;
  l1.doppler = -1404.125f;
  l1.cn0 = 49.5f;
  RangeObsSpec l2 = Gps(5, 9);
  l2.pseudorange = 21131354.5;
  RangeObsSpec noParity = Gps(7);
  noParity.status = StatusWord(0, 0, false, true, false);
  EXPECT_EQ(ReadAll(RangeFrame(kWeek, 1000, {l1, l2, noParity})),
            std::vector<DecodeResult>{DecodeResult::kEpoch});
  const SatObservation* g05 = Find(5);
  ASSERT_NE(g05, nullptr);
  EXPECT_EQ(g05->pseudorange[0], 21131353.977);
  EXPECT_EQ(g05->phase[0], 111046086.25);
  EXPECT_EQ(g05->doppler[0], -1404.125f);
  EXPECT_EQ(g05->strength[0], 198.0);
  EXPECT_EQ(g05->pseudorange[1], 21131354.5);
  const SatObservation* g07 = Find(7);
  ASSERT_NE(g07, nullptr);
  EXPECT_EQ(g07->lli[0], 2);
  EXPECT_EQ(g07->phase[0], 0.0);
  EXPECT_EQ(state->epoch.time, 1.0);
}

// Each receiver signal type under its RINEX code (system field: 0 GPS, 1 GLONASS).
TEST_F(ReceiverLog, SignalTypesKeepTheirOwnCodes) {
  struct Case {
    unsigned system, signal;
    int satellite, slot;
    const char* code;
  };
  // The family's published signal types: L2C (M) is 2S; B3I of D1 (type 2) and D2 (type 6)
  // satellites is 6I, in the second slot, or in the third when B2I holds the second.
  const Case cases[] = {
      {0, 0, 5, 0, "1C"},      {0, 5, 6, 1, "2P"},       {0, 9, 7, 1, "2W"},
      {0, 17, 8, 1, "2S"},     {1, 1, 68 + 2, 1, "2C"},  {1, 5, 68 + 3, 1, "2P"},
      {4, 0, 32 + 9, 0, "1I"}, {4, 2, 32 + 9, 1, "6I"},  {4, 4, 32 + 2, 0, "1I"},
      {4, 6, 32 + 2, 1, "6I"}, {4, 1, 32 + 11, 1, "7I"}, {4, 2, 32 + 11, 2, "6I"}};
  std::vector<RangeObsSpec> observations;
  for (const Case& c : cases) {
    const int prn = c.system == 1   ? c.satellite - 30
                    : c.system == 4 ? c.satellite - 32
                                    : c.satellite;
    RangeObsSpec o = Observation(c.system, static_cast<uint16_t>(prn), c.signal);
    o.pseudorange = 21000000.0;
    o.lockTime = 100.0f;
    observations.push_back(o);
  }
  state->prnMappingA = true;
  ReadAll(RangeFrame(kWeek, 1000, observations));
  for (const Case& c : cases) {
    const SatObservation* record = Find(c.satellite);
    ASSERT_NE(record, nullptr) << c.satellite;
    EXPECT_EQ(std::string(ObsCodeText(record->code[c.slot])), c.code)
        << c.system << " " << c.signal;
  }
}

// With a second antenna the third slot is that antenna's: a B3I after a B2I keeps out of it.
TEST_F(ReceiverLog, B3iKeepsOutOfTheSecondAntennasSlot) {
  std::vector<RangeObsSpec> observations = {Observation(4, 11, 1), Observation(4, 11, 2)};
  for (RangeObsSpec& o : observations) {
    o.pseudorange = 21000000.0;
    o.lockTime = 100.0f;
  }
  state->prnMappingA = true;
  state->secondAntenna = true;
  ReadAll(RangeFrame(kWeek, 1000, observations));
  const SatObservation* record = Find(32 + 11);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::string(ObsCodeText(record->code[1])), "7I");
  EXPECT_EQ(record->code[2], 0);
}

TEST_F(ReceiverLog, FramesOfOneTimeExtendTheEpoch) {
  std::vector<uint8_t> bytes;
  Append(bytes, RangeFrame(kWeek, 1000, {Gps(1)}));
  Append(bytes, RangeFrame(kWeek, 1000, {Gps(2)}));
  ReadAll(bytes);
  EXPECT_EQ(state->epoch.count, 2);
  const uint32_t serial = state->epochSerial;
  ReadAll(RangeFrame(kWeek, 1050, {Gps(3)}));
  EXPECT_EQ(state->epoch.count, 1);
  EXPECT_NE(state->epochSerial, serial);
  // Count 0: nothing changes.
  EXPECT_EQ(ReadAll(RangeFrame(kWeek, 9000, {})), std::vector<DecodeResult>{DecodeResult::kEpoch});
  EXPECT_EQ(state->epoch.time, 1.05);
}

TEST_F(ReceiverLog, CompressedPairWithinAMillisecondIsOneEpoch) {
  RangeObsSpec a = Gps(1);
  RangeObsSpec b = Gps(2);
  std::vector<uint8_t> bytes;
  Append(bytes, RangeCmpFrame(kWeek, 1000, {a}));
  ReadAll(bytes);
  // Header times are whole milliseconds: the tolerance (1 ms) is inclusive.
  ReadAll(RangeCmpFrame(kWeek, 1001, {b}));
  EXPECT_EQ(state->epoch.count, 2);
}

TEST_F(ReceiverLog, CompressedPhaseUnwrapsAgainstThePseudorange) {
  RangeObsSpec o = Gps(9);
  o.pseudorange = 23802586.3203125;
  const double lambda = CarrierWavelength(9, 0, 0);
  const double trueAdr = -o.pseudorange / lambda + 12.5;
  // The 32-bit field holds the ADR modulo 2^24 cycles.
  o.adr = trueAdr - std::round(trueAdr / 16777216.0) * 16777216.0;
  ReadAll(RangeCmpFrame(kWeek, 2000, {o}));
  const SatObservation* g09 = Find(9);
  ASSERT_NE(g09, nullptr);
  EXPECT_NEAR(g09->phase[0], -trueAdr, 1.0 / 256);
  EXPECT_NEAR(g09->pseudorange[0], o.pseudorange, 1.0 / 128);
  EXPECT_EQ(g09->strength[0], 180.0);
}

TEST_F(ReceiverLog, CycleSlipFromAFallingLockTime) {
  ReadAll(RangeFrame(kWeek, 1000, {Gps(4, 0, 50.0f)}));
  EXPECT_EQ(Find(4)->lli[0] & 1, 0);
  ReadAll(RangeFrame(kWeek, 2000, {Gps(4, 0, 51.0f)}));
  EXPECT_EQ(Find(4)->lli[0] & 1, 0);
  ReadAll(RangeFrame(kWeek, 3000, {Gps(4, 0, 0.5f)}));
  EXPECT_EQ(Find(4)->lli[0] & 1, 1);
  ReadAll(RangeCmpFrame(kWeek, 4000, {Gps(4, 0, 1.5f)}));
  EXPECT_EQ(Find(4)->lli[0] & 1, 0);
  ReadAll(RangeCmpFrame(kWeek, 5000, {Gps(4, 0, 0.25f)}));
  EXPECT_EQ(Find(4)->lli[0] & 1, 1);
}

// Galileo signals (types 2 E1C, 12 E5a, 17 E5b, 6 E6B) take the free slots in tracking order,
// each under its own code; a signal that changes slots keeps its own lock time.
TEST_F(ReceiverLog, GalileoSignalsTakeTheFreeSlotsUnderTheirOwnCodes) {
  const auto galileo = [](unsigned signal, float lock) {
    RangeObsSpec o = Observation(3, 3, signal);
    o.lockTime = lock;
    return o;
  };
  const auto code = [](const char* text) {
    int band = 0;
    return ObsCodeFromText(text, band);
  };
  state->prnMappingA = false;
  ReadAll(
      RangeFrame(kWeek, 1000, {galileo(2, 50), galileo(12, 50), galileo(17, 50), galileo(6, 50)}));
  const SatObservation* e03 = Find(94);
  ASSERT_NE(e03, nullptr);
  EXPECT_EQ(std::vector<int>(e03->code.begin(), e03->code.begin() + 3),
            (std::vector<int>{code("1C"), code("5Q"), code("7Q")}));
  // E5a lost: E5b moves into the second slot with no slip, E6B follows it.
  ReadAll(RangeFrame(kWeek, 2000, {galileo(2, 51), galileo(17, 51), galileo(6, 51)}));
  e03 = Find(94);
  EXPECT_EQ(std::vector<int>(e03->code.begin(), e03->code.begin() + 3),
            (std::vector<int>{code("1C"), code("7Q"), code("6B")}));
  EXPECT_EQ(e03->lli[1] & 1, 0);
  EXPECT_EQ(e03->lli[2] & 1, 0);
  // A dual-antenna recording keeps the third slot for the second antenna.
  state->secondAntenna = true;
  ReadAll(RangeFrame(kWeek, 3000, {galileo(2, 52), galileo(12, 52), galileo(17, 52)}));
  e03 = Find(94);
  EXPECT_EQ(e03->code[1], code("5Q"));
  EXPECT_EQ(e03->code[2], 0);
}

// The second antenna's Galileo E1 in the third slot keeps its phase on its own carrier.
TEST_F(ReceiverLog, SecondAntennaGoesToSlotTwoAndGalileoThereKeepsItsOwnCarrier) {
  RangeObsSpec gps = Gps(6);
  gps.status = StatusWord(0, 0, true);
  RangeObsSpec gal;
  gal.prn = 70;  // E01 under mapping A
  gal.status = StatusWord(3, 1, true);
  gal.pseudorange = 24000000.0;
  ReadAll(RangeCmpFrame(kWeek, 1000, {gps, gal}));
  EXPECT_NE(Find(6)->pseudorange[2], 0.0);
  EXPECT_EQ(Find(6)->pseudorange[0], 0.0);
  const SatObservation* e01 = Find(92);
  ASSERT_NE(e01, nullptr);
  const double e1 = 299792458.0 / 1575.42e6;
  EXPECT_LT(std::fabs(e01->phase[2] * e1 - gal.pseudorange), 4194304.0 * e1);
  EXPECT_EQ(std::fmod(e01->phase[2] + gal.adr, 8388608.0), 0.0);
}

TEST_F(ReceiverLog, OutOfRangeReceiverPrnsAreDropped) {
  ReadAll(RangeFrame(kWeek, 1000,
                     {Observation(4, 196), Observation(1, 62), Observation(3, 3, 1),
                      Observation(4, 5), Observation(4, 224)}));
  // GLONASS 62 and BDS 224 have no numbers; BDS 196 is C36, Galileo 3 is E03.
  ASSERT_EQ(state->epoch.count, 3);
  EXPECT_NE(Find(135), nullptr);
  EXPECT_NE(Find(94), nullptr);
  EXPECT_NE(Find(37), nullptr);  // C05
}

TEST_F(ReceiverLog, BrokenFramesAreSkippedAndReadingGoesOn) {
  std::vector<uint8_t> badCrc = RangeFrame(kWeek, 1000, {Gps(1)});
  badCrc[40] ^= 0xFF;
  // A count that 32-bit arithmetic would wrap: 44 * 0x5D1745D2 + 32 overflows to a small value.
  LogFrameBuilder huge(43, kWeek, 1000);
  huge.U32(0x5D1745D2u).Zeros(44);
  // A body above 8160 bytes is refused without being read.
  std::vector<uint8_t> tooLong = {0xAA, 0x44, 0x12, 28, 43, 0, 0, 0, 0xE1, 0x1F};
  // A command reply with a 10-byte header must not swallow the next frame.
  const std::vector<uint8_t> replyPayload = {3, 1, 1, 'A', 'B', 'C'};
  const std::vector<uint8_t> reply = BuildCommandFrame(0x6668, replyPayload);
  // An ASCII log in binary framing (format bits set) is ignored.
  LogFrameBuilder ascii(43, kWeek, 1000);
  ascii.U32(0).MessageType(0x10);
  std::vector<uint8_t> bytes;
  Append(bytes, badCrc);
  Append(bytes, huge.Build());
  Append(bytes, tooLong);
  Append(bytes, reply);
  Append(bytes, ascii.Build());
  Append(bytes, RangeFrame(kWeek, 2000, {Gps(8)}));
  const std::vector<DecodeResult> results = ReadAll(bytes);
  const std::vector<DecodeResult> expected = {DecodeResult::kBadMessage, DecodeResult::kBadMessage,
                                              DecodeResult::kBadMessage, DecodeResult::kNothing,
                                              DecodeResult::kNothing,    DecodeResult::kEpoch};
  EXPECT_EQ(results, expected);
  ASSERT_NE(Find(8), nullptr);
}

TEST_F(ReceiverLog, FrameCutByTheEndOfTheFile) {
  std::vector<uint8_t> frame = RangeFrame(kWeek, 1000, {Gps(1)});
  frame.resize(frame.size() - 3);
  // No epoch, and no bad message: the recording just ends (its bytes are hunted through).
  for (DecodeResult r : ReadAll(frame)) EXPECT_EQ(r, DecodeResult::kNothing);
}

TEST_F(ReceiverLog, MarkTime) {
  EXPECT_EQ(ReadAll(MarkTimeFrame(kWeek, 5000, 4.25)),
            std::vector<DecodeResult>{DecodeResult::kEventMark});
  EXPECT_EQ(lastSeconds, 4.25);
  EXPECT_EQ(ReadAll(MarkTimeFrame(kWeek, 5000, 4.25, 2)),
            std::vector<DecodeResult>{DecodeResult::kBadMessage});
  // Shorter than its fields: refused, not read from stale bytes.
  LogFrameBuilder shortMark(231, kWeek, 5000);
  shortMark.U32(kWeek).F64(4.25);
  EXPECT_EQ(ReadAll(shortMark.Build()), std::vector<DecodeResult>{DecodeResult::kBadMessage});
}

TEST_F(ReceiverLog, StationMessages) {
  LogFrameBuilder badPos(42, kWeek, 1000);
  badPos.U32(1).U32(16).F64(32.6).F64(-85.5).F64(200).F32(-29.0f).Zeros(40);
  EXPECT_EQ(ReadAll(badPos.Build()), std::vector<DecodeResult>{DecodeResult::kNothing});
  EXPECT_EQ(state->station.x, 0.0);
  LogFrameBuilder pos(42, kWeek, 1000);
  pos.U32(0).U32(16).F64(32.6).F64(-85.5).F64(200).F32(-29.0f).Zeros(40);
  EXPECT_EQ(ReadAll(pos.Build()), std::vector<DecodeResult>{DecodeResult::kStationInfo});
  double x, y, z;
  GeodeticToEcef(32.6 * M_PI / 180, -85.5 * M_PI / 180, 171.0, x, y, z);
  EXPECT_NEAR(state->station.x, x, 1e-6);
  EXPECT_NEAR(state->station.z, z, 1e-6);
  LogFrameBuilder antenna(1421, kWeek, 1000);
  antenna.U32(7).U32(0).F32(1.5f);
  EXPECT_EQ(ReadAll(antenna.Build()), std::vector<DecodeResult>{DecodeResult::kStationInfo});
  EXPECT_EQ(state->station.antennaType, "ADVNULLANTENNA");
  LogFrameBuilder antenna3(1421, kWeek, 1000);
  antenna3.U32(3).U32(0).F32(1.5f);
  ReadAll(antenna3.Build());
  EXPECT_EQ(state->station.antennaType, "QZVHN4603");
  EXPECT_EQ(state->station.antennaHeight, 1.5f);
  LogFrameBuilder version(37, kWeek, 1000);
  version.U32(1).Text("ABCD\nEFG", 20).Text("SN123", 24).Text("1.2\x01", 56);
  EXPECT_EQ(ReadAll(version.Build()), std::vector<DecodeResult>{DecodeResult::kStationInfo});
  EXPECT_EQ(state->station.receiverType, "ABCD_EFG");
  EXPECT_EQ(state->station.receiverNumber, "SN123");
  EXPECT_EQ(state->station.receiverVersion, "1.2_");
}

TEST_F(ReceiverLog, RepeatedEphemerisIsNothingNew) {
  LogFrameBuilder eph(7, kWeek, 1000);
  eph.U32(12).F64(1000).U32(0).U32(10).U32(10).U32(kWeek).U32(kWeek).F64(7200);
  eph.F64(26560000.0).Zeros(208 - 48 + 8);
  eph.F64(2.0);  // URA metres
  ASSERT_EQ(eph.BodySize(), 224u);
  EXPECT_EQ(ReadAll(eph.Build()), std::vector<DecodeResult>{DecodeResult::kEphemeris});
  EXPECT_EQ(state->lastEphemerisSatellite, 12);
  EXPECT_EQ(state->kepler[12].toe, 7200.0);
  EXPECT_EQ(ReadAll(eph.Build()), std::vector<DecodeResult>{DecodeResult::kNothing});
}

// Subframes 1-3 as ten 24-bit words each, built with the shared bit writer.
std::vector<uint8_t> RawSubframes(int week10, double toe) {
  std::vector<uint8_t> sf(90, 0);
  for (int i = 0; i < 3; ++i) {
    uint8_t* s = sf.data() + 30 * i;
    SetBits(s, 0, 8, 0x8B);
    SetBits(s, 43, 3, static_cast<uint32_t>(i + 1));
  }
  SetBits(sf.data(), 48, 10, static_cast<uint32_t>(week10));
  SetBits(sf.data() + 30, 184, 8, 0xA1);  // sqrt(A) high byte
  SetBits(sf.data() + 30, 216, 16, static_cast<uint32_t>(toe / 16));
  return sf;
}

TEST_F(ReceiverLog, RawSubframesResolveTheTenBitWeek) {
  LogFrameBuilder raw(41, 2300, 1000);
  raw.U32(3).U32(2300).U32(1000);
  for (uint8_t b : RawSubframes(2300 % 1024, 7200)) raw.U8(b);
  EXPECT_EQ(ReadAll(raw.Build()), std::vector<DecodeResult>{DecodeResult::kEphemeris});
  EXPECT_EQ(state->kepler[3].week, 2300);
  EXPECT_EQ(state->kepler[3].toe, 7200.0);
  LogFrameBuilder wrongOrder(41, 2300, 1000);
  wrongOrder.U32(4).U32(2300).U32(1000);
  std::vector<uint8_t> sf = RawSubframes(252, 0);
  SetBits(sf.data() + 30, 43, 3, 4);
  for (uint8_t b : sf) wrongOrder.U8(b);
  EXPECT_EQ(ReadAll(wrongOrder.Build()), std::vector<DecodeResult>{DecodeResult::kBadMessage});
}

TEST(ReceiverLogTable, IdsUniqueAscendingAndBodiesFitTheBuffer) {
  size_t count = 0;
  const ReceiverLogMessage* rows = ReceiverLogMessages(count);
  std::set<int> ids;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_TRUE(ids.insert(rows[i].id).second) << rows[i].id;
    if (i > 0) {
      EXPECT_LT(rows[i - 1].id, rows[i].id);
    }
    EXPECT_LE(rows[i].minBody, kMaxReceiverLogBody);
  }
}

}  // namespace

namespace {

TEST_F(ReceiverLog, RealVersionLogFillsTheReceiverTexts) {
  const std::string path = std::string(ZELMOR_FIXTURES) + "/obsmill/version_only.bin";
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(ReadAll(std::vector<uint8_t>(bytes.begin(), bytes.end())),
            std::vector<DecodeResult>{DecodeResult::kStationInfo});
  for (const std::string* text : {&state->station.receiverType, &state->station.receiverNumber,
                                  &state->station.receiverVersion}) {
    for (char c : *text) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << *text;
  }
  // Body bytes 24-42 of the real log: its serial number.
  EXPECT_EQ(state->station.receiverNumber, "BMGX15200058X");
}

}  // namespace

// A header that claims more bytes than its frame has (a receiver reset, lost bytes) swallows
// none of the frames after it, also when the end of the file comes within its claimed length.
TEST_F(ReceiverLog, ACutFrameSwallowsNoFrameAfterIt) {
  std::vector<uint8_t> cut = RangeFrame(kWeek, 1000, {Gps(1)});
  cut.resize(28);
  cut[8] = (1500 - 28) & 0xFF;
  cut[9] = (1500 - 28) >> 8;
  std::vector<uint8_t> bytes;
  Append(bytes, cut);
  Append(bytes, RangeFrame(kWeek, 2000, {Gps(8)}));
  Append(bytes, cut);
  Append(bytes, RangeFrame(kWeek, 3000, {Gps(9)}));
  std::vector<DecodeResult> epochs;
  for (DecodeResult r : ReadAll(bytes))
    if (r == DecodeResult::kEpoch) epochs.push_back(r);
  EXPECT_EQ(epochs.size(), 2u);
  EXPECT_NE(Find(9), nullptr);
}
