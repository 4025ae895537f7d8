/*
 * Feeds single receiver lines to the reply parser and checks what they leave behind: changed
 * receiver state, messages and texts in the recording sink, and lines passed to the download
 * handler. Each test builds its own Replies, so no state passes from one to the next, but inside a
 * test the order of lines matters, since a log list, a readback and a memory dump each span
 * several lines. The manual clock moves only when a test advances it, which makes the repaint
 * intervals exact.
 */
#include <gtest/gtest.h>

#include "platform/ManualClock.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/download/IDownloadLineHandler.h"
#include "stationdesk/core/link/CPaneRepaintRule.h"
#include "stationdesk/core/link/CReplyParser.h"
#include "tests/stationdesk/RecordingLinkSink.h"

namespace {

// Puts the four kinds of line into one list, so a test can check both that a line arrived and that
// no other did.
struct DownloadLines : IDownloadLineHandler {
  std::vector<std::string> lines;
  void OnTransferLine(std::string_view l) override { lines.emplace_back(l); }
  void OnEcho(std::string_view l) override { lines.emplace_back(l); }
  void OnAttributeLine(std::string_view l) override { lines.emplace_back(l); }
  void OnFileListLine(std::string_view l) override { lines.emplace_back(l); }
  void OnLineFromLink(std::string_view) override {}
  void Watchdog() override {}
};

// The order of the members matters: the repaint rule and the parser are built from references to
// the members above them.
struct Replies {
  RecordingLinkSink sink;
  ReceiverState state;
  platform::ManualClock clock;
  CPaneRepaintRule repaints{sink, clock};
  DownloadLines download;
  CReplyParser parser{sink, state, clock, repaints, &download};

  PortLogMap& Map(int port) { return state.receivedLogConfig.portLogMaps[port]; }
};

}  // namespace

TEST(Replies, LogListRefillsTheMapsAndKeepsEmptyKeys) {
  Replies r;
  // Two kinds of old key: one with an entry, which the new list must remove, and one with a null
  // entry, which must survive it.
  r.Map(PortCom1)["GPGSV"] = std::make_unique<LogConfigEntry>();
  r.Map(PortUsb)["OLD"] = nullptr;
  r.parser.HandleAbbreviated("<loglist COM1");
  // Without a readback mode set, the heading line does not start a list.
  EXPECT_FALSE(r.parser.LogListRunning());
  r.state.receivedLogConfig.readbackMode = ReadbackBase;
  // The second line gives the count, 2. The GPGGA and RANGEB lines use it up, so the COM2 line
  // comes too late and its map stays empty. The port name is also accepted in lower case.
  for (auto line : {"<loglist COM1", "<2", "<COM1 GPGGA ONTIME 1", "<usb RANGEB ONTIME 1.5",
                    "<COM2 GPGSV ONTIME 1"})
    r.parser.HandleAbbreviated(line);
  EXPECT_EQ(r.state.receivedLogConfig.logListText, "COM1");
  ASSERT_EQ(r.Map(PortCom1).size(), 1u);
  EXPECT_EQ(r.Map(PortCom1)["GPGGA"]->trigger, "ONTIME");
  EXPECT_FLOAT_EQ(r.Map(PortUsb)["RANGEB"]->period, 1.5f);
  EXPECT_TRUE(r.Map(PortUsb).count("OLD"));
  EXPECT_TRUE(r.Map(PortCom2).empty());
  EXPECT_EQ(r.sink.Texts(OutputKind::Log).front(), "Abbreviated ASCII Output: <loglist COM1\r\n");
}

TEST(Replies, LogListLeavesOutPeriodsNoLogCanHave) {
  Replies r;
  r.state.receivedLogConfig.readbackMode = ReadbackBase;
  // Three lines are announced but one entry is kept: 1e300 does not fit the float period and -1 is
  // negative, while 86400 seconds, a whole day, is accepted.
  for (auto line : {"<loglist COM1", "<3", "<COM1 GPGGA ONTIME 1e300", "<COM1 GPGSV ONTIME -1",
                    "<COM1 GPVTG ONTIME 86400"})
    r.parser.HandleAbbreviated(line);
  ASSERT_EQ(r.Map(PortCom1).size(), 1u);
  EXPECT_FLOAT_EQ(r.Map(PortCom1)["GPVTG"]->period, 86400.0f);
}

