// The window-free parts of Stationdesk's application: output tabs, saved tabs, recorded file
// names, command line, connection choice, status texts and the About page's texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <utility>

#include "platform/RealClock.h"
#include "stationdesk/core/app/AboutTexts.h"
#include "stationdesk/core/app/CommandLineRunner.h"
#include "stationdesk/core/app/ConnectionChoice.h"
#include "stationdesk/core/app/LinkControl.h"
#include "stationdesk/core/app/OutputLineStore.h"
#include "stationdesk/core/app/OutputSave.h"
#include "stationdesk/core/app/RecordedFileNames.h"
#include "stationdesk/core/app/RecordingMask.h"
#include "stationdesk/core/app/StatusTexts.h"
#include "tests/common/TempFolder.h"
#include "tests/stationdesk/RecordingLinkSink.h"

using ::testing::ElementsAre;

namespace {

// Builds a fixed local time, so that stamps, folders and file names can be compared with literal
// texts. Seconds and milliseconds default to zero for the callers whose expected names hold only
// hours and minutes.
platform::SystemTime At(int year, int month, int day, int hour, int minute, int second = 0,
                        int ms = 0) {
  platform::SystemTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  time.milliseconds = ms;
  return time;
}

// With a limit of 3 the third Append returns true and leaves the tab empty: the line that reaches
// the limit is dropped with the two before it, so the next line stands alone.
TEST(OutputLineStore, TheLineThatReachesTheLimitEmptiesTheTab) {
  OutputLineStore store(3);
  EXPECT_FALSE(store.Append("a"));
  EXPECT_FALSE(store.Append("b"));
  EXPECT_TRUE(store.Append("c"));
  EXPECT_EQ(store.Size(), 0u);
  store.Append("d");
  EXPECT_THAT(store.Lines(), ElementsAre("d"));
  store.Append("e");
  // AllText ends each line with CR LF, the last one included, while Lines holds the bare texts.
  EXPECT_EQ(store.AllText(), "d\r\ne\r\n");
}

// 8:05:03 and 7 ms become "08:05:03.007": two digits for each part of the time, three for the
// milliseconds. The text already ends in CR LF, so the stamp only goes in front and no second
// break is added.
TEST(OutputSave, LogStampKeepsTheTextsOwnLineBreak) {
  EXPECT_EQ(StampLogLine(At(2024, 1, 15, 8, 5, 3, 7), "Command log\r\n"),
            "08:05:03.007 Command log\r\n");
}

// The folder is passed once with a slash at its end and then without one, and both give the same
// kind of path: date, "manusave", then 14:07 as "1407" and a word that depends on the tab.
TEST(OutputSave, SavesEachTabUnderItsNameInTodaysManusaveFolder) {
  TempFolder temp;
  platform::SystemTime time = At(2024, 1, 15, 14, 7);
  std::string path;
  EXPECT_EQ(SaveTabLines(temp.Path() + "/", time, TabLog, {"one", "two"}, &path),
            SaveResult::Saved);
  EXPECT_EQ(path, temp / "20240115/manusave/1407_error.txt");
  // The saved file separates its lines by a bare LF, unlike the CR LF of OutputLineStore::AllText.
  EXPECT_EQ(ReadFile(path), "one\ntwo\n");
  // A tab without lines is reported as Empty, which is neither a success nor a failure, and leaves
  // no file behind.
  EXPECT_EQ(SaveTabLines(temp.Path(), time, TabTextConsole, {}, &path), SaveResult::Empty);
  EXPECT_FALSE(std::filesystem::exists(temp / "20240115/manusave/1407_text.txt"));
  EXPECT_EQ(SaveTabLines(temp.Path(), time, TabTrackInfo, {"x"}, &path), SaveResult::Saved);
  EXPECT_EQ(path, temp / "20240115/manusave/1407_trac.txt");
}

TEST(OutputSave, AFailedTabIsNamedInsteadOfSaveFinished) {
  TempFolder temp;
  // A plain file stands where the output folder should be. No folder can be made below it whatever
  // the rights of the user, so the failure also happens when the test runs as root.
  std::ofstream(temp / "file") << "x";
  EXPECT_EQ(SaveTabLines(temp / "file", At(2024, 1, 15, 9, 0), TabLog, {"l"}), SaveResult::Failed);
  EXPECT_EQ(SaveSummaryText({{TabTextConsole, SaveResult::Saved},
                             {TabTrackInfo, SaveResult::Empty},
                             {TabLog, SaveResult::Saved}}),
            "Save Finished.");
  // Only the failed tabs are named, in the order given and joined by a comma; the empty one
  // between them does not count as a failure.
  EXPECT_EQ(SaveSummaryText({{TabTextConsole, SaveResult::Failed},
                             {TabTrackInfo, SaveResult::Empty},
                             {TabLog, SaveResult::Failed}}),
            "Save Failed: Text Console, Log could not be written.");
}

// The last two digits of the time part are the counter modulo 100, not seconds: at 8:35 a counter
// of 2 and one of 102 both give "083502", and 99 gives "083599". Two recordings can therefore ask
// for the same name, which is what WithClashSuffix is for.
TEST(RecordedFileNames, NamesCarryDateConnectionTimeAndCounter) {
  platform::SystemTime time = At(2024, 1, 15, 8, 35);
  std::string folder = DatedFolder("/data/", time);
  EXPECT_EQ(folder, "/data/20240115");
  struct Case {
    RecordKind kind;
    int counter;
    const char* name;
  };
  for (const Case& c : {Case{RecordRaw, 2, "/data/20240115/20240115_COM3_083502.qzv"},
                        Case{RecordBinaryFrame, 102, "/data/20240115/20240115_COM3_083502.bin"},
                        Case{RecordNmea, 0, "/data/20240115/20240115_COM3_083500.nmea"},
                        Case{RecordPassThrough, 99, "/data/20240115/20240115_COM3_083599.passcom"}})
    EXPECT_EQ(RecordedFileName(folder, time, "COM3", c.counter, c.kind), c.name);
  EXPECT_EQ(WithClashSuffix("/d/20240115_DEMO_083500.qzv", 2), "/d/20240115_DEMO_083500_2.qzv");
  // The number goes before the last extension of the name, never into a dotted folder.
  for (const auto& [path, numbered] :
       {std::pair{"/d/name", "/d/name_1"}, std::pair{"/d.x/name", "/d.x/name_1"},
        std::pair{"a.b", "a_1.b"}, std::pair{"/d/a.b.c", "/d/a.b_1.c"}})
    EXPECT_EQ(WithClashSuffix(path, 1), numbered) << path;
  EXPECT_EQ(LogFileName(folder, 4242), "/data/20240115/zelmor_4242.log");
}

// Lines are trimmed before they are compared, so the padded "log version" and its repeat make one
// entry, and the empty line makes none. The walk starts after the newest entry, which is why Down
// has nothing to give until Up has moved back.
TEST(CommandHistory, KeepsOneEntryForARepeatAndWalksBothWays) {
  CommandHistory history;
  EXPECT_FALSE(history.Up());
  history.Add("  log version  ");
  history.Add("log version");
  history.Add("");
  history.Add("unlogall");
  EXPECT_THAT(history.Entries(), ElementsAre("log version", "unlogall"));
  EXPECT_FALSE(history.Down());
  EXPECT_EQ(history.Up(), "unlogall");
  EXPECT_EQ(history.Up(), "log version");
  // At the oldest entry Up returns nothing and stays there. The Down that follows gives
  // "unlogall", the next newer entry, which shows that the cursor did not move past the end.
  EXPECT_FALSE(history.Up());
  EXPECT_EQ(history.Down(), "unlogall");
  EXPECT_FALSE(history.Down());
  // A new line ends the walk: the cursor goes back to -1, so the next Up begins at the newest
  // entry again.
  history.Add("x");
  EXPECT_EQ(history.Cursor(), -1);
}

// A fake of the window side of the command line. It notes each call in the order made, and the
// public fields let a test choose what the link and the download answer.
class RecordingPort : public ICommandLinePort {
 public:
  bool SerialLinkOpen() const override { return open; }
  void SendBytes(const std::string& bytes) override { sent.push_back(bytes); }
  void RequestFlush() override { ++flushes; }
  int DownloadByName(const std::string& command, const std::string& rest) override {
    // The bar marks where the line was split, so a test sees which part was taken as the command
    // and which as the rest.
    downloads.push_back(command + "|" + rest);
    return downloadResult;
  }
  bool StopDownload() override {
    ++stops;
    return downloadWindow;
  }
  void EchoToConsole(const std::string& line) override { echoed.push_back(line); }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }

