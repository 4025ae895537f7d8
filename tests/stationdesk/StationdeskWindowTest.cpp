// Stationdesk's windows under a virtual display: start and close, the connection page, the
// command line against the receiver simulator, replays of real recordings into the console and
// into the recorded files, the output limit, the save-option page and the About page.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/DialogScript.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "stationdesk/core/PumpingWait.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/WxLinkSink.h"
#include "stationdesk/core/app/CCustomStatusBar.h"
#include "stationdesk/core/app/CDataRecording.h"
#include "stationdesk/core/app/CDataSetting.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/COutputList.h"
#include "stationdesk/core/app/COutputWnd.h"
#include "stationdesk/core/app/CPageAbout.h"
#include "stationdesk/core/app/CPageConnect.h"
#include "stationdesk/core/app/CQZV_configDlg.h"
#include "stationdesk/core/app/DemoRecording.h"
#include "stationdesk/core/app/RecordedFileNames.h"
#include "stationdesk/core/app/RecordingMask.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/SaveScreenshot.h"
#include "tests/common/TempFolder.h"
#include "tools/simulator/ReceiverSimulator.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kFixtures = ZELMOR_FIXTURES;
const std::string kBinDir = ZELMOR_BIN_DIR;

// Returns a copy of the stored lines, not the rows of the list control, so a result does not
// change while more output arrives.
std::vector<std::string> Lines(CMainFrame& frame, OutputTab tab) {
  return frame.OutputPane().List(tab).Store().Lines();
}

bool AnyLineStartsWith(CMainFrame& frame, OutputTab tab, const std::string& prefix) {
  // rfind with position 0 can match only at the start of the line, so it tests the prefix without
  // searching the rest.
  for (const std::string& line : Lines(frame, tab))
    if (line.rfind(prefix, 0) == 0) return true;
  return false;
}

// ProcessEvent runs the handler before it returns, so a caller can check flags and message boxes
// on the next line. Answers to a dialog that the command opens must be queued before this call.
void Command(CMainFrame& frame, int id) {
  wxCommandEvent event(wxEVT_MENU, WxId(id));
  frame.GetEventHandler()->ProcessEvent(event);
}

// Gives each test its own data folder and settings file. The session is built first and the frame
// works on a reference to it, so the frame has to go first as well.
class StationdeskWindowTest : public ::testing::Test {
 protected:
  StationdeskWindowTest() {
    ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
    // Asked for only after the environment points into the temporary folder; otherwise the path
    // would be that of the user's own settings. It is kept so that a test can write settings
    // before Start.
    settingsFile = platform::SettingsFilePath();
  }

  // The body runs before the members are destroyed, so the session and the folder still exist
  // while the frame closes. Tests that close the frame themselves leave the pointer null.
  ~StationdeskWindowTest() override {
    if (frame) CloseFrame();
  }

  // Each call replaces the session, so a second Start needs CloseFrame before it: an open frame
  // would be left with a reference to a destroyed session. Tests of the updater pass their own
  // program folder.
  void Start(const std::string& programFolder = kBinDir) {
    session =
        std::make_unique<StationdeskSession>(settingsFile, programFolder, platform::DataFolder());
    frame = new CMainFrame(*session);
    frame->Show();
  }

  // Leaves the session alive, so that a test can still read its paths and links after the window
  // has gone.
  void CloseFrame() {
    CloseAndDelete(*frame);
    frame = nullptr;
  }

  std::string OutputFolder() const { return platform::DataFolder(); }

  // Replays a recording as the data thread would open it.
  void OpenReplay(const std::string& path, int speed) {
    // Speed and source are set before the replay is opened. The request is raised too, because
    // ApplyOutcome and the restart question depend on it and not only on the open connection.
    // OpenReplay runs in the test's own thread here.
    session->links.replay.speed = speed;
    session->links.replayConnection->SetSourceName(path);
    session->links.replayConnectRequest.Set();
    ASSERT_TRUE(session->links.replayConnection->OpenReplay());
  }

  TempFolder temp;
  std::string settingsFile;
  // Answers message boxes, file pickers and modal dialogs from a queue and notes what they showed,
  // so that no test waits for a person.
  platform::DialogScript dialogs;
  std::unique_ptr<StationdeskSession> session;
  // A plain pointer, since a top-level window is destroyed through CloseAndDelete or by wxWidgets,
  // not by this fixture's members.
  CMainFrame* frame = nullptr;
};