TEST(Replies, BaseReadbackLogsFillTheReceivedBlock) {
  Replies r;
  r.state.receivedLogConfig.readbackMode = ReadbackBase;
  // Zero values and a NONE type are left out of the text: 0.01,0,0,RTK gives one number and the
  // type, 2,1.5,3,NONE gives three numbers and no type.
  r.parser.HandleAsciiLog("#POSAVEA,COM1,0;ON,0.01,0,0,RTK*1234abcd");
  EXPECT_EQ(r.state.receivedLogConfig.positionAveragingText, "0.0100 RTK");
  r.parser.HandleAsciiLog("#POSAVEA,COM1,0;ON,2,1.5,3,NONE*1234abcd");
  EXPECT_EQ(r.state.receivedLogConfig.positionAveragingText, "2.0000 1.5000 3.0000");
  auto posave = r.sink.Messages(WM_POSAVE_REPLY);
  ASSERT_EQ(posave.size(), 2u);

  r.parser.HandleAsciiLog("#FIXA,COM1,0;POSITION,30.1,120.2,15.5*abcd");
  EXPECT_EQ(r.state.receivedLogConfig.fixedHeight, "15.5");
  // A FIX of NONE must empty the fields set by the POSITION reply before it, not show its zeros.
  r.parser.HandleAsciiLog("#FIXA,COM1,0;NONE,0,0,0*abcd");
  EXPECT_EQ(r.state.receivedLogConfig.fixedLatitude, "");
  EXPECT_EQ(r.state.receivedLogConfig.fixedHeight, "");
  r.parser.HandleAsciiLog("#THISANTENNAA,COM1,0;A,B,HX-CSX601A*abcd");
  EXPECT_EQ(r.state.receivedLogConfig.antenna, "HX-CSX601A");

  // The LOGFILE reply closes the readback: the mode returns to none and the base page is told once
  // that the replies are parsed.
  r.parser.HandleAsciiLog("#LOGFILEA,COM1,0;open mode:rtk*ab");
  EXPECT_EQ(r.state.receivedLogConfig.logFileMode, "rtk");
  EXPECT_EQ(r.state.receivedLogConfig.readbackMode, ReadbackNone);
  auto parsed = r.sink.Messages(WM_CONFIG_REPLIES_PARSED);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].target, LinkTarget::BaseMode);

  // With the readback over, FIXA goes to the log instead of the block. The list compared below
  // holds just these two texts, so the replies taken during the readback were not logged, and
  // neither is BESTPOSA.
  r.parser.HandleAsciiLog("#FIXA,COM1,0;POSITION,1,2,3*abcd");
  r.parser.HandleAsciiLog("#VERSIONA,COM1,0;1,2*abcd");
  r.parser.HandleAsciiLog("#BESTPOSA,COM1,0;1,2*abcd");
  EXPECT_EQ(r.sink.Texts(OutputKind::Log),
            (std::vector<std::string>{"ASCII Output: #FIXA,COM1,0;POSITION,1,2,3*abcd\r\n",
                                      "ASCII Output: #VERSIONA,COM1,0;1,2*abcd\r\n"}));
}

TEST(Replies, EchoesClearFlagsAndRepaintAtOnce) {
  Replies r;
  r.state.arrivals.gpgga = true;
  // The echo of an UNLOG clears the arrival flag and repaints the panes that depend on GGA,
  // without the clock having to move.
  r.parser.HandleEcho("Input: - UNLOG GPGGA");
  EXPECT_FALSE(r.state.arrivals.gpgga);
  EXPECT_EQ(r.sink.Repaints(),
            (std::vector<WatchPane>{WatchPane::Trajectory, WatchPane::Altitude, WatchPane::Clock}));
  r.parser.HandleEcho("Input: - delfixpos 3");
  EXPECT_TRUE(r.state.delFixPosEchoEvent.IsSet());
  r.parser.HandleEcho("Input: - stopdownload");
  EXPECT_EQ(r.download.lines, std::vector<std::string>{"Input: - stopdownload"});
  EXPECT_EQ(r.sink.Texts(OutputKind::Log)[0], "Command Input: - UNLOG GPGGA\r\n");
}

TEST(Replies, NumberedRepliesAreScannedWithoutFixedBuffers) {
  Replies r;
  // A word far longer than the others stands between the entry number and the coordinates, and the
  // entry must still be found.
  std::string longText(5000, 'x');
  r.parser.HandleAbbreviated("<12 metre, undulation:-28.7");
  r.parser.HandleAbbreviated("<3 " + longText + " 120.5 33.1");
  r.parser.HandleAbbreviated("<1 0115abc.dat 2024/1/15 8:35 1048576");
  auto undulation = r.sink.Messages(WM_UNDULATION_REPLY);
  ASSERT_EQ(undulation.size(), 1u);
  EXPECT_EQ(undulation[0].wParam, 12);
  // The fraction is cut off towards zero, so -28.7 arrives as -28 and not -29.
  EXPECT_EQ(undulation[0].lParam, -28);
  auto fixpos = r.sink.Messages(WM_FIXPOS_ENTRY);
  ASSERT_EQ(fixpos.size(), 1u);
  EXPECT_EQ(fixpos[0].wParam, 3);
  // Only the file list line reaches the download handler; the other two numbered replies must not.
  EXPECT_EQ(r.download.lines, std::vector<std::string>{"<1 0115abc.dat 2024/1/15 8:35 1048576"});
}