  bool open = true;
  // With 0 the download has taken the command and it is not sent to the receiver; with -1 the line
  // goes out as ordinary text.
  int downloadResult = 0;
  // False is the answer when there is no download to stop; "stopdownload" is then sent to the
  // receiver like other text.
  bool downloadWindow = true;
  int flushes = 0;
  int stops = 0;
  std::vector<std::string> sent, downloads, echoed, messages;
};

// CR LF separates the two lines, and each gets its own CR LF when it is sent and echoed, although
// the last one was typed without. The history keeps them bare.
TEST(CommandLine, TwoLinesAreTwoWritesEchoedInOrder) {
  RecordingPort port;
  CommandHistory history;
  RunCommandLines("log version\r\nunlogall", port, history);
  EXPECT_THAT(port.sent, ElementsAre("log version\r\n", "unlogall\r\n"));
  EXPECT_THAT(port.echoed, ElementsAre("log version\r\n", "unlogall\r\n"));
  EXPECT_THAT(history.Entries(), ElementsAre("log version", "unlogall"));
}

// The flush command is matched without regard to case and handled before the link is looked at, so
// a closed port brings no message. The echo keeps the letters as typed.
TEST(CommandLine, FlushInCapitalsStaysOnThePc) {
  RecordingPort port;
  port.open = false;
  CommandHistory history;
  RunCommandLines("FLUSH", port, history);
  EXPECT_EQ(port.flushes, 1);
  EXPECT_TRUE(port.sent.empty());
  EXPECT_TRUE(port.messages.empty());
  EXPECT_THAT(port.echoed, ElementsAre("FLUSH\r\n"));
}