TEST_F(StationdeskWindowTest, StartsAndClosesCleanlyWithoutASettingsFile) {
  Start();
  session->StartDataThread();
  CQZV_configDlg& config = frame->ConfigDialog();
  ASSERT_EQ(config.Tabs().GetPageCount(), 2u);
  EXPECT_EQ(config.Tabs().GetPageText(0), "Connection");
  EXPECT_EQ(config.Tabs().GetPageText(1), "Save Option");
  // Going to the other tab and back must raise no message box, which the check of dialogs.Boxes()
  // below relies on.
  config.Tabs().SetSelection(1);
  config.Tabs().SetSelection(0);
  EXPECT_TRUE(dialogs.Boxes().empty());
  EXPECT_EQ(frame->GetTitle(), "Stationdesk");
  EXPECT_EQ(frame->OutputPane().List(TabTextConsole).Store().Limit(), 50000u);
  for (PaneColour colour : frame->StatusBar().Colours()) EXPECT_EQ(colour, PaneColour::Red);
  // The bundled recording is installed for "Demo File".
  EXPECT_EQ(session->demoFile,
            platform::JoinPath(platform::DataFolder(), "demo/") + std::string(kDemoRecordingName));
  EXPECT_TRUE(fs::is_regular_file(session->demoFile));

  // Close only schedules the frame's deletion; wxWidgets carries it out when idle. The object can
  // therefore still be asked about its writer until ProcessIdle runs.
  CMainFrame* closing = frame;
  frame->Close();
  EXPECT_TRUE(closing->WriterEnded());
  // The data thread has ended by the time Close returns, so it cannot reach a window that is about
  // to be deleted.
  EXPECT_TRUE(session->links.dataThreadDoneEvent.IsSet());
  // Cleared before the idle step deletes the frame, or the fixture's destructor would close it a
  // second time.
  frame = nullptr;
  wxTheApp->ProcessIdle();
  EXPECT_FALSE(session->links.serial->WorkerRunning());
  EXPECT_FALSE(session->links.replayConnection->WorkerRunning());
  session.reset();
  // A run in which nothing was changed writes no settings file.
  EXPECT_FALSE(fs::exists(settingsFile));
}

// Reports of kind 0 and 2 only colour panes: quality 5 makes pane 2 green and pane 3 yellow. Kind
// -1 carries a text instead, which goes into field 5.
TEST_F(StationdeskWindowTest, LinkStatusColoursTheStatusBar) {
  Start();
  frame->OnLinkStatus(0, 1, "");
  frame->OnLinkStatus(2, 5, "");
  const LinkPaneColours& colours = frame->StatusBar().Colours();
  EXPECT_EQ(colours[0], PaneColour::Green);
  EXPECT_EQ(colours[2], PaneColour::Green);
  EXPECT_EQ(colours[3], PaneColour::Yellow);
  frame->OnLinkStatus(-1, 0, "[Port]/dev/x");
  EXPECT_EQ(frame->StatusBar().GetStatusText(5), "[Port]/dev/x");
}

TEST_F(StationdeskWindowTest, TheGgaQuestionArmsTheAveragingAgainOnYes) {
  Start();
  dialogs.AnswerNextBox(platform::IDYES);
  frame->OnAskEnableGga();
  EXPECT_TRUE(session->links.state.averagingRequested);
  // The flag is still set from the first answer, so this shows that No clears it and does not
  // merely leave it alone.
  dialogs.AnswerNextBox(platform::IDNO);
  frame->OnAskEnableGga();
  EXPECT_FALSE(session->links.state.averagingRequested);
  ASSERT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_EQ(dialogs.Boxes()[0].caption, "Stationdesk");
}

TEST_F(StationdeskWindowTest, DemoFileTurnsRecordingOffAndSerialTurnsItOn) {
  Start();
  CPageConnect& page = frame->ConfigDialog().PageConnect();
  auto* type = static_cast<wxComboBox*>(page.FindWindow(IDC_CONNECTION_TYPE));
  // Queued first, because the file picker opens inside OnConnectionTypeChanged.
  dialogs.ChooseNext(session->demoFile);
  type->SetSelection(1);
  // SetSelection sends no event in wxWidgets, so the handler is called by hand after each change
  // of the box.
  page.OnConnectionTypeChanged();
  EXPECT_FALSE(session->links.recording.enabled);
  EXPECT_EQ(page.Mode(), SourceMode::ReplayFile);
  ASSERT_EQ(dialogs.Pickers().size(), 1u);
  EXPECT_EQ(session->links.ChosenReplayPath(), session->demoFile);
  // Going back to serial needs no file, and the recording switch follows the source again.
  type->SetSelection(0);
  page.OnConnectionTypeChanged();
  EXPECT_TRUE(session->links.recording.enabled);
  EXPECT_EQ(page.Mode(), SourceMode::Serial);
}

TEST_F(StationdeskWindowTest, TheReplaySpeedChangesOnlyWhenTheSliderIsReleased) {
  Start();
  CPageConnect& page = frame->ConfigDialog().PageConnect();
  auto* slider = static_cast<wxSlider*>(page.FindWindow(IDC_REPLAY_SPEED));
  int before = session->links.replay.speed;
  // SetValue moves the slider without an event, so the speed in the session must stay as it was.
  slider->SetValue(9000);
  EXPECT_EQ(session->links.replay.speed, before);
  // The end of a drag is made by hand, with the slider as its source as a real one would have.
  // Only this event copies the value into the session.
  wxScrollEvent release(wxEVT_SCROLL_THUMBRELEASE, IDC_REPLAY_SPEED, 9000);
  release.SetEventObject(slider);
  slider->GetEventHandler()->ProcessEvent(release);
  EXPECT_EQ(session->links.replay.speed, 9000);
}

