// CMR: synthetic frames built from the message layout (the real recordings hold none).

#include "obsmill/CmrDecoder.h"
#include "obsmill/ConversionRun.h"
#include "obsmill/InputDecoderState.h"
#include "platform/RealClock.h"
#include "tests/common/TempFolder.h"
#include "tests/obsmill/BitWriter.h"
#include "tests/obsmill/RinexLint.h"
#include "tests/obsmill/RinexObsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// These tests build CMR frames bit by bit, feed them to ReadCmrFrame and compare the results and
// the decoder state with values worked out from the same inputs. Observables puts a Header and one
// block per satellite into a BitWriter, and CmrFrame wraps the bytes for sending. ReadAll then
// drains a stream of such frames into a list of results. A CMR time is only a position inside a
// four-minute window, so a test that expects epochs must first give the state a nearby
// currentSeconds. The last test writes the frames to a file and runs the whole conversion on it.
struct CmrSat {
  int prn;
  int64_t code;   // 1/8 L1 cycle
  int64_t phase;  // 1/256 cycle
  int quality;
  int slips;
  bool l2 = false;
  int64_t l2Code = 0;   // 0.01 m
  int64_t l2Phase = 0;  // 1/256 cycle
  int l2Quality = 0;
  int l2Slips = 0;
};

// The layout is start byte, a status byte left at 0, type, length, data, checksum and end byte.
// The length has a single byte, so data must not exceed 255 bytes.
std::vector<uint8_t> CmrFrame(int messageType, const std::vector<uint8_t>& data,
                              uint8_t etx = 0x03) {
  std::vector<uint8_t> frame(4 + data.size());
  frame[0] = 0x02;
  frame[2] = static_cast<uint8_t>(messageType);
  frame[3] = static_cast<uint8_t>(data.size());
  std::copy(data.begin(), data.end(), frame.begin() + 4);
  // The sum runs from the status byte to the last data byte. It leaves out the start byte, and it
  // must be taken before the end byte is appended.
  frame.push_back(Checksum8(frame.data() + 1, frame.size() - 1));
  frame.push_back(etx);
  return frame;
}

// The fields add up to 48 bits, so the satellite blocks that follow start on a byte boundary.
// Eighteen bits hold up to 262143, enough for the 240000 ms of a window.
BitWriter Header(int station, int type, int satellites, uint32_t epochMs, int clockValidity = 3) {
  BitWriter w;
  w.Put(0, 3)
      .Put(station, 5)
      .Put(type, 3)
      .Put(satellites, 5)
      .Put(epochMs, 18)
      .Put(clockValidity, 2)
      .Put(0, 12);
  return w;
}

std::vector<uint8_t> Observables(int station, uint32_t epochMs, const std::vector<CmrSat>& sats,
                                 int clockValidity = 3) {
  BitWriter w = Header(station, 0, static_cast<int>(sats.size()), epochMs, clockValidity);
  for (const CmrSat& s : sats) {
    // One satellite takes 64 bits, and its optional L2 part another 56. Two satellites of which
    // one has L2 therefore give 6 + 16 + 7 = 29 data bytes.
    w.Put(s.prn, 5)
        .Put(0, 1)
        .Put(1, 1)
        .Put(s.l2, 1)
        .Put(s.code, 24)
        .Put(s.phase, 20)
        .Put(s.quality, 4)
        .Put(s.slips, 8);
    if (s.l2)
      w.Put(0xF8, 8).Put(s.l2Code, 16).Put(s.l2Phase, 20).Put(s.l2Quality, 4).Put(s.l2Slips, 8);
  }
  return CmrFrame(0x93, w.Bytes());
}

std::vector<DecodeResult> ReadAll(InputDecoderState& state, const std::vector<uint8_t>& bytes) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<DecodeResult> results;
  // kNothing does not end the stream: it is dropped from the list and reading goes on, so a test
  // sees only the frames that had an outcome.
  for (DecodeResult r = ReadCmrFrame(state, in); r != DecodeResult::kEndOfFile;
       r = ReadCmrFrame(state, in)) {
    if (r != DecodeResult::kNothing) results.push_back(r);
  }
  return results;
}