// The link is checked before the download commands are, so with a closed port "stopdownload" does
// not reach StopDownload. The line is still echoed and kept, and can be recalled once the link is
// up.
TEST(CommandLine, WithoutALinkNothingIsSentButTheLineIsKept) {
  RecordingPort port;
  port.open = false;
  CommandHistory history;
  RunCommandLines("stopdownload", port, history);
  EXPECT_THAT(port.messages, ElementsAre("Failed to connect!"));
  EXPECT_EQ(port.stops, 0);
  EXPECT_TRUE(port.sent.empty());
  EXPECT_THAT(port.echoed, ElementsAre("stopdownload\r\n"));
  EXPECT_THAT(history.Entries(), ElementsAre("stopdownload"));
}

TEST(CommandLine, DownloadCommandsGoToTheDownloadFirst) {
  RecordingPort port;
  CommandHistory history;
  RunCommandLines("downloadfile a.dat 0", port, history);
  EXPECT_THAT(port.downloads, ElementsAre("downloadfile|a.dat 0\r\n"));
  EXPECT_TRUE(port.sent.empty());
  // With the download refusing both commands, each line must go to the receiver unchanged. The
  // text is split at a bare LF here, so a break does not need its CR.
  port.downloadResult = -1;
  port.downloadWindow = false;
  RunCommandLines("downloadfile b.dat\nstopdownload", port, history);
  EXPECT_THAT(port.sent, ElementsAre("downloadfile b.dat\r\n", "stopdownload\r\n"));
}

