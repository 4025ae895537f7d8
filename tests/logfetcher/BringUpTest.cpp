// The bring-up driven tick by tick against a pretend receiver, without a port and without waits:
// the link thread's cycles are run by hand between the ticks.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "logfetcher/BaudBringUp.h"
#include "logfetcher/BringUpReplies.h"
#include "logfetcher/IBringUpLink.h"
#include "logfetcher/LogfetcherMessages.h"
#include "platform/MessageBox.h"
#include "tests/logfetcher/RecordingBringUpView.h"
#include "tests/stationdesk/RecordingLinkSink.h"

namespace {

constexpr int kCycleMs = 100;
constexpr int kSelect921600 = 0;
constexpr int kSelect460800 = 1;
constexpr int kSelectCurrent = kCurrentSpeedSelection;

// The receiver's side: answers what it hears at its own rate, changes rate on "COM n" and goes
// back to its first rate on "reset".
struct PretendReceiver {
  int baud = 115200;
  int factoryBaud = 115200;
  bool usb = false;
  bool present = true;
  bool obeysSpeedCommand = true;
  std::vector<std::string> heard;
  std::vector<std::string> replies;

  void Hear(const std::string& bytes, int lineBaud) {
    heard.push_back(bytes);
    if (!present || lineBaud != baud) return;
    std::string port = usb ? "USB1" : "COM1";
    if (bytes.find("log versiona") != std::string::npos)
      replies.push_back("#VERSIONA," + port + ",0,55.0,FINESTEERING;\"P3\"*00000000");
    if (bytes.find("log serialconfiga") != std::string::npos)
      replies.push_back("#SERIALCONFIGA," + port + ",0;COM1," + std::to_string(baud) + "*0");
    size_t com = bytes.find("COM ");
    if (com != std::string::npos && obeysSpeedCommand) baud = std::stoi(bytes.substr(com + 4));
    if (bytes.find("reset") != std::string::npos) baud = factoryBaud;
  }
};

struct FakeLink : IBringUpLink {
  BringUpState* state = nullptr;
  PretendReceiver* receiver = nullptr;
  bool requested = false;
  bool portOpens = true;
  int openBaud = 0;
  int stops = 0;
  int sendWaits = 0;
  std::string port;

  void SetPortName(const std::string& name) override { port = name; }
  void RequestConnect() override { requested = true; }
  void WithdrawConnect() override { requested = false; }
  void StopLink() override {
    ++stops;
    openBaud = 0;
  }
  bool Send(std::string_view bytes) override {
    receiver->Hear(std::string(bytes), openBaud);
    return true;
  }
  void WaitForSend() override { ++sendWaits; }
};

class BringUpTest : public ::testing::Test {
 protected:
  BringUpTest() {
    link.state = &state;
    link.receiver = &receiver;
  }

  // One second of the link thread: ten cycles of 100 ms.
  void LinkSecond() {
    for (int cycle = 0; cycle < 1000 / kCycleMs; ++cycle) {
      nowMs += kCycleMs;
      if (!link.requested || (!state.linkUp && !link.portOpens)) continue;
      if (!state.linkUp) {
        state.linkUp = true;
        link.openBaud = state.linkBaud;
        replies.OnLinkOpened(nowMs);
      } else {
        replies.OnCycle(nowMs);
      }
      std::vector<std::string> lines;
      lines.swap(receiver.replies);
      for (const std::string& line : lines) replies.OnLine(line);
    }
  }

  // Ticks until the bring-up ends; the number of ticks it took.
  int RunUntilIdle(int limit = 200) {
    for (int ticks = 1; ticks <= limit; ++ticks) {
      LinkSecond();
      bringUp.Tick();
      if (!state.active) return ticks;
    }
    return -1;
  }

  int Heard(const std::string& text) const {
    return static_cast<int>(std::count_if(receiver.heard.begin(), receiver.heard.end(),
                                          [&](auto& h) { return h.find(text) != h.npos; }));
  }

