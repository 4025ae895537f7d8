/*
 * Tests the ring that holds received lines until they are collected, and the receiver stream that
 * feeds the recording. Numbered lines make a loss or a change of order visible in the ring's
 * output. For the stream, a test sets the recording options in a LinkTestContext, passes bytes to
 * OnBytes and inspects the WM_WRITER_DATA messages caught by the sink.
 */
#include <gtest/gtest.h>

#include <string>

#include "stationdesk/core/CLineRing.h"
#include "stationdesk/core/CReceiverStream.h"
#include "tests/stationdesk/FrameFixtures.h"
#include "tests/stationdesk/LinkTestContext.h"

using namespace fixtures;

namespace {

std::string Line(int i) {
  return "line " + std::to_string(i) + "\r\n";
}

void StoreLines(CLineRing& ring, int from, int to) {
  for (int i = from; i < to; ++i) {
    std::string line = Line(i);
    ring.Store(std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  }
}

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += Line(i);
  return text;
}

const std::string kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

}  // namespace

TEST(LineRing, WrapKeepsTheLinesBeforeAndAfterIt) {
  CLineRing ring;
  StoreLines(ring, 0, 9990);
  EXPECT_EQ(ring.CollectLines(), Lines(0, 9990));
  // These 30 lines cross the end of the 10,000 slots: 10 fill the tail and 20 reuse the start, so
  // the collector has to join both parts in order.
  StoreLines(ring, 9990, 10020);
  EXPECT_TRUE(ring.RingWrappedEvent().IsSet());
  EXPECT_EQ(ring.CollectLines(), Lines(9990, 10020));
  EXPECT_FALSE(ring.RingWrappedEvent().IsSet());
  EXPECT_TRUE(ring.AllCollected());
  EXPECT_EQ(ring.CollectLines(), "");
}

TEST(LineRing, LappedCollectorLosesTheOldestLinesOnly) {
  CLineRing ring;
  StoreLines(ring, 0, 10005);
  EXPECT_EQ(ring.CollectLines(), Lines(5, 10005));
  EXPECT_EQ(ring.LostLines(), 5u);
}

TEST(ReceiverStream, NmeaLinesAreRecordedWhenAsked) {
  LinkTestContext t;
  CReceiverStream stream(t.Context());
  t.recording.outputType = RecordNmea;
  // The second copy lacks its $, so it is collected as a line but not recorded as NMEA.
  stream.OnBytes(Text(kGga + kGga.substr(1)));
  EXPECT_EQ(stream.CollectLines(), kGga + kGga.substr(1));
  auto data = t.sink.Messages(WM_WRITER_DATA);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].wParam, WriterDataParam(kGga.size(), RecordNmea));
  EXPECT_EQ(data[0].bytes, Text(kGga));
}

TEST(ReceiverStream, EveryVerifiedFrameGoesToTheBinaryRecording) {
  LinkTestContext t;
  CReceiverStream stream(t.Context());
  t.recording.outputType = RecordBinaryFrame;
  Bytes frames = Concat({BinaryLog(43, Bytes(4, 0)), Rtcm3Frame(1005, 19),
                         CmrFrame(0x93, Bytes(6, 1)), Rtcm2Frame(1, 1)});
  // The frame with the bad CRC comes last and must leave no trace in the recording.
  stream.OnBytes(Concat({frames, WithBadCrc(BinaryLog(971, Bytes(16, 0)))}));
  Bytes recorded;
  for (auto& m : t.sink.Messages(WM_WRITER_DATA)) {
    EXPECT_EQ(m.wParam & 0xFFFF, RecordBinaryFrame);
    // The upper part of wParam carries the byte count, the lower 16 bits the record type.
    EXPECT_EQ(static_cast<size_t>(m.wParam >> 16), m.bytes.size());
    recorded.insert(recorded.end(), m.bytes.begin(), m.bytes.end());
  }
  EXPECT_EQ(recorded, frames);
}

TEST(ReceiverStream, RawBytesGoInBlocksAndOneFlushPerRequest) {
  LinkTestContext t;
  CReceiverStream stream(t.Context());
  t.recording.outputType = RecordRaw;
  stream.OnBytes(Bytes(2500, 'x'));
  auto blocks = t.sink.Messages(WM_WRITER_DATA);
  // 2500 bytes fill two blocks of 1024 and leave 452 waiting.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].wParam, WriterDataParam(1024, RecordRaw));

  // The writer cannot open its file and so never clears the flag: still one block.
  t.recording.flushPending = true;
  stream.OnBytes(Bytes(10, 'y'));
  blocks = t.sink.Messages(WM_WRITER_DATA);
  ASSERT_EQ(blocks.size(), 3u);
  // The flush goes out with the first new byte, 452 + 1 = 453. The other nine stay buffered
  // although the flag is still set.
  EXPECT_EQ(blocks[2].bytes.size(), 2500u - 2048u + 1u);

  // Lowering the flag, with a byte fed meanwhile, ends the old request; raising it again counts as
  // a new one and brings exactly one more block.
  t.recording.flushPending = false;
  stream.OnBytes(Bytes(1, 'z'));
  t.recording.flushPending = true;
  stream.OnBytes(Bytes(5, 'w'));
  EXPECT_EQ(t.sink.Messages(WM_WRITER_DATA).size(), 4u);
}

TEST(ReceiverStream, NothingIsRecordedWhileRecordingIsOff) {
  LinkTestContext t;
  CReceiverStream stream(t.Context());
  t.recording.enabled = false;
  t.recording.outputType = RecordRaw | RecordNmea | RecordBinaryFrame;
  // The input would give each selected type something to record: over two raw blocks, a sentence
  // and a valid frame. The line feed ends the run of x so that the sentence starts its own line.
  stream.OnBytes(Concat({Bytes(3000, 'x'), Text("\n" + kGga), BinaryLog(43, Bytes(4, 0))}));
  EXPECT_TRUE(t.sink.Messages(WM_WRITER_DATA).empty());
}