TEST_F(StationdeskWindowTest, ApplyWithSerialStopsARunningReplayAfterYes) {
  Start();
  // A low speed, so that the replay is still open when both questions have been answered.
  OpenReplay(kFixtures + "/obsmill/rcvr1_session.dat", 64);
  CPageConnect& page = frame->ConfigDialog().PageConnect();
  auto* port = static_cast<wxComboBox*>(page.FindWindow(IDC_PORT));
  port->SetValue("/dev/null");
  dialogs.AnswerNextBox(platform::IDNO);
  // After No the replay goes on untouched. After Yes it is closed and its worker ended before
  // OnApply returns, so the checks below need no waiting.
  EXPECT_EQ(page.OnApply(), ApplyOutcome::Declined);
  EXPECT_TRUE(session->links.replayConnection->IsOpen());
  dialogs.AnswerNextBox(platform::IDYES);
  EXPECT_EQ(page.OnApply(), ApplyOutcome::SerialRequested);
  EXPECT_FALSE(session->links.replayConnection->IsOpen());
  EXPECT_FALSE(session->links.replayConnection->WorkerRunning());
  EXPECT_FALSE(session->links.ReplayRequested());
  EXPECT_TRUE(session->links.SerialRequested());
  EXPECT_EQ(session->links.serial->PortName(), "/dev/null");
  // The page's baud rate was not touched, so this is its default.
  EXPECT_EQ(session->links.serial->Baud(), 115200);
  ASSERT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_EQ(dialogs.Boxes()[0].text,
            "This action will restart the current run status, are you sure?");
}

// Runs the whole way of a typed line: edit box, serial link, simulated receiver, data thread and
// back into the tabs. The receiver starts first because the port's path is known only then.
TEST_F(StationdeskWindowTest, TheCommandLineSendsTypedLinesToTheReceiver) {
  simulator::ReceiverSimulator receiver;
  std::string error;
  ASSERT_TRUE(receiver.Start(&error)) << error;
  Start();
  session->StartDataThread();
  CPageConnect& page = frame->ConfigDialog().PageConnect();
  static_cast<wxComboBox*>(page.FindWindow(IDC_PORT))->SetValue(receiver.SlavePath());
  ASSERT_EQ(page.OnApply(), ApplyOutcome::SerialRequested);
  // Applying only raises the request; the data thread opens the port later. Lines typed before the
  // link pane turns green would be answered with the message about a missing connection.
  ASSERT_TRUE(Pump([&] { return frame->StatusBar().Colours()[0] == PaneColour::Green; }));
  CCommandEdit& edit = frame->OutputPane().CommandEdit();
  edit.SetValue("log version\nFLUSH");
  edit.RunTypedLines();
  EXPECT_TRUE(receiver.WaitForCommand("log version", 5s));
  EXPECT_TRUE(edit.IsEmpty());
  // Either the flush is still pending or a raw file is open. Which of the two is seen depends on
  // how far the recording has come, so both are accepted.
  EXPECT_TRUE(session->links.recording.flushPending ||
              !frame->Writer().OpenPath(RecordRaw).empty());
  // The receiver's echo comes back through the data thread into the Log tab.
  EXPECT_TRUE(Pump([&] {
    for (const std::string& line : Lines(*frame, TabLog))
      if (line.find("Command Input: - log version") != std::string::npos) return true;
    return false;
  })) << testing::PrintToString(Lines(*frame, TabLog));
  // Copied only after the receiver's echo has arrived. Both typed lines are on the console, but
  // FLUSH must not be among the commands received.
  std::vector<std::string> console = Lines(*frame, TabTextConsole);
  EXPECT_NE(std::find(console.begin(), console.end(), "log version"), console.end());
  EXPECT_NE(std::find(console.begin(), console.end(), "FLUSH"), console.end());
  EXPECT_THAT(receiver.ReceivedCommands(), testing::Contains("log version"));
  EXPECT_THAT(receiver.ReceivedCommands(), testing::Not(testing::Contains("FLUSH")));
}

TEST_F(StationdeskWindowTest, EnterRunsTheLineAndCtrlUpDownRecallTheHistory) {
  Start();
  CCommandEdit& edit = frame->OutputPane().CommandEdit();
  // Sends a key press straight to the edit box, so the test does not depend on the focus.
  auto key = [&](int code, bool control) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_controlDown = control;
    edit.GetEventHandler()->ProcessEvent(event);
  };
  // Both lines are flush commands, which need no link; other text would raise a message box and
  // fail the last check. They differ as text, so the history keeps both.
  for (const char* line : {"flush", "FLUSH all"}) {
    edit.SetValue(line);
    key(WXK_RETURN, false);
  }
  EXPECT_TRUE(edit.IsEmpty());
  EXPECT_THAT(edit.History().Entries(), testing::ElementsAre("flush", "FLUSH all"));
  key(WXK_UP, true);
  EXPECT_EQ(edit.GetValue(), "FLUSH all");
  key(WXK_UP, true);
  EXPECT_EQ(edit.GetValue(), "flush");
  // At the oldest entry a further step back leaves the text in place instead of clearing it.
  key(WXK_UP, true);
  EXPECT_EQ(edit.GetValue(), "flush");
  key(WXK_DOWN, true);
  EXPECT_EQ(edit.GetValue(), "FLUSH all");
  EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(StationdeskWindowTest, WithoutALinkTheCommandLineSaysSo) {
  Start();
  CCommandEdit& edit = frame->OutputPane().CommandEdit();
  edit.SetValue("stopdownload");
  edit.RunTypedLines();
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Failed to connect!");
  // The console shows the line without the CR LF that is added for the echo.
  EXPECT_THAT(Lines(*frame, TabTextConsole), testing::ElementsAre("stopdownload"));
}