  BringUpState state;
  PretendReceiver receiver;
  FakeLink link;
  RecordingBringUpView view;
  RecordingLinkSink sink;
  uint64_t nowMs = 0;
  BringUpReplies replies{state, sink, [this](std::string_view bytes) { return link.Send(bytes); }};
  BaudBringUp bringUp{state, link, view};
};

struct BringUpCase {
  const char* name;
  int receiverBaud;
  bool usb;
  int selection;
  int finalLinkBaud;
  bool speedCommand;
  int minTicks;
  int maxTicks;
};

void PrintTo(const BringUpCase& c, std::ostream* os) {
  *os << c.name;
}

class BringUpCases : public BringUpTest, public ::testing::WithParamInterface<BringUpCase> {};

TEST_P(BringUpCases, FindsTheReceiverAndShowsTheDownloadWindow) {
  const BringUpCase& c = GetParam();
  receiver.baud = receiver.factoryBaud = c.receiverBaud;
  receiver.usb = c.usb;
  bringUp.Start("/dev/ttyUSB0", c.selection);
  EXPECT_TRUE(view.busy);
  EXPECT_EQ(link.port, "/dev/ttyUSB0");
  int ticks = RunUntilIdle();
  EXPECT_GE(ticks, c.minTicks);
  EXPECT_LE(ticks, c.maxTicks);
  EXPECT_EQ(view.refreshes, 1);
  EXPECT_TRUE(view.boxes.empty()) << view.boxes.front();
  EXPECT_FALSE(view.busy);
  EXPECT_TRUE(state.linkUp);
  EXPECT_EQ(state.linkBaud, c.finalLinkBaud);
  EXPECT_EQ(state.startBaud, c.receiverBaud);
  EXPECT_EQ(receiver.baud, c.finalLinkBaud);
  EXPECT_EQ(Heard("\r\nCOM " + std::to_string(c.finalLinkBaud) + "\r\nCOM "), c.speedCommand);
  EXPECT_EQ(sink.Messages(WM_USB_LINK).size(), c.usb ? 1u : 0u);
  if (c.usb) {
    EXPECT_EQ(state.chosenRate, 0);
  }
}

// Scan order 115200, 921600, 38400, 460800: 8 ticks each before the rate that answers.
INSTANTIATE_TEST_SUITE_P(
    Receivers, BringUpCases,
    ::testing::Values(
        BringUpCase{"CurrentAt460800", 460800, false, kSelectCurrent, 460800, false, 25, 27},
        BringUpCase{"SwitchFrom115200", 115200, false, kSelect921600, 921600, true, 3, 5},
        BringUpCase{"SwitchAfterScan", 38400, false, kSelect460800, 460800, true, 19, 21},
        BringUpCase{"ChosenRateAlreadySet", 921600, false, kSelect921600, 921600, false, 9, 11},
        BringUpCase{"UsbKeepsItsRate", 115200, true, kSelect921600, 115200, false, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The end says what failed: a port that opened at some rate but heard no answer is a silent
// receiver, not a port that failed.
TEST_F(BringUpTest, NoReceiverFailsAfterTheWholeScan) {
  receiver.present = false;
  link.portOpens = false;
  bringUp.Start("/dev/ttyUSB0", kSelectCurrent);
  EXPECT_EQ(RunUntilIdle(), 48);
  EXPECT_EQ(view.boxes, std::vector<std::string>{"Failed to open serial, check the dev."});
  link.portOpens = true;
  view.boxes.clear();
  view.captions.clear();
  bringUp.Start("/dev/ttyUSB0", kSelectCurrent);
  EXPECT_EQ(RunUntilIdle(), 48);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0],
            "The receiver did not answer at any baudrate, check the receiver's power and cable.");
  EXPECT_EQ(view.captions[0], "Warning");
  EXPECT_FALSE(view.busy);
  EXPECT_FALSE(link.requested);
  EXPECT_EQ(state.scanIndex, 0);
  for (int baud : kScanBauds)
    EXPECT_NE(std::find(view.progress.begin(), view.progress.end(),
                        "scan baudrate " + std::to_string(baud)),
              view.progress.end())
        << baud;
}

// The confirmation gives up after nine queries: the bring-up ends, Start is enabled again and the
// link is closed, since the receiver's rate is no longer known.
TEST_F(BringUpTest, UnconfirmedSwitchReturnsToIdle) {
  receiver.obeysSpeedCommand = false;
  bringUp.Start("/dev/ttyUSB0", kSelect921600);
  int ticks = RunUntilIdle();
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(Heard("log serialconfiga"), 9);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0], "Failed to change serial baudrate, ty agian.(close serial and reopen)");
  EXPECT_FALSE(state.active);
  EXPECT_FALSE(view.busy);
  EXPECT_FALSE(state.linkUp);
  EXPECT_FALSE(link.requested);
  EXPECT_EQ(view.refreshes, 0);

  // Start works again and scans from the first rate.
  bringUp.Start("/dev/ttyUSB0", kSelectCurrent);
  EXPECT_TRUE(state.active);
  EXPECT_EQ(state.scanIndex, 0);
}