std::unique_ptr<InputDecoderState> NewState() {
  auto state = std::make_unique<InputDecoderState>();
  ResetDecoderState(*state);
  return state;
}

TEST(Cmr, ObservablesOfBothFrequencies) {
  auto state = NewState();
  const CmrSat a{5, 12000000, -300, 10, 3, true, -250, 700, 8, 2};
  const CmrSat b{31, 13000000, 100, 0, 0};
  // A time known only within its four-minute window is no time without one near it.
  EXPECT_EQ(ReadAll(*state, Observables(4, 170000, {a, b})), std::vector<DecodeResult>{});
  // The window start 416 * 240 = 99840 plus the frame's 170 s gives 100010, only 10 s from this
  // reference.
  state->currentSeconds = 100000.0;  // 416 four-minute windows plus 160 s
  ASSERT_EQ(ReadAll(*state, Observables(4, 170000, {a, b})),
            std::vector<DecodeResult>{DecodeResult::kEpoch});
  EXPECT_NEAR(*state->currentSeconds, 99840.0 + 170.0, 1e-9);
  ASSERT_EQ(state->epoch.count, 2);
  const SatObservation& r = state->epoch.records[0];
  const double pr = 12000000 * 0.1902936728 * 0.125;
  EXPECT_NEAR(r.pseudorange[0], pr, 1e-6);
  // The phase goes out as an offset from the code with its sign reversed: 12000000 / 8 = 1500000
  // cycles, and -300 / 256 sent becomes +1.171875.
  EXPECT_NEAR(r.phase[0], 12000000 * 0.125 + 300 / 256.0, 1e-6);
  EXPECT_EQ(r.strength[0], (2 * 10 + 28) * 4);
  // L2 is sent relative to L1: -250 hundredths of a metre put its pseudorange 2.5 m below the L1
  // one.
  EXPECT_NEAR(r.pseudorange[1], pr - 2.5, 1e-6);
  EXPECT_NEAR(r.phase[1], pr / 0.24421021342 - 700 / 256.0, 1e-6);
  EXPECT_EQ(r.strength[1], (2 * 8 + 28) * 4);
  // Quality 0 means no strength at all. The formula used above would give (0 + 28) * 4 = 112
  // instead.
  EXPECT_EQ(state->epoch.records[1].strength[0], 0);
  EXPECT_EQ(state->epoch.records[1].pseudorange[1], 0.0);
  // The slip counter moved for L1 only.
  CmrSat a2 = a;
  a2.slips = 4;
  ReadAll(*state, Observables(4, 171000, {a2}));
  EXPECT_EQ(state->epoch.records[0].lli[0] & 1, 1);
  EXPECT_EQ(state->epoch.records[0].lli[1] & 1, 0);
}

TEST(Cmr, FramingRefusesAWrongEndByteAndResyncsInsideAFailedFrame) {
  auto state = NewState();
  state->currentSeconds = 100000.0;
  const CmrSat a{5, 12000000, 0, 10, 0};
  const auto bad = Observables(4, 1000, {a});
  auto wrongEnd = bad;
  wrongEnd.back() = 0x04;
  // A stray STX whose length runs over the next frame.
  const std::vector<uint8_t> stray = {0x02, 0x00, 0x93, 0x30};
  // The stray header claims 48 data bytes, but the good frame behind it has only 20 bytes in all.
  // The decoder has to look again inside what it took for a frame, or the good one is lost.
  std::vector<uint8_t> bytes = wrongEnd;
  bytes.insert(bytes.end(), stray.begin(), stray.end());
  const auto good = Observables(4, 2000, {a});
  bytes.insert(bytes.end(), good.begin(), good.end());
  EXPECT_EQ(ReadAll(*state, bytes), std::vector<DecodeResult>{DecodeResult::kEpoch});
  // Both frames would give one epoch result; the remainder of 2 s shows that the frame of 2000 ms
  // was the one accepted.
  EXPECT_NEAR(std::fmod(*state->currentSeconds, 240.0), 2.0, 1e-9);
}