TEST_F(StationdeskWindowTest, AReplayOfARealRecordingFillsTheTextConsole) {
  Start();
  // At this speed every frame's text is shown.
  OpenReplay(kFixtures + "/obsmill/rcvr1_session.dat", 4000);
  // Both conditions are needed: the count shows that the output goes on, and the prefix shows that
  // binary frames are reported as text and not only the recording's own lines.
  EXPECT_TRUE(Pump([&] {
    return Lines(*frame, TabTextConsole).size() >= 20 &&
           AnyLineStartsWith(*frame, TabTextConsole, "[BinaryData] MSGID:43, LENGTH:");
  }));
  // Ends the replay while the frame is still there to receive its last messages.
  EXPECT_TRUE(session->links.StopReplay());
}

TEST_F(StationdeskWindowTest, ADemoReplayThroughApplyEchoesItsSentences) {
  Start();
  session->StartDataThread();
  CPageConnect& page = frame->ConfigDialog().PageConnect();
  // The recording is picked through the page, as a user would do it, so the path comes from the
  // picker and OnApply reads it from there.
  dialogs.ChooseNext(session->demoFile);
  static_cast<wxComboBox*>(page.FindWindow(IDC_CONNECTION_TYPE))->SetSelection(1);
  page.OnConnectionTypeChanged();
  // Slow enough that the replay is still running when the test looks: the link is reported
  // open only after the first lines are handled, and closed again at the end of the file.
  session->links.replay.speed = 1000;
  ASSERT_EQ(page.OnApply(), ApplyOutcome::ReplayRequested);
  EXPECT_TRUE(Pump([&] { return AnyLineStartsWith(*frame, TabTextConsole, "$GNGGA,"); }))
      << testing::PrintToString(Lines(*frame, TabTextConsole));
  EXPECT_TRUE(Pump([&] { return frame->StatusBar().Colours()[0] == PaneColour::Green; }));
  // The command is handled at once, so the replay is closed and the run request withdrawn on the
  // next lines without pumping.
  Command(*frame, ID_STOP);
  EXPECT_FALSE(session->links.replayConnection->IsOpen());
  EXPECT_FALSE(session->links.runRequested);
}

// Compares what the writer stored with the bytes replayed. The recording switches are set before
// the replay opens, so that its first bytes are written too.
TEST_F(StationdeskWindowTest, RecordedFilesHoldExactlyTheBytesReceived) {
  Start();
  session->links.recording.enabled = true;
  session->links.recording.outputType = RecordRaw | RecordBinaryFrame;
  const std::string recording = kFixtures + "/obsmill/rcvr1_session.dat";
  OpenReplay(recording, 14400);
  // The end of the replay closes the recorded files; the replay ends once its lines are taken,
  // which the test does in the data thread's place. A slow machine takes its time over the
  // megabyte, most of it binary frames rather than lines: only a minute in which the raw
  // recording does not grow is a stall.
  auto recorded = [&] {
    // The writer may close or rename nothing between the two calls, yet the file can still be
    // unreadable for a moment; the error code turns this into a size of 0 instead of an exception.
    std::error_code unknown;
    const std::string path = frame->Writer().OpenPath(RecordRaw);
    const auto size = path.empty() ? 0 : fs::file_size(path, unknown);
    return unknown ? 0 : static_cast<uint64_t>(size);
  };
  bool ended = false;
  // Each round starts a new wait and succeeds as soon as the raw file has grown or the worker has
  // ended. The time allowed is thus counted from the last progress and not from the start.
  while (!ended) {
    const uint64_t before = recorded();
    ASSERT_TRUE(Pump([&] {
      session->links.replayConnection->CollectLines();
      ended = !session->links.replayConnection->WorkerRunning();
      return ended || recorded() != before;
    })) << "the replay stalled with "
        << before << " bytes recorded";
  }
  // The writer closes its files some time after the worker has ended. Reading them earlier could
  // miss bytes not yet written.
  ASSERT_TRUE(Pump([&] { return frame->Writer().OpenPath(RecordRaw).empty(); }));
  std::string dated = DatedFolder(OutputFolder(), session->clock.LocalTime());
  std::vector<std::string> raw, binary;
  for (const auto& entry : fs::directory_iterator(dated)) {
    std::string name = entry.path().filename().string();
    // The last eight characters of the dated folder are the date, so each name must start with the
    // date and "_DEMO_".
    EXPECT_EQ(name.find(dated.substr(dated.size() - 8) + "_DEMO_"), 0u) << name;
    if (entry.path().extension() == ".qzv") raw.push_back(entry.path().string());
    if (entry.path().extension() == ".bin") binary.push_back(entry.path().string());
  }
  ASSERT_EQ(raw.size(), 1u);
  ASSERT_EQ(binary.size(), 1u);
  std::string received = ReadFile(recording);
  // Compared inside EXPECT_TRUE, so that a difference does not print both files in full.
  EXPECT_TRUE(ReadFile(raw[0]) == received) << "raw recording differs from the bytes replayed";
  // The binary file holds only the frames, so it is smaller than the input, but nearly all of this
  // recording is frames. Multiplying before dividing keeps the integer limit exact.
  EXPECT_GT(ReadFile(binary[0]).size(), received.size() * 9 / 10);
}

