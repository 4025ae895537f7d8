// The bring-up and the link thread on the real serial code, against the receiver simulator on a
// pseudo-terminal that answers only at its own rate. The test is the dialog's timer, faster than
// its 1 s: a tick comes once its period has passed, as the bring-up counts ticks as time, and
// once the link thread and the receiver have done what it looks at, so no tick overtakes an
// answer on its way, however slowly the machine runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "logfetcher/BaudBringUp.h"
#include "logfetcher/LogfetcherLinks.h"
#include "logfetcher/LogfetcherMessages.h"
#include "platform/RealClock.h"
#include "tests/common/WaitUntil.h"
#include "tests/logfetcher/BaudSwitchingReceiver.h"
#include "tests/logfetcher/RecordingBringUpView.h"
#include "tests/stationdesk/RecordingLinkSink.h"
#include "tools/simulator/BaudSwitchHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kTickPeriod = 250ms;
constexpr int kSelect460800 = 1;

class LinkTest : public ::testing::Test {
 protected:
  void StartReceiver(int baud, const std::string& port = "COM1") {
    StartBaudSwitchingReceiver(sim, baud, port, receiver);
    if (HasFatalFailure()) return;
    links.Start();
  }

  // The ticks until the bring-up ended; -1 when the link thread or the receiver stalled.
  int RunUntilIdle(int limit = 120) {
    for (int ticks = 1; ticks <= limit; ++ticks) {
      std::this_thread::sleep_for(kTickPeriod);
      if (!WaitUntil([&] { return TickDue(); })) return -1;
      queriesAtTick = VersionQueriesHeard();
      bringUp.Tick();
      if (!links.bringUp.active) return ticks;
    }
    return -1;
  }

  // What the next tick acts on has happened, or can no longer happen.
  bool TickDue() const {
    const BringUpState& s = links.bringUp;
    // Ended by the link thread: confirmed (ready) or given up after its last query.
    if (s.confirmationPending) return false;
    if (s.switchPending && s.chosenRate != 0 && s.chosenRate != s.linkBaud)
      return Heard("COM " + std::to_string(s.chosenRate));
    if (!s.versionQueryPending || !links.connectRequest.IsSet()) return true;
    // At the receiver's rate the answer must be in; at any other rate a query heard since the
    // last tick, unanswered, shows the rate is silent.
    if (sim.Baud() == s.linkBaud) return !s.versionQueryPending;
    return VersionQueriesHeard() > queriesAtTick;
  }

  bool Heard(const std::string& command) const {
    const auto commands = sim.ReceivedCommands();
    return std::find(commands.begin(), commands.end(), command) != commands.end();
  }

  // Heard at any rate, whether understood or not.
  size_t VersionQueriesHeard() const {
    const std::string received = sim.Received();
    size_t count = 0;
    for (size_t at = received.find(kVersionQuery); at != std::string::npos;
         at = received.find(kVersionQuery, at + 1))
      ++count;
    return count;
  }

  static constexpr const char* kVersionQuery = "log versiona";

  platform::RealClock clock;
  RecordingLinkSink sink;
  simulator::ReceiverSimulator sim;
  std::shared_ptr<simulator::BaudSwitchHandler> receiver;
  LogfetcherLinks links{sink, clock};
  RecordingBringUpView view;
  BaudBringUp bringUp{links.bringUp, links, view};
  size_t queriesAtTick = 0;
};

}  // namespace

// 115200 is tried first and stays silent; 921600 answers and the receiver is switched to 460800.
TEST_F(LinkTest, FindsTheRateSwitchesAndConfirms) {
  StartReceiver(921600);
  bringUp.Start(sim.SlavePath(), kSelect460800);
  int ticks = RunUntilIdle();
  ASSERT_GT(ticks, BaudBringUp::kScanTicks);
  EXPECT_TRUE(view.boxes.empty()) << view.boxes.front();
  EXPECT_EQ(view.refreshes, 1);
  EXPECT_GE(receiver->SpeedCommands(), 1);
  EXPECT_EQ(sim.Baud(), 460800);
  EXPECT_EQ(sim.OpenerBaud(), 460800);
  EXPECT_TRUE(links.LinkUp());
  EXPECT_EQ(links.bringUp.startBaud, 921600);
  EXPECT_TRUE(sim.WaitForCommand("log serialconfiga", 1s));
  EXPECT_FALSE(sink.Messages(WM_PORT_STATE).empty());
  // No descriptive text of received frames is produced.
  EXPECT_TRUE(sink.Texts(OutputKind::Console).empty());

  // Closing restores the first rate: the reset command reaches the receiver before the end.
  view.answer = platform::IDYES;
  EXPECT_TRUE(bringUp.Close());
  links.Shutdown();
  EXPECT_TRUE(sim.WaitForCommand("reset", 2s));
  EXPECT_GE(receiver->Resets(), 1);
  EXPECT_EQ(sim.Baud(), 921600);
}

TEST_F(LinkTest, UnconfirmedSwitchReturnsToIdle) {
  StartReceiver(115200);
  receiver->SetIgnoreSpeedCommands(true);
  bringUp.Start(sim.SlavePath(), kSelect460800);
  ASSERT_GT(RunUntilIdle(), 0);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0], "Failed to change serial baudrate, ty agian.(close serial and reopen)");
  EXPECT_FALSE(view.busy);
  EXPECT_FALSE(links.LinkUp());
  EXPECT_FALSE(links.connectRequest.IsSet());
  EXPECT_FALSE(links.Serial().IsOpen());
}

TEST_F(LinkTest, UsbReceiverKeepsItsRate) {
  StartReceiver(115200, "USB1");
  bringUp.Start(sim.SlavePath(), kSelect460800);
  ASSERT_GT(RunUntilIdle(), 0);
  EXPECT_EQ(view.refreshes, 1);
  EXPECT_EQ(receiver->SpeedCommands(), 0);
  EXPECT_EQ(sink.Messages(WM_USB_LINK).size(), 1u);
  EXPECT_EQ(links.bringUp.chosenRate, 0);
}

// The worker ends when the device goes away: the dialog hears of it and the link is down.
TEST_F(LinkTest, CableRemovalEndsTheLink) {
  StartReceiver(115200);
  bringUp.Start(sim.SlavePath(), kCurrentSpeedSelection);
  ASSERT_GT(RunUntilIdle(), 0);
  ASSERT_TRUE(links.LinkUp());
  sim.CutLink();
  ASSERT_TRUE(sink.WaitFor(
      [](const RecordingLinkSink& s) {
        for (auto& m : s.Messages(WM_PORT_STATE))
          if (m.wParam == 0) return true;
        return false;
      },
      5s));
  EXPECT_FALSE(links.bringUp.linkUp);
  EXPECT_FALSE(links.connectRequest.IsSet());
}

// Every open fails: the 11th failure in a row is reported once and the request withdrawn.
TEST(LinkOpenTest, ElevenFailedOpensAreReported) {
  platform::RealClock clock;
  RecordingLinkSink sink;
  LogfetcherLinks links{sink, clock};
  links.SetPortName("/dev/no-such-receiver");
  links.Start();
  links.RequestConnect();
  ASSERT_TRUE(sink.WaitFor([](const RecordingLinkSink& s) { return !s.Boxes().empty(); }, 5s));
  EXPECT_EQ(sink.Boxes(), (std::vector<std::string>{"Connect failed, please confirm your "
                                                    "setting!\n\nNo such file or directory"}));
  EXPECT_FALSE(links.connectRequest.IsSet());
}