TEST(Cmr, OnlyTheFirstStationAndValidClocksAreConverted) {
  auto state = NewState();
  state->currentSeconds = 100000.0;
  const CmrSat a{5, 12000000, 0, 10, 0};
  std::vector<uint8_t> bytes = Observables(4, 1000, {a});
  // Four frames give three results: the foreign station and the clock validity of 1 both yield no
  // epoch, but only one of them is reported as a bad message.
  for (const auto& f :
       {Observables(9, 1000, {a}), Observables(4, 2000, {a}, 1), Observables(4, 3000, {a})}) {
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  EXPECT_EQ(ReadAll(*state, bytes),
            (std::vector<DecodeResult>{DecodeResult::kEpoch, DecodeResult::kBadMessage,
                                       DecodeResult::kEpoch}));
}

TEST(Cmr, ReferenceLocation) {
  BitWriter w = Header(4, 1, 0, 0);
  // Coordinates are whole millimetres. 4581694629 is more than 32 bits can hold, hence the 34-bit
  // fields, which BitWriter splits into 2 and 32 bits.
  w.Put(std::llround(4581694.629 / 0.001), 34).Put(std::llround(556114.372 / 0.001), 34);
  w.Put(std::llround(4389358.468 / 0.001), 34).Put(1500, 14).Put(0, 14).Put(0, 14);
  auto state = NewState();
  EXPECT_EQ(ReadAll(*state, CmrFrame(0x93, w.Bytes())),
            std::vector<DecodeResult>{DecodeResult::kStationInfo});
  EXPECT_NEAR(state->station.x, 4581694.629, 1e-6);
  EXPECT_NEAR(state->station.z, 4389358.468, 1e-6);
  EXPECT_NEAR(state->station.antennaHeight, 1.5, 1e-6);
}

TEST(Cmr, EpochTimesFollowTheReferenceAcrossWindowsAndTheWeekEnd) {
  struct Case {
    uint32_t ms;
    double reference, expected;
  };
  // The nearest window wins. With 10 s and reference 239990 the candidates are 239770 and 240010,
  // and the second is closer. The last case reaches 604801 and wraps to 1.
  const Case cases[] = {
      {10000, 239990.0, 240010.0}, {235000, 240002.0, 239995.0}, {1000, 604799.0, 1.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(CmrEpochSeconds(c.ms, c.reference), c.expected, 1e-9) << c.reference;
}

TEST(Cmr, ConversionWithAStartTimeWritesGpsEpochs) {
  const TempFolder temp;
  const fs::path dir = temp.Path();
  std::vector<uint8_t> bytes;
  for (uint32_t ms = 0; ms < 5000; ms += 1000) {
    const auto f =
        Observables(4, 120000 + ms, {{5, 12000000 + ms, 0, 10, 0, true, 100, 200, 9, 0}});
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  std::ofstream(dir / "base.cmr", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  ConversionRequest request;
  request.sourcePath = (dir / "base.cmr").string();
  request.saveFolder = dir.string();
  request.stationName = "base";
  request.sourceFormat = SourceFormat::kCmr;
  request.startWeek = 2300;
  // The start time need only be near: 86500 lies 20 s before the first epoch, which the 120 s in
  // its window place at 86520, or 00:02:00.
  request.startSeconds = 86400.0 + 100.0;
  LeapSecondCarry leap;
  const ConversionResult result = ConvertRecording(request, leap, nullptr, platform::RealClock());
  ASSERT_EQ(result.code, 0) << result.message;
  EXPECT_EQ(result.epochsWritten, 5);
  const std::string text = ReadFile((dir / "base.24o").string());
  const RinexObsTable table = ReadRinexObsTable(text);
  ASSERT_TRUE(table.count("00 02  0.0000000"));
  EXPECT_NEAR(table.at("00 02  0.0000000").at("G05").at("C1C").value,
              12000000 * 0.1902936728 * 0.125, 0.0011);
}

}  // namespace