// Three states are tried in turn: following, pinned by the command, and held by the mouse button.
// The top row tells whether the list has scrolled.
TEST_F(StationdeskWindowTest, NewLinesScrollUnlessPinnedOrHeld) {
  Start();
  COutputList& list = frame->OutputPane().List(TabTextConsole);
  auto addLines = [&](int count) {
    for (int i = 0; i < count; ++i) frame->OnOutputText(10, "line\r\n");
    // Lets the list take the new lines and scroll before its top row is read.
    wxTheApp->Yield(true);
  };
  addLines(200);
  long top = list.GetTopItem();
  EXPECT_GT(top, 100);
  Command(*frame, ID_PIN_OUTPUT);
  EXPECT_FALSE(frame->OutputPane().AutoScroll());
  addLines(100);
  EXPECT_EQ(list.GetTopItem(), top);
  // The command is a toggle, so this second one unpins the list. From here only the pressed mouse
  // button can keep it from scrolling.
  Command(*frame, ID_PIN_OUTPUT);
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  list.GetEventHandler()->ProcessEvent(press);
  EXPECT_FALSE(list.FollowLines());
  addLines(100);
  EXPECT_EQ(list.GetTopItem(), top);
  wxMouseEvent release(wxEVT_LEFT_UP);
  list.GetEventHandler()->ProcessEvent(release);
  // One line after the release is enough to catch up: 200 lines were added while the list stood
  // still, so the top row moves by about 201, well over the 150 asked for.
  addLines(1);
  EXPECT_GT(list.GetTopItem(), top + 150);
}

TEST_F(StationdeskWindowTest, TheOutputLimitEmptiesATab) {
  // The data folder does not exist before the first start, and the settings file needs it. The
  // limit is written before Start so that the tabs are built with it.
  fs::create_directories(temp / "data");
  platform::WritePrivateProfileString("OPTIONS", "OUTPUTLIMIT", "5", settingsFile);
  Start();
  for (int i = 1; i <= 5; ++i) frame->OnOutputText(10, "line " + std::to_string(i) + "\r\n");
  EXPECT_TRUE(Lines(*frame, TabTextConsole).empty());
  frame->OnOutputText(10, "line 6\r\n");
  EXPECT_THAT(Lines(*frame, TabTextConsole), testing::ElementsAre("line 6"));
  // The list control must follow the store; a row left over would show a line that no longer
  // exists.
  EXPECT_EQ(frame->OutputPane().List(TabTextConsole).GetItemCount(), 1);
}

TEST_F(StationdeskWindowTest, LogLinesAreStampedAndGoToTheLogFile) {
  Start();
  // Kind 12 goes to the Log tab, while kind 10 goes to the text console and gets no stamp.
  frame->OnOutputText(12, "Command log version\r\n");
  std::vector<std::string> lines = Lines(*frame, TabLog);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0],
              testing::MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} Command log version"));
  // The writer opens the file in its own time. Its path is asked for now because the writer
  // reports an empty one after the file is closed.
  ASSERT_TRUE(Pump([&] { return !frame->Writer().OpenPath(RecordLogLine).empty(); }));
  std::string log = frame->Writer().OpenPath(RecordLogLine);
  // Closing the frame ends the writer, which leaves the complete line on the disk. The file has
  // the same stamp as the tab, plus the CR LF.
  CloseFrame();
  EXPECT_EQ(ReadFile(log), lines[0] + "\r\n");
}

// Only the console has a line, so the other tabs are empty and are not named in either message.
TEST_F(StationdeskWindowTest, SavingTheTabsNamesTheTabsThatFailed) {
  Start();
  frame->OnOutputText(10, "console line\r\n");
  Command(*frame, ID_SAVE_OUTPUT);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Save Finished.");
  fs::create_directories(temp / "data");
  std::ofstream(temp / "blocked") << "a file, not a folder";
  // The new folder takes effect without a restart, so the setting is read when the tabs are saved.
  // A plain file at that path makes the writing fail.
  platform::WritePrivateProfileString("OPTIONS", "OUTPUT", temp / "blocked", settingsFile);
  Command(*frame, ID_SAVE_OUTPUT);
  ASSERT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_EQ(dialogs.Boxes()[1].text, "Save Failed: Text Console could not be written.");
}