TEST_F(BringUpTest, StartReusesALinkOnlyWhenItIsUp) {
  // No link yet: "current" scans instead of showing an empty window.
  bringUp.Start("/dev/ttyUSB0", kSelectCurrent);
  EXPECT_TRUE(state.active);
  EXPECT_EQ(view.windowShown, 0);
  RunUntilIdle();
  ASSERT_EQ(view.windowShown, 1);

  int stops = link.stops;
  bringUp.Start("/dev/ttyUSB0", kSelectCurrent);
  EXPECT_EQ(view.windowShown, 2);
  EXPECT_FALSE(state.active);
  bringUp.Start("/dev/ttyUSB0", 3);  // 115200, the rate the link has
  EXPECT_EQ(view.windowShown, 3);
  EXPECT_EQ(link.stops, stops);

  // Another rate closes the link and brings it up again from the rate it had.
  bringUp.Start("/dev/ttyUSB0", kSelect460800);
  EXPECT_EQ(view.windowHidden, 1);
  EXPECT_EQ(link.stops, stops + 1);
  EXPECT_EQ(view.progress.back(), "open serail (baudrate 460800)");
  RunUntilIdle();
  EXPECT_EQ(state.linkBaud, 460800);
  EXPECT_EQ(receiver.baud, 460800);
}

TEST_F(BringUpTest, StartRefusals) {
  bringUp.Start("", kSelectCurrent);
  state.linkUp = true;
  state.linkBaud = 115200;
  state.resetState = Resetting;
  bringUp.Start("/dev/ttyUSB0", kSelect921600);
  EXPECT_EQ(view.boxes,
            (std::vector<std::string>{"Please select the port.", "Please wait for finish Reset!"}));
  EXPECT_FALSE(state.active);
  EXPECT_FALSE(view.busy);
}

TEST_F(BringUpTest, CloseAfterASwitchOffersTheRestore) {
  bringUp.Start("/dev/ttyUSB0", kSelect921600);
  RunUntilIdle();
  ASSERT_EQ(state.linkBaud, 921600);
  view.answer = platform::IDYES;
  EXPECT_TRUE(bringUp.Close());
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0], "Baudrate has been changed from start. Answer (YES) to restore it.");
  EXPECT_EQ(view.captions[0], "Warning");
  EXPECT_EQ(Heard("\r\nreset\r\nreset\r\n"), 1);
  EXPECT_EQ(link.sendWaits, 1);
  EXPECT_EQ(receiver.baud, 115200);

  // While the reset runs the dialog stays.
  EXPECT_FALSE(bringUp.Close());
  EXPECT_EQ(view.boxes.back(), "Please wait reset finish!");
}

// With the link gone (the cable out) a Yes could not send the reset: the user is told instead.
TEST_F(BringUpTest, CloseAfterASwitchWithTheLinkDownTellsInsteadOfAsking) {
  bringUp.Start("/dev/ttyUSB0", kSelect921600);
  RunUntilIdle();
  ASSERT_EQ(state.linkBaud, 921600);
  state.linkUp = false;
  view.answer = platform::IDYES;
  EXPECT_TRUE(bringUp.Close());
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0],
            "Baudrate has been changed from start (115200) and can not be restored now: "
            "Connection is not connected, please open serial!");
  EXPECT_EQ(view.types[0], platform::MB_OK);
  EXPECT_EQ(Heard("reset"), 0);
}

TEST_F(BringUpTest, CloseWithoutASwitchAsksNothing) {
  bringUp.Start("/dev/ttyUSB0", kSelectCurrent);
  RunUntilIdle();
  EXPECT_TRUE(bringUp.Close());
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_EQ(Heard("reset"), 0);
}

// The reset reopens the link at the first rate after 8 ticks and waits for the version reply.
TEST_F(BringUpTest, ResetReopensAtTheStartRate) {
  bringUp.Start("/dev/ttyUSB0", kSelect921600);
  RunUntilIdle();
  bringUp.ResetReceiver();
  EXPECT_EQ(state.resetState, Resetting);
  int ticks = RunUntilIdle();
  EXPECT_GE(ticks, 8);
  EXPECT_LE(ticks, 10);
  EXPECT_EQ(state.resetState, ResetNone);
  EXPECT_EQ(state.linkBaud, 115200);
  EXPECT_EQ(sink.Boxes(), (std::vector<std::string>{"Reset OK!"}));
}

TEST_F(BringUpTest, ResetWithoutAnswerGivesUp) {
  bringUp.Start("/dev/ttyUSB0", kSelect921600);
  RunUntilIdle();
  receiver.present = false;
  bringUp.ResetReceiver();
  EXPECT_EQ(RunUntilIdle(), 16);
  EXPECT_EQ(view.boxes.back(), "Failed to Reset! Try again or poweroff.");
  EXPECT_EQ(state.resetState, ResetNone);
}

TEST_F(BringUpTest, ResetRefusals) {
  bringUp.ResetReceiver();
  bringUp.Start("/dev/ttyUSB0", kSelectCurrent);
  bringUp.ResetReceiver();
  EXPECT_EQ(view.boxes,
            (std::vector<std::string>{"Connection is not connected, please open serial!",
                                      "Serial is scanning, try again when it's finish."}));
  EXPECT_EQ(Heard("reset"), 0);
}

}  // namespace