TEST(Replies, GgaUpdatesPositionAndSendsOnlyWithACoordinate) {
  Replies r;
  r.parser.SetSerialSource(false);
  r.parser.HandleNmea("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
  // NMEA packs degrees and minutes together: 4807.038 is 48 degrees and 7.038 minutes, and 7.038 /
  // 60 = 0.1173.
  EXPECT_NEAR(r.state.currentPosition.latitude, 48.1173, 1e-4);
  EXPECT_EQ(r.sink.Messages(WM_POSITION_UPDATE).size(), 1u);
  EXPECT_EQ(r.sink.Messages(WM_TRACK_POINT).size(), 1u);
  auto status = r.sink.Messages(WM_LINK_STATUS);
  ASSERT_EQ(status.size(), 2u);
  // The first status carries the 8 satellites in use, the second the fix quality 1.
  EXPECT_EQ(status[0].lParam, 8);
  EXPECT_EQ(status[1].lParam, 1);

  r.clock.Advance(std::chrono::milliseconds(100));
  // A GGA without coordinates still updates the summary, now the second, but sends no further
  // position. At 100 ms it is also too early for another altitude repaint.
  r.parser.HandleNmea("$GPGGA,123520,,,,,0,00,,,M,,M,,*00");
  EXPECT_EQ(r.sink.Messages(WM_POSITION_UPDATE).size(), 1u);
  EXPECT_EQ(r.sink.Summaries().size(), 2u);
  // A replay repaints each pane at most once per 400 ms.
  std::vector<WatchPane> repaints = r.sink.Repaints();
  EXPECT_EQ(std::count(repaints.begin(), repaints.end(), WatchPane::Altitude), 1);
}

// The serial link's updates inside the interval are drawn once, when it has passed.
TEST(Replies, TheSerialLinkRepaintsAtTheIntervalAndShowsTheLastUpdate) {
  Replies r;
  r.parser.SetSerialSource(true);
  auto altitudes = [&] {
    std::vector<WatchPane> repaints = r.sink.Repaints();
    return std::count(repaints.begin(), repaints.end(), WatchPane::Altitude);
  };
  r.parser.HandleNmea("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
  EXPECT_EQ(altitudes(), 1);
  r.clock.Advance(std::chrono::milliseconds(100));
  r.parser.HandleNmea("$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,546.4,M,46.9,M,,*00");
  r.clock.Advance(std::chrono::milliseconds(100));
  r.parser.HandleNmea("$GPGGA,123521,4807.038,N,01131.000,E,1,08,0.9,547.4,M,46.9,M,,*00");
  // At 200 ms two updates are pending, but the 400 ms since the first repaint have not passed, so
  // Flush draws nothing.
  r.repaints.Flush();
  EXPECT_EQ(altitudes(), 1);
  r.clock.Advance(std::chrono::milliseconds(250));
  // At 450 ms the interval is over and both pending updates are drawn as one repaint. The Flush
  // after it finds nothing left to draw.
  r.repaints.Flush();
  EXPECT_EQ(altitudes(), 2);
  r.repaints.Flush();
  EXPECT_EQ(altitudes(), 2);
}

TEST(Replies, MemoryDumpEndsAtItsMarkerLine) {
  Replies r;
  EXPECT_TRUE(r.parser.HandleMemoryDump("h00100000@h800000 dump"));
  EXPECT_TRUE(r.state.memoryDumpActive);
  EXPECT_TRUE(r.parser.HandleMemoryDump("00 11 22"));
  // The marker line still belongs to the dump: it is reported by its length, 22, like the 8
  // characters of the data line, and then ends the dump. The next line returns false, so it is
  // left to other handling.
  EXPECT_TRUE(r.parser.HandleMemoryDump("!Memory dump finished."));
  EXPECT_FALSE(r.state.memoryDumpActive);
  EXPECT_FALSE(r.parser.HandleMemoryDump("$GPGGA"));
  EXPECT_EQ(r.sink.Texts(OutputKind::Console),
            (std::vector<std::string>{"####### Start Dump #################\r\n",
                                      "####### receive 8\r\n", "####### receive 22\r\n",
                                      "####### Stop Dump #################\r\n"}));
}