TEST_F(StationdeskWindowTest, TheSaveOptionPageRunModallyClosesOnEscape) {
  Start();
  // A requested connection is enough to refuse the page: the message appears and no dialog is run.
  session->links.serialConnectRequest.Set();
  Command(*frame, ID_SAVE_OPTION);
  EXPECT_EQ(dialogs.DialogsRun(), 0);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Please close the Connection and try again!");
  session->links.serialConnectRequest.Reset();
  int returnCode = 0;
  // The steps are queued before the command, since the dialog runs inside it. The return code is
  // read in the callback, before the script ends the dialog with its own wxID_OK.
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& dialog) {
    auto& host = static_cast<CDataSettingDialog&>(dialog);
    static_cast<wxCheckBox*>(host.FindWindow(IDC_SAVE_RAW))->SetValue(false);
    static_cast<wxCheckBox*>(host.FindWindow(IDC_SAVE_BINARY))->SetValue(true);
    // SetValue sends no event, so the click handler is called by hand. It stores the boxes at
    // once, which is why they are kept although the dialog then ends as cancelled.
    host.Page().OnBnClickedOutputType();
    wxKeyEvent escape(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    // The key is sent to the page and not to the dialog around it, and still has to end the
    // dialog.
    host.Page().GetEventHandler()->ProcessEvent(escape);
    returnCode = dialog.GetReturnCode();
  });
  Command(*frame, ID_SAVE_OPTION);
  EXPECT_EQ(dialogs.DialogsRun(), 1);
  EXPECT_EQ(returnCode, wxID_CANCEL);
  // The log box was ticked already: log is 1 and the newly ticked binary is 2, which gives 3, with
  // raw (8) taken out.
  EXPECT_EQ(platform::GetPrivateProfileString("OPTIONS", "OUTPUT_TYPE", "", 260, settingsFile),
            "3");
  EXPECT_EQ(session->links.recording.outputType, 3u);
}

TEST_F(StationdeskWindowTest, AnUnusableOutputFolderKeepsTheOldOne) {
  Start();
  CDataSetting& page = frame->ConfigDialog().PageSaveOption();
  fs::create_directories(temp / "data");
  std::ofstream(temp / "plainfile") << "x";
  dialogs.ChooseNext(temp / "plainfile");
  page.OnBnClickedBrowse();
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, kFolderUnusableText);
  // The refused folder is not stored; not even an empty settings file is made.
  EXPECT_FALSE(fs::exists(settingsFile));
  fs::create_directories(temp / "out");
  // The slash at the end is dropped before the path is stored. The dated folder inside it is made
  // right away, not at the first recording.
  dialogs.ChooseNext(temp / "out/");
  page.OnBnClickedBrowse();
  EXPECT_EQ(platform::GetPrivateProfileString("OPTIONS", "OUTPUT", "", 260, settingsFile),
            temp / "out");
  EXPECT_TRUE(fs::is_directory(DatedFolder(temp / "out", session->clock.LocalTime())));
}

TEST_F(StationdeskWindowTest, UpdateFirmwareStartsTheUpdaterWithThePortAndBaud) {
  fs::create_directories(temp / "programs");
  std::string script = temp / "programs/flashloader";
  // The script writes its arguments into a file beside itself. The unnamed stream is closed at the
  // end of this statement, so the script is complete on disk before it is run.
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args.txt\"\n";
  fs::permissions(script, fs::perms::owner_all);
  Start(temp / "programs");
  Command(*frame, ID_UPDATE_FIRMWARE);
  // The shell creates the file before echo fills it, so waiting for its existence alone could read
  // an empty text.
  EXPECT_TRUE(Pump(
      [&] {
        return fs::exists(temp / "programs/args.txt") &&
               !ReadFile(temp / "programs/args.txt").empty();
      },
      10s));
  EXPECT_EQ(ReadFile(temp / "programs/args.txt"), "/dev/ttyUSB0 115200\n");
  EXPECT_TRUE(dialogs.Boxes().empty());
  // With the program gone the start fails, and this must be told in a message box.
  fs::remove(script);
  Command(*frame, ID_UPDATE_FIRMWARE);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Flashloader.exe Start Failed.");
}