// What exceeds the limit is dropped rather than carried into a line of its own: 1500 letters, a
// blank line and "b" give three lines. The blank one is kept as an empty string, and the LF at the
// end adds no fourth.
TEST(CommandLine, ALongLineIsCutToTheReadBuffer) {
  std::vector<std::string> lines = SplitCommandLines(std::string(1500, 'a') + "\n\nb\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), kCommandLineMax);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "b");
}

// Runs the connection choice on real link objects without a window. The members are built in the
// order declared, and each takes references to earlier ones: sink and clock before core, core
// before links, and choice last.
class ConnectionChoiceTest : public ::testing::Test {
 protected:
  ConnectionChoiceTest()
      : core(sink, clock),
        links(core, sink),
        choice(links, {[this](std::string_view q) {
                         // The question is noted before it is answered, and the answer is read at
                         // each call, so a test can change it between two Apply calls.
                         questions.emplace_back(q);
                         return answer;
                       },
                       [this](std::string_view t) { messages.emplace_back(t); }}) {}

  RecordingLinkSink sink;
  platform::RealClock clock;
  StationdeskLinks core;
  LinkControl links;
  bool answer = true;
  std::vector<std::string> questions, messages;
  ConnectionChoice choice;
};

TEST_F(ConnectionChoiceTest, SerialApplyStoresThePortAndRaisesItsRequest) {
  // /dev/null exists on each Linux machine, so the port passes the check for existence without
  // serial hardware. The baud rate comes in as text and is stored as the number 460800.
  EXPECT_EQ(choice.Apply({SourceMode::Serial, "/dev/null", "460800", ""}),
            ApplyOutcome::SerialRequested);
  EXPECT_EQ(links.serial->PortName(), "/dev/null");
  EXPECT_EQ(links.serial->Baud(), 460800);
  EXPECT_TRUE(links.SerialRequested());
  EXPECT_TRUE(links.runRequested);
  EXPECT_TRUE(questions.empty());
}

// A choice that lacks its file or its mode gives a message and changes nothing: no request is
// raised. The later Apply with a path shows that the refusals did not block the next attempt.
TEST_F(ConnectionChoiceTest, ReplayNeedsAFileAndAModeIsNeeded) {
  EXPECT_EQ(choice.Apply({SourceMode::ReplayFile, "", "", ""}), ApplyOutcome::NoDemoFile);
  EXPECT_EQ(choice.Apply({SourceMode::None, "", "", ""}), ApplyOutcome::NoSource);
  EXPECT_THAT(messages,
              ElementsAre(std::string(kSelectDemoFileText), std::string(kConfigFirstText)));
  EXPECT_FALSE(links.AnyRequest());
  EXPECT_FALSE(links.runRequested);
  EXPECT_EQ(choice.Apply({SourceMode::ReplayFile, "", "", "/tmp/x.qzv"}),
            ApplyOutcome::ReplayRequested);
  EXPECT_EQ(links.ChosenReplayPath(), "/tmp/x.qzv");
  EXPECT_TRUE(links.ReplayRequested());
}

TEST_F(ConnectionChoiceTest, ARunningRequestIsReplacedOnlyAfterYes) {
  // Raising the request alone is enough to make Apply ask; no replay has to be open.
  links.replayConnectRequest.Set();
  answer = false;
  EXPECT_EQ(choice.Apply({SourceMode::Serial, "/dev/null", "115200", ""}), ApplyOutcome::Declined);
  EXPECT_TRUE(links.ReplayRequested());
  EXPECT_FALSE(links.SerialRequested());
  answer = true;
  EXPECT_EQ(choice.Apply({SourceMode::Serial, "/dev/null", "115200", ""}),
            ApplyOutcome::SerialRequested);
  EXPECT_FALSE(links.ReplayRequested());
  EXPECT_TRUE(links.SerialRequested());
  EXPECT_THAT(questions, ElementsAre(std::string(kRestartQuestion), std::string(kRestartQuestion)));
  // A port that is not there (typed wrong, or none found) is refused before any question.
  for (const char* port : {"/dev/ttyUSB9x", ""}) {
    EXPECT_EQ(choice.Apply({SourceMode::Serial, port, "115200", ""}), ApplyOutcome::NoPort);
    EXPECT_EQ(messages.back(), "Port:" + std::string(port) + " does not exist.");
  }
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(links.serial->PortName(), "/dev/null");
}

// Choosing a replay turns recording off and choosing serial turns it on. Changing the switch by
// hand is silent while no connection is requested; with one requested the message appears, and the
// switch is changed all the same.
TEST_F(ConnectionChoiceTest, TheSourceDecidesTheRecordingSwitch) {
  choice.ChooseSource(SourceMode::ReplayFile);
  EXPECT_FALSE(links.recording.enabled);
  choice.ChooseSource(SourceMode::Serial);
  EXPECT_TRUE(links.recording.enabled);
  choice.SetRecording(false);
  EXPECT_TRUE(messages.empty());
  links.serialConnectRequest.Set();
  choice.SetRecording(true);
  EXPECT_THAT(messages, ElementsAre(std::string(kValidNextConnectionText)));
  EXPECT_TRUE(links.recording.enabled);
}

// The first argument selects what the value means: 0 the link (pane 0), 1 the satellites (pane 1),
// 2 the solution quality, which sets panes 2 and 3 together. Quality 5 gives green and yellow, 4
// both green, 2 green and red, 1 both red.
TEST(LinkStatus, PanesFollowLinkSatellitesAndSolution) {
  LinkPaneColours panes{};
  panes.fill(PaneColour::Red);
  EXPECT_TRUE(ApplyLinkStatus(0, 1, panes));
  EXPECT_EQ(panes[0], PaneColour::Green);
  ApplyLinkStatus(1, 7, panes);
  EXPECT_EQ(panes[1], PaneColour::Green);
  struct Case {
    int quality;
    PaneColour base, rtk;
  };
  for (Case c :
       {Case{5, PaneColour::Green, PaneColour::Yellow},
        Case{4, PaneColour::Green, PaneColour::Green}, Case{2, PaneColour::Green, PaneColour::Red},
        Case{1, PaneColour::Red, PaneColour::Red}}) {
    ApplyLinkStatus(2, c.quality, panes);
    EXPECT_EQ(panes[2], c.base) << c.quality;
    EXPECT_EQ(panes[3], c.rtk) << c.quality;
  }
  // The solution panes are raised to green first, so that the closing link has something to clear.
  // A link value of 0 returns false and turns all five panes red, whatever they showed.
  ApplyLinkStatus(2, 4, panes);
  EXPECT_FALSE(ApplyLinkStatus(0, 0, panes));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(panes[static_cast<size_t>(i)], PaneColour::Red) << i;
}

// The state text overrides the polling flag passed in: "open" turns it on from false, "close"
// turns it off from true. An unknown state enables both buttons and leaves the flag as it was. The
// size is divided by 1024 (2048 gives "2.00"), while the free space is shown as passed.
TEST(DatalogStatus, StateDecidesButtonsAndPolling) {
  DatalogView open = ShowDatalogStatus("a.dat", 2048, "open", -5, false);
  EXPECT_EQ(open.sizeKb, "2.00");
  EXPECT_EQ(open.freeKb, "-5");
  EXPECT_FALSE(open.startEnabled);
  EXPECT_TRUE(open.endEnabled);
  EXPECT_TRUE(open.polling);
  DatalogView closed = ShowDatalogStatus("a.dat", 0, "close", 10, true);
  EXPECT_TRUE(closed.startEnabled);
  EXPECT_FALSE(closed.endEnabled);
  EXPECT_FALSE(closed.polling);
  DatalogView unknown = ShowDatalogStatus("", 0, "", 0, true);
  EXPECT_TRUE(unknown.startEnabled && unknown.endEnabled && unknown.polling);
}

TEST(RecordingMask, BoxesAndBitsMatch) {
  auto only = [](std::initializer_list<int> ids) {
    // Copying an initializer_list copies no elements; the array lives until the end of the full
    // expression. The predicate must therefore be used in the expression that makes it, as below.
    return [ids](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  };
  // The values fix each bit: binary and log give 3, raw and NMEA give 12, and 9 holds raw and log.
  // So log is 1, binary 2, NMEA 4 and raw 8.
  EXPECT_EQ(RecordingMaskFromBoxes(only({IDC_SAVE_BINARY, IDC_SAVE_LOG})), 3);
  EXPECT_EQ(RecordingMaskFromBoxes(only({IDC_SAVE_RAW, IDC_SAVE_NMEA})), 12);
  EXPECT_TRUE(RecordingBoxTicked(9, IDC_SAVE_RAW));
  EXPECT_TRUE(RecordingBoxTicked(9, IDC_SAVE_LOG));
  EXPECT_FALSE(RecordingBoxTicked(9, IDC_SAVE_NMEA));
}

// Without a link the texts passed in are ignored: the hardware falls back to its default and the
// engine is blank. With a link the default is used only for an empty hardware text, and an empty
// subscription stays empty.
TEST(AboutTexts, IdentityTextsWithTheirDefaults) {
  AboutTexts down = MakeAboutTexts(false, {"KR210", "RTK 2", "SUB"});
  EXPECT_EQ(down.hardware, "Altiva KR230.");
  EXPECT_EQ(down.rtkEngine, "");
  EXPECT_EQ(down.version, "1.1.3.8");
  AboutTexts up = MakeAboutTexts(true, {"", "RTK 2", ""});
  EXPECT_EQ(up.hardware, "Altiva KR230.");
  EXPECT_EQ(up.rtkEngine, "RTK 2");
  EXPECT_EQ(up.subscriptions, "");
  // The program's path comes first, as an argument list needs it, and the baud rate is turned into
  // decimal text.
  EXPECT_THAT(FlashloaderArguments("/opt/z", "/dev/ttyUSB0", 115200),
              ElementsAre("/opt/z/flashloader", "/dev/ttyUSB0", "115200"));
}

}  // namespace
