/*
 * Feeds hand-built receiver frames into a CReceiverStream and checks what comes out. The bytes
 * pass through OnBytes to the handler of their message id, which changes the shared state, posts
 * messages or text to the sink, or drops the frame. Small builders lay out the message bodies at
 * fixed offsets, and some can lie about a length or count to test the refusals. The command frame,
 * the dispatch tables and the tracking status decoders are also tested directly, without a stream.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <set>

#include "stationdesk/core/BinaryCommandFrame.h"
#include "stationdesk/core/CReceiverStream.h"
#include "stationdesk/core/RangeObservations.h"
#include "stationdesk/core/gnss/GnssHelpers.h"
#include "stationdesk/core/gnss/TrackingStatus.h"
#include "tests/stationdesk/FrameFixtures.h"
#include "tests/stationdesk/LinkTestContext.h"

using namespace fixtures;

namespace {

// The base class is built before the member, so Context() can refer to the state, sink and clock
// when the stream is made, and the stream is destroyed before them.
struct StreamUnderTest : LinkTestContext {
  CReceiverStream stream{Context()};
  void Feed(const Bytes& bytes) { stream.OnBytes(bytes); }
};

// The length bytes come first, then the texts back to back with no terminator. Lengths are passed
// separately from the texts so that a test can announce more than it supplies.
Bytes IdentityBody(std::initializer_list<std::string> texts,
                   std::initializer_list<uint8_t> lengths) {
  Bytes body(lengths);
  for (auto& t : texts) body.insert(body.end(), t.begin(), t.end());
  return body;
}

// The heading is a float at offset 12, so a body must have at least 16 bytes to hold it.
Bytes HeadingBody(float heading) {
  Bytes body(16, 0);
  std::memcpy(body.data() + 12, &heading, 4);
  return body;
}

struct Observation {
  uint16_t prn;
  float cn0;
  uint32_t status;
};

// Builds the status word from its fields: system from bit 16, second antenna at bit 19, signal
// type from bit 21. Status(4, 21, true) gives 0x00040000 | 0x02A00000 | 0x00080000 = 0x02AC0000.
uint32_t Status(unsigned system, unsigned signal, bool secondAntenna = false) {
  return (system << 16) | (signal << 21) | (secondAntenna ? 1u << 19 : 0);
}

// A 4-byte count, then 44 bytes per observation with the PRN at 0, the carrier-to-noise value at
// 32 and the status at 40; the rest stays zero. The second record therefore starts at 4 + 44 = 48.
// The default ~0u means the true count; another value is written as it is, even if it does not
// match the records.
Bytes RangeBody(std::vector<Observation> observations, uint32_t announced = ~0u) {
  Bytes body(4 + observations.size() * 44, 0);
  uint32_t count = announced == ~0u ? static_cast<uint32_t>(observations.size()) : announced;
  std::memcpy(body.data(), &count, 4);
  for (size_t i = 0; i < observations.size(); ++i) {
    uint8_t* o = body.data() + 4 + i * 44;
    std::memcpy(o, &observations[i].prn, 2);
    std::memcpy(o + 32, &observations[i].cn0, 4);
    std::memcpy(o + 40, &observations[i].status, 4);
  }
  return body;
}

}  // namespace

TEST(BinaryCommandFrame, IdentityRequestIsTheFourteenByteFrame) {
  Bytes frame = IdentityRequestFrame();
  Bytes head{0xAA, 0x44, 0x12, 0x0A, 0x68, 0x66, 0, 0, 0, 0};
  ASSERT_EQ(frame.size(), 14u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), frame.begin()));
  // The checksum covers the 10 bytes before it and fills the last 4, which makes up the 14. It is
  // compared in the byte order of the test machine.
  uint32_t crc = Crc32(frame.data(), 10);
  EXPECT_EQ(0, std::memcmp(&crc, frame.data() + 10, 4));
}

TEST(FrameTable, EveryCommandIdHasOneRow) {
  CFrameDispatchTable table = MakeStationdeskFrameTable();
  std::set<uint16_t> ids;
  // insert reports false for an id already in the set, so two rows with the same id fail here and
  // name it.
  for (auto& row : table.Rows()) EXPECT_TRUE(ids.insert(row.id).second) << row.id;
  // Walks the ids from SetConfig to WifiDisconnect without a gap, so an id added between them
  // fails until it has a row.
  for (uint16_t id = SetConfig; id <= WifiDisconnect; ++id)
    EXPECT_NE(table.Find(id), nullptr) << id;
  for (uint16_t id : {43, 971, 233, 234, 607, 9188, 42, 83})
    EXPECT_NE(table.Find(id), nullptr) << id;
  EXPECT_NE(MakeLogfetcherFrameTable().Find(9188), nullptr);
}

TEST(IdentityReply, TextsAreCutAndResultsEmptyThem) {
  StreamUnderTest t;
  std::string first(40, 'M');
  // The first text is cut to 31 characters, but the reader must still move on by the announced 40
  // bytes, or "abc" would not be found.
  t.Feed(BinaryLog(LinkHello, IdentityBody({first, "", "abc"}, {40, 0, 3}), 10));
  EXPECT_EQ(t.state.Identity(), (ReceiverIdentity{std::string(31, 'M'), "", "abc"}));
  EXPECT_TRUE(t.state.Identified());

  // A result of 0 leaves the stored identity alone; a failure code such as 5 clears all its texts.
  t.Feed(ResultReply(LinkHello, 0));
  EXPECT_EQ(t.state.Identity()[2], "abc");
  t.Feed(ResultReply(LinkHello, 5));
  EXPECT_EQ(t.state.Identity(), ReceiverIdentity{});
}

TEST(IdentityReply, LengthsBeyondTheFrameDropIt) {
  StreamUnderTest t;
  // Announces 2 + 1 + 1 = 4 text bytes but supplies 3. The identity must stay empty altogether:
  // keeping "P3" would mean texts were stored before all the lengths were checked.
  t.Feed(BinaryLog(LinkHello, IdentityBody({"P3", "x"}, {2, 1, 1}), 10));
  t.Feed(BinaryLog(LinkHello, IdentityBody({"P3", "x", "y"}, {2, 1, 200}), 10));
  EXPECT_EQ(t.state.Identity(), ReceiverIdentity{});
}

TEST(CommandReplies, ResultsGoToTheirPageOnlyWhileItExists) {
  StreamUnderTest t;
  t.sink.SetWindowMissing(LinkTarget::SettingDialog);
  // Both replies arrive in one block of bytes, so the stream must split them. The SetConfig result
  // belongs to the missing dialog and is dropped without holding back the one for the network
  // page.
  t.Feed(Concat({ResultReply(WifiConnect, 3), ResultReply(SetConfig, 0)}));
  auto results = t.sink.Messages(WM_BINARY_REPLY_RESULT);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].target, LinkTarget::PageNetwork);
  EXPECT_EQ(results[0].wParam, WifiConnect);
  EXPECT_EQ(results[0].lParam, 3);
}

// The Wi-Fi page sent the disconnect and waits for its result.
TEST(CommandReplies, WifiDisconnectResultGoesToTheNetworkPage) {
  StreamUnderTest t;
  t.Feed(ResultReply(WifiDisconnect, 0));
  auto results = t.sink.Messages(WM_BINARY_REPLY_RESULT);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].target, LinkTarget::PageNetwork);
  EXPECT_EQ(results[0].wParam, WifiDisconnect);
}

TEST(CommandReplies, ConfigurationDataWaitsForItsCodec) {
  StreamUnderTest t;
  t.Feed(BinaryLog(GetConfig, Bytes(100, 1), 10));
  EXPECT_TRUE(t.sink.Messages(WM_BINARY_REPLY_DATA).empty());
  t.codecs.unpackConfig = [](const ::BinaryFrame&, ConfigReplyBlock& block) {
    block[0] = 0xAA;
    return true;
  };
  t.Feed(BinaryLog(GetConfig, Bytes(100, 1), 10));
  auto data = t.sink.Messages(WM_BINARY_REPLY_DATA);
  ASSERT_EQ(data.size(), 1u);
  ASSERT_EQ(data[0].bytes.size(), t.stream.ConfigReply().size());  // a copy of the block
  EXPECT_EQ(data[0].bytes[0], 0xAA);
}

TEST(CommandReplies, WifiSignalRecordNeedsAllItsBytes) {
  StreamUnderTest t;
  Bytes body(22);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i + 1);
  // 21 of the 22 bytes must give no message. In the full record the bytes count up from 1, so
  // values[0] at offset 6 holds 07 08 09 0A, read as 0x0A090807, and values[3] at offset 18 ends
  // exactly with the body.
  t.Feed(BinaryLog(WifiStatus, Bytes(body.begin(), body.begin() + 21), 10));
  EXPECT_TRUE(t.sink.Messages(WM_BINARY_REPLY_DATA).empty());
  t.Feed(BinaryLog(WifiStatus, body, 10));
  WifiSignalRecord record = t.state.WifiSignal();
  EXPECT_EQ(record.field[0], 1);
  EXPECT_EQ(record.values[0], 0x0A090807u);
  EXPECT_EQ(record.values[3], 0x16151413u);
  EXPECT_EQ(t.sink.Messages(WM_BINARY_REPLY_DATA).size(), 1u);
}

TEST(HeadingLog, SetsThePaneAndRepaintsEveryTime) {
  StreamUnderTest t;
  t.Feed(Concat({BinaryLog(971, HeadingBody(123.5f)), BinaryLog(971, HeadingBody(124.5f))}));
  EXPECT_DOUBLE_EQ(t.state.panes.heading.load(), 124.5);
  EXPECT_TRUE(t.state.arrivals.headingb);
  EXPECT_EQ(t.sink.Repaints(), (std::vector<WatchPane>{WatchPane::Heading, WatchPane::Heading}));
  // Eight bytes end before the heading's offset, so the frame must not cause a third repaint.
  t.Feed(BinaryLog(971, Bytes(8, 0)));
  EXPECT_EQ(t.sink.Repaints().size(), 2u);
}

TEST(PassThrough, PayloadWithoutHeaderAndCrcIsRecorded) {
  StreamUnderTest t;
  t.recording.outputType = RecordPassThrough;
  Bytes body = Text("0123456789");
  t.Feed(BinaryLog(233, body));
  auto data = t.sink.Messages(WM_WRITER_DATA);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].wParam, WriterDataParam(6, RecordPassThrough));
  // The first 4 bytes of the body are left out along with the header and CRC: of ten characters,
  // 10 - 4 = 6 are recorded, the same 6 as in wParam.
  EXPECT_EQ(data[0].bytes, Text("456789"));
  // With recording off, even a pass-through id adds no message, so the count stays at the one from
  // before.
  t.recording.enabled = false;
  t.Feed(BinaryLog(607, body));
  EXPECT_EQ(t.sink.Messages(WM_WRITER_DATA).size(), 1u);
}

TEST(DescriptiveText, OneLinePerFrameAndTimingDifference) {
  StreamUnderTest t;
  t.clock.SetSteady(std::chrono::seconds(5));
  t.Feed(BinaryLog(42, Bytes(8, 0)));
  t.clock.Advance(std::chrono::milliseconds(1500));
  t.Feed(Concat({BinaryLog(42, Bytes(8, 0)), BinaryLog(4000, Bytes(3, 0))}));
  auto console = t.sink.Texts(OutputKind::Console);
  ASSERT_EQ(console.size(), 3u);
  // The length is 28 more than the body: 28 + 8 = 36 here and 28 + 3 = 31 for the last frame. The
  // time is the steady clock in nanoseconds, and DIFF is the seconds since the last frame with
  // this id, or 0 for the first. Id 4000 counts as unknown and gets no DIFF.
  EXPECT_EQ(console[0], "[BinaryData] MSGID:42, LENGTH:36, TIME:5000000000, DIFF: 0");
  EXPECT_EQ(console[1], "[BinaryData] MSGID:42, LENGTH:36, TIME:6500000000, DIFF: 1.500000");
  EXPECT_EQ(console[2], "[BinaryData] MSGID:4000, LENGTH:31, TIME:6500000000");
  EXPECT_EQ(t.sink.Texts(OutputKind::Log).size(), 2u);
  EXPECT_EQ(t.table.UnknownCount(), 1u);
}

TEST(DescriptiveText, StreamFramesAreDescribed) {
  StreamUnderTest t;
  t.Feed(Concat({Rtcm3Frame(1005, 19), CmrFrame(0x93, Bytes{0, 0x20, 0}), CmrFrame(0x94, {}),
                 Rtcm2Frame(1, 2)}));
  // The lengths follow from the frames fed in: 19 + 3 = 22 for RTCM3, and 4 more than the data for
  // CMR, so 7 and 4.
  EXPECT_EQ(t.sink.Texts(OutputKind::Console),
            (std::vector<std::string>{"[RTCM3] LENGTH:22, TYPE:1005", "[CMR] LENGTH:7, TYPE:105",
                                      "[CMR] LENGTH:4, TYPE:717", "[RTCM2] LENGTH:20"}));
}

TEST(RangeLog, SignalsGoToTheirSlots) {
  StreamUnderTest t;
  // An identity has to be set first, because the second-antenna bit is ignored until then.
  t.state.SetIdentity({"MODEL", "", ""});
  t.Feed(BinaryLog(43, RangeBody({{5, 45.7f, Status(0, 0, true)},
                                  {40, 38.2f, Status(1, 5)},
                                  {12, 30.0f, Status(2, 0)},
                                  {11, 41.0f, Status(3, 20)},
                                  {7, 44.0f, Status(0, 30)},
                                  {20, 39.0f, Status(4, 21, true)}})));
  auto sent = t.sink.Messages();
  std::vector<std::vector<int>> signals;
  std::vector<int64_t> systems;
  for (auto& m : sent)
    if (m.id == WM_SNR_SIGNAL) {
      signals.push_back(m.ints);
      systems.push_back(m.wParam);
    }
  // Each row is satellite number, slot and whole-number strength, in input order. GLONASS 40
  // becomes 67 (+27), Galileo 11 becomes 261 (+250) and BeiDou 20 becomes 180 (+160). The records
  // with system 2 and with GPS signal 30 have no slot and are left out. The empty row closes the
  // list.
  EXPECT_EQ(signals, (std::vector<std::vector<int>>{
                         {5, 3, 45}, {67, 1, 38}, {261, 2, 41}, {180, 5, 39}, {}}));
  // The sent system numbers differ from those in the status word: Galileo goes from 3 to 3, but
  // BeiDou from 4 to 2. The final 100 marks the end of the log.
  EXPECT_EQ(systems, (std::vector<int64_t>{0, 1, 3, 2, 100}));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(t.sink.Messages(WM_SNR_RESET).size(), 1u);
  EXPECT_TRUE(t.state.arrivals.rangeb);
}

TEST(RangeLog, CarrierToNoiseNoIntHoldsIsNoSignal) {
  StreamUnderTest t;
  // Converting NaN, infinity or a value outside the int range to int is undefined in C++, and -3e9
  // lies below -2^31. Such observations are still sent, with strength 0, while 42.9 is cut to 42.
  t.Feed(BinaryLog(43, RangeBody({{5, std::numeric_limits<float>::quiet_NaN(), Status(0, 0)},
                                  {6, std::numeric_limits<float>::infinity(), Status(0, 0)},
                                  {7, -3e9f, Status(0, 0)},
                                  {8, 42.9f, Status(0, 0)}})));
  std::vector<std::vector<int>> signals;
  for (auto& m : t.sink.Messages(WM_SNR_SIGNAL)) signals.push_back(m.ints);
  EXPECT_EQ(signals,
            (std::vector<std::vector<int>>{{5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 42}, {}}));
}

TEST(RangeLog, CountBeyondTheFrameSendsNothing) {
  StreamUnderTest t;
  // Two records need 4 + 2 * 44 = 92 bytes and the body has 48. The count is checked before
  // anything is posted, so not even the reset or the one complete record goes out.
  t.Feed(BinaryLog(43, RangeBody({{5, 45.7f, Status(0, 0)}}, 2)));
  EXPECT_TRUE(t.sink.Messages(WM_SNR_RESET).empty());
  EXPECT_TRUE(t.sink.Messages(WM_SNR_SIGNAL).empty());
  EXPECT_FALSE(t.state.arrivals.rangeb);
}

TEST(TrackingStatus, SecondAntennaOnlyAfterIdentification) {
  int system = -1, slot = -1;
  // The return value is the slot. The same word gives slot 0 before identification and slot 3
  // after it.
  EXPECT_EQ(DecodeTrackingStatus(Status(0, 0, true), false, system, slot), 0);
  EXPECT_EQ(DecodeTrackingStatus(Status(0, 0, true), true, system, slot), 3);
  EXPECT_EQ(DecodeTrackingStatus(Status(3, 17, true), true, system, slot), 1);
  EXPECT_EQ(DecodeTrackingStatus(Status(5, 14), true, system, slot), 2);
  EXPECT_EQ(system, SystemQzss);
  // The two failures stay distinct: -2 for a system that is not known, -1 for a known system with
  // a signal type that has no slot.
  EXPECT_EQ(DecodeTrackingStatus(Status(6, 0), true, system, slot), -2);
  EXPECT_EQ(DecodeTrackingStatus(Status(1, 2), true, system, slot), -1);
}

// Each field alone, then every bit outside the fields set: a field must read its own bits only.
TEST(TrackingStatus, EachFieldReadsItsOwnBits) {
  struct Case {
    uint32_t word;
    std::optional<GnssSystem> system;
    unsigned signalType;
    std::array<bool, 5> flags;  // phase lock, parity known, code locked, second antenna, half cycle
  };
  // The first rows set one flag, then one system value, then one signal type. 0xEC10E3FF sets the
  // bits that belong to no field, so it must decode like 0. The last row fills each field at once
  // but keeps the system at 5, since 7 names none.
  const Case cases[] = {
      {0x00000000, GnssSystem::Gps, 0, {}},
      {0x00000400, GnssSystem::Gps, 0, {true, false, false, false, false}},
      {0x00000800, GnssSystem::Gps, 0, {false, true, false, false, false}},
      {0x00001000, GnssSystem::Gps, 0, {false, false, true, false, false}},
      {0x00080000, GnssSystem::Gps, 0, {false, false, false, true, false}},
      {0x10000000, GnssSystem::Gps, 0, {false, false, false, false, true}},
      {0x00010000, GnssSystem::Glonass, 0, {}},
      {0x00020000, std::nullopt, 0, {}},
      {0x00030000, GnssSystem::Galileo, 0, {}},
      {0x00040000, GnssSystem::Beidou, 0, {}},
      {0x00050000, GnssSystem::Qzss, 0, {}},
      {0x00060000, std::nullopt, 0, {}},
      {0x00070000, std::nullopt, 0, {}},
      {0x02A40000, GnssSystem::Beidou, 21, {}},
      {0x03E00000, GnssSystem::Gps, 31, {}},
      {0xEC10E3FF, GnssSystem::Gps, 0, {}},
      {0x13ED1C00, GnssSystem::Qzss, 31, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    // Adds the word in hex to a failure in any of the checks below, which do not name the row
    // themselves.
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    TrackingStatus got = DecodeTrackingStatusWord(c.word);
    EXPECT_EQ(got.system, c.system);
    EXPECT_EQ(got.signalType, c.signalType);
    EXPECT_EQ((std::array<bool, 5>{got.phaseLock, got.parityKnown, got.codeLocked,
                                   got.secondAntenna, got.halfCycle}),
              c.flags);
  }
}