TEST_F(StationdeskWindowTest, TheRecordingPagePollsWhileShownAndLogging) {
  simulator::ReceiverSimulator receiver;
  ASSERT_TRUE(receiver.Start());
  Start();
  // The port is opened directly and no data thread runs, so the commands the receiver sees come
  // from the page or from this test.
  session->links.serial->SetPort(receiver.SlavePath(), 115200);
  ASSERT_TRUE(session->links.serial->Open());
  CDataRecording& page = frame->DataRecording();
  // A command sent after the tick arrives after anything the tick sent.
  const auto nothingSentBy = [&](const std::string& marker, auto tick) {
    const size_t before = receiver.ReceivedCommands().size();
    tick();
    EXPECT_TRUE(session->links.serial->SendText(marker + "\r\n"));
    EXPECT_TRUE(receiver.WaitForCommand(marker, 20s));
    // Exactly one more command means that only the marker arrived. Waiting for the marker takes
    // the place of a fixed pause, which could pass while a command was still on its way.
    return receiver.ReceivedCommands().size() == before + 1;
  };
  // Polling is switched on but the page is hidden, so the tick must send nothing. OnTimer is
  // called by hand, so the test does not wait for the real timer.
  page.SetStatusPolling(true);
  EXPECT_TRUE(nothingSentBy("hidden", [&] { page.OnTimer(); }));
  Command(*frame, ID_DATA_RECORDING);
  EXPECT_TRUE(page.IsShown());
  page.OnTimer();
  EXPECT_TRUE(receiver.WaitForCommand("showconfig datalog", 5s));
  // The status is passed in as if the receiver had answered: 2048 bytes are shown as "2.00", and
  // an open log disables Start.
  page.UpdateStatus("LOG0001.dat", 2048, "open", 1000);
  EXPECT_EQ(page.FindWindow(IDC_DATALOG_SIZE)->GetLabel(), "2.00");
  EXPECT_FALSE(page.FindWindow(IDC_DATALOG_START)->IsEnabled());
  page.OnBnClickedClose();
  EXPECT_TRUE(receiver.WaitForCommand("logfile close", 5s));
  // It is the reported state "close" that ends the polling; the next tick then sends nothing
  // although the page is shown.
  page.UpdateStatus("LOG0001.dat", 4096, "close", 998);
  EXPECT_FALSE(page.StatusPolling());
  EXPECT_TRUE(nothingSentBy("closed", [&] { page.OnTimer(); }));
  // Opening a log turns polling on again at once, without waiting for a status.
  page.OnBnClickedOpen();
  EXPECT_TRUE(receiver.WaitForCommand("logfile open", 5s));
  EXPECT_TRUE(page.StatusPolling());
  Command(*frame, ID_DATA_RECORDING);
  EXPECT_FALSE(page.IsShown());
  // Stopped while the simulator still exists; it is a local object and goes before the fixture
  // closes the frame.
  session->links.StopSerialLink();
}

TEST_F(StationdeskWindowTest, UpdateFirmwareAnsweredNoLeavesTheLinkUp) {
  simulator::ReceiverSimulator receiver;
  ASSERT_TRUE(receiver.Start());
  Start(temp.Path());
  session->links.serial->SetPort(receiver.SlavePath(), 115200);
  ASSERT_TRUE(session->links.serial->Open());
  dialogs.AnswerNextBox(platform::IDNO);
  // The page is a child of the frame but lives on the stack, so it must be destroyed before its
  // parent. It is, since the fixture closes the frame only after the test body.
  CPageAbout about(frame, session->links, temp.Path());
  // Declining returns false and keeps the connection. Only a Yes may stop the link, because the
  // updater needs the port for itself.
  EXPECT_FALSE(about.OnUpdateFirmware());
  EXPECT_TRUE(session->links.SerialLinkOpen());
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Must stop the connection for update, Are you sure?");
  EXPECT_EQ(static_cast<wxStaticText*>(about.FindWindow(IDC_ABOUT_HARDWARE))->GetLabel(),
            "Altiva KR230.");
  session->links.StopSerialLink();
}

TEST_F(StationdeskWindowTest, RestoreLayoutGivesTheDefaultLayoutAtTheNextStart) {
  Start();
  frame->Docking().GetPane("output").Float();
  frame->Docking().Update();
  // Closing the frame stores the layout, and the floating pane after the next Start shows that it
  // was read back.
  CloseFrame();
  session.reset();
  Start();
  EXPECT_TRUE(frame->Docking().GetPane("output").IsFloating());
  Command(*frame, ID_RESTORE_LAYOUT);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Success!It will be restore after restart.");
  EXPECT_TRUE(session->layoutReset);
  CloseFrame();
  // Closing stores the layout again, so the file is dropped only after it; before, the floating
  // pane would come back. The path belongs to the session and is read before the session goes.
  DropStoredLayout(session->layoutFile);
  session.reset();
  Start();
  EXPECT_FALSE(frame->Docking().GetPane("output").IsFloating());
  EXPECT_TRUE(frame->Docking().GetPane("output").IsDocked());
}

