// The data recording page follows the receiver's logging state: the application's own data
// thread, sink and main frame against the simulator, the page's own timer and buttons.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/DialogScript.h"
#include "platform/Paths.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CDataRecording.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/TempFolder.h"
#include "tools/simulator/DownloadProtocolHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

using namespace std::chrono_literals;

namespace {

std::string Label(CDataRecording& page, int id) {
  return page.FindWindow(id)->GetLabel().utf8_string();
}

bool Enabled(CDataRecording& page, int id) {
  return page.FindWindow(id)->IsEnabled();
}

// A click as the user makes it: only on an enabled button.
void Click(CDataRecording& page, int id) {
  wxWindow* button = page.FindWindow(id);
  ASSERT_TRUE(button->IsEnabled());
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

class DataRecordingWindowTest : public ::testing::Test {
 protected:
  DataRecordingWindowTest() {
    ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
  }

  ~DataRecordingWindowTest() override {
    if (frame) {
      CloseAndDelete(*frame);
    }
    session.reset();
  }

  void Connect(simulator::DownloadProtocolHandler::Options options) {
    ASSERT_TRUE(sim.Start());
    sim.SetBaud(115200);
    sim.AddHandler(std::make_shared<simulator::DownloadProtocolHandler>(temp.Path(), options));
    session = std::make_unique<StationdeskSession>(platform::SettingsFilePath(), ZELMOR_BIN_DIR,
                                                   platform::DataFolder());
    frame = new CMainFrame(*session);
    session->StartDataThread();
    session->links.serial->SetPort(sim.SlavePath(), 115200);
    session->links.serialConnectRequest.Set();
    ASSERT_TRUE(Pump([&] { return session->links.SerialLinkOpen(); }));
  }

  size_t Polls() const {
    std::vector<std::string> commands = sim.ReceivedCommands();
    return static_cast<size_t>(std::count(commands.begin(), commands.end(), "showconfig datalog"));
  }

  // The page has stopped asking: two more of its timer's ticks pass (the page handled the first
  // before the second came), then a marker sent behind them reaches the receiver, so a poll made
  // at either tick would be there before it.
  void ExpectNoFurtherPolls(CDataRecording& page) {
    const size_t polls = Polls();
    int ticks = 0;
    auto count = [&ticks](wxTimerEvent& event) {
      ++ticks;
      event.Skip();
    };
    // Bound last, so it sees each tick before the page's own handler.
    page.Bind(wxEVT_TIMER, count, CDataRecording::kTimerId);
    const bool ticked = Pump([&] { return ticks >= 2; }, 10s);
    page.Unbind(wxEVT_TIMER, count, CDataRecording::kTimerId);
    ASSERT_TRUE(ticked);
    session->links.serial->SendText("log marker\r\n");
    ASSERT_TRUE(sim.WaitForCommand("log marker", 5s));
    EXPECT_EQ(Polls(), polls);
  }

  TempFolder temp;
  platform::DialogScript dialogs;
  simulator::ReceiverSimulator sim;
  std::unique_ptr<StationdeskSession> session;
  CMainFrame* frame = nullptr;
};

TEST_F(DataRecordingWindowTest, ThePageFollowsTheStateTheReceiverReports) {
  simulator::DownloadProtocolHandler::Options options;
  options.medium = "SD";
  options.freeSpaceKb = 123456;
  options.logFileName = "0203log.dat";
  options.logFileSize = 2048;
  ASSERT_NO_FATAL_FAILURE(Connect(options));
  CDataRecording& page = frame->DataRecording();

  // Shown from the menu, the page asks once; the receiver is not logging, so it stops asking.
  wxCommandEvent show(wxEVT_MENU, WxId(ID_DATA_RECORDING));
  frame->GetEventHandler()->ProcessEvent(show);
  ASSERT_TRUE(page.IsShown());
  ASSERT_TRUE(Pump([&] { return Label(page, IDC_DATALOG_STATE) == "close"; }));
  EXPECT_EQ(Label(page, IDC_DATALOG_FILE), "0203log.dat");
  EXPECT_EQ(Label(page, IDC_DATALOG_SIZE), "2.00");
  EXPECT_EQ(Label(page, IDC_DATALOG_FREE), "123456");
  EXPECT_TRUE(Enabled(page, IDC_DATALOG_START));
  EXPECT_FALSE(Enabled(page, IDC_DATALOG_END));
  EXPECT_FALSE(page.StatusPolling());
  // The same reply still reaches the download window's medium and free space.
  wxWindow* download = wxWindow::FindWindowById(354, frame);
  ASSERT_NE(download, nullptr);
  EXPECT_EQ(static_cast<wxTextCtrl*>(download->FindWindow(1127))->GetValue(), "SD");
  EXPECT_EQ(static_cast<wxTextCtrl*>(download->FindWindow(1128))->GetValue(), "123456");
  ExpectNoFurtherPolls(page);

  // Logging: the page keeps asking every second while the receiver reports "open".
  Click(page, IDC_DATALOG_START);
  EXPECT_TRUE(sim.WaitForCommand("logfile open", 5s));
  ASSERT_TRUE(Pump([&] { return Label(page, IDC_DATALOG_STATE) == "open"; }));
  EXPECT_FALSE(Enabled(page, IDC_DATALOG_START));
  EXPECT_TRUE(Enabled(page, IDC_DATALOG_END));
  size_t polls = Polls();
  EXPECT_TRUE(Pump([&] { return Polls() >= polls + 2; }, 4s));
  EXPECT_TRUE(page.StatusPolling());

  // Ended: the next reply says "close" and the asking stops.
  Click(page, IDC_DATALOG_END);
  EXPECT_TRUE(sim.WaitForCommand("logfile close", 5s));
  ASSERT_TRUE(Pump([&] { return Label(page, IDC_DATALOG_STATE) == "close"; }));
  EXPECT_TRUE(Enabled(page, IDC_DATALOG_START));
  EXPECT_FALSE(Enabled(page, IDC_DATALOG_END));
  ExpectNoFurtherPolls(page);
  EXPECT_TRUE(dialogs.Boxes().empty());
}

}  // namespace