// A maximised main window on common laptop and desktop screens (less a panel of 40 pixels).
TEST_F(StationdeskWindowTest, EveryPaneOfTheDefaultLayoutHasItsMinimumSize) {
  Start();
  for (wxSize screen : {wxSize(1366, 768), wxSize(1600, 1000), wxSize(1920, 1080)}) {
    const wxSize size(screen.GetWidth(), screen.GetHeight() - 40);
    frame->SetSize(wxRect(wxPoint(0, 0), size));
    // The window system applies a new size later, so the panes are measured only once the frame
    // reports it.
    ASSERT_TRUE(Pump([&] { return frame->GetSize() == size; })) << size.GetWidth();
    frame->Docking().Update();
    wxAuiPaneInfoArray& panes = frame->Docking().GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
      const wxAuiPaneInfo& pane = panes.Item(i);
      // The centre pane takes whatever room is left, so only the visible docked panes are held to
      // their minimum.
      if (!pane.IsShown() || pane.dock_direction == wxAUI_DOCK_CENTRE) continue;
      const wxSize got = pane.window->GetSize();
      EXPECT_GE(got.GetWidth(), pane.min_size.GetWidth()) << pane.name << " on " << size.GetWidth();
      EXPECT_GE(got.GetHeight(), pane.min_size.GetHeight())
          << pane.name << " on " << size.GetWidth();
    }
  }
}

// A stream of console lines wakes the main frame once; it then takes them at its own pace until
// a take finds none, and the next line wakes it again.
TEST(WxLinkSinkOutput, OneWakeUntilATakeFindsNoLines) {
  // A bare event handler takes the place of the main frame, since the sink needs only a target for
  // its messages.
  wxEvtHandler window;
  platform::MessageBridge bridge(window);
  int wakes = 0;
  bridge.Register(WM_OUTPUT_TEXT, [&](platform::Message&) -> intptr_t { return ++wakes; });
  WxLinkSink sink;
  sink.SetTarget(LinkTarget::MainFrame, bridge.GetTarget());
  auto post = [&](const std::string& text) {
    LinkMessage message = MakeLinkMessage(LinkTarget::MainFrame, WM_OUTPUT_TEXT, 0);
    message.payload = MakePayload<std::string>(text);
    EXPECT_TRUE(sink.Post(std::move(message)));
    // Delivers a posted wake before returning, so the count is settled when the test reads it.
    wxTheApp->ProcessPendingEvents();
  };
  auto texts = [&] {
    std::vector<std::string> taken;
    for (auto& [kind, text] : sink.TakeOutput()) taken.push_back(text);
    return taken;
  };
  // "a" wakes the target and "b" joins the waiting lines silently. The first take finds both, so
  // the sink still counts the target as awake and "c" brings no wake. Only the empty take after it
  // ends this state, and "d" then makes the count 2.
  post("a");
  post("b");
  EXPECT_EQ(wakes, 1);
  EXPECT_THAT(texts(), ::testing::ElementsAre("a", "b"));
  post("c");
  EXPECT_EQ(wakes, 1);
  EXPECT_THAT(texts(), ::testing::ElementsAre("c"));
  EXPECT_TRUE(texts().empty());
  post("d");
  EXPECT_EQ(wakes, 2);
  // A main frame that goes leaves no held batch behind for the next one.
  sink.RemoveTarget(LinkTarget::MainFrame);
  sink.SetTarget(LinkTarget::MainFrame, bridge.GetTarget());
  // "d" was never taken. Had removing the target kept it, "e" would bring no wake and the take
  // would return both; instead the count rises to 3 and "e" comes alone.
  post("e");
  EXPECT_EQ(wakes, 3);
  EXPECT_THAT(texts(), ::testing::ElementsAre("e"));
}

TEST(PumpingWait, EndsWhenSetOrAfterTheQuietTimeAndServesMessagesMeanwhile) {
  platform::ManualResetEvent never;
  auto start = std::chrono::steady_clock::now();
  // Ended by the quiet time, long before the whole time.
  EXPECT_FALSE(WaitPumpingMessages(never, 30000, 300));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 30000ms);

  platform::ManualResetEvent later;
  platform::ManualResetEvent served;
  // Queued but not run until somebody serves the message queue. The chain is: the wait serves this
  // call, "served" frees the thread, and the thread sets the event being waited for.
  wxTheApp->CallAfter([&] { served.Set(); });
  // Set only once the wait has served the message, so it is set while waiting.
  std::thread setter([&] {
    served.Wait();
    later.Set();
  });
  EXPECT_TRUE(WaitPumpingMessages(later, 5000, 2000));
  // Joined before the events it uses go out of scope.
  setter.join();
  EXPECT_TRUE(served.IsSet());
}

// Not a check: a picture of the main window during the demo replay, for a person to look at.
TEST_F(StationdeskWindowTest, ScreenshotOfTheMainWindowWithTheDemoReplay) {
  Start();
  ASSERT_FALSE(session->demoFile.empty());
  // A fixed size and place, so that pictures of different runs can be compared.
  frame->SetSize(1280, 860);
  frame->Move(0, 0);
  session->StartDataThread();
  // Sets the path and raises the request directly, without the connection page; the data thread
  // then opens the replay.
  session->links.SetChosenReplayPath(session->demoFile);
  session->links.replayConnectRequest.Set();
  // Waits for more than 40 lines, so that the picture shows a console with output in it.
  ASSERT_TRUE(Pump([&] { return Lines(*frame, TabTextConsole).size() > 40; }));
  SaveScreenshot(*frame, kBinDir + "/../stationdesk-main-window.png");
}

}  // namespace
