/*
 * Covers the page that sends the update file and then waits while the receiver flashes it.
 * OnSetActive starts the transfer on a thread, where the engine's sendFile stands in for XMODEM by
 * reporting progress or throwing. Once the thread is done, a tick takes over its result, and later
 * ticks read progress and verdict tokens from the matcher. Cancelling depends on the stage: it
 * needs confirmation during the transfer, is refused during flashing, and is free after the end.
 */
#include "FakeSerialEngine.h"

#include "flashloader/CReplyMatcher.h"
#include "flashloader/CSendUpdateMachine.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

using namespace flashloader;
using namespace flashloader::testing;

namespace {

class SendUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.filePath = "/tmp/update.bin";
    // By default the whole file goes through at once.
    engine.sendFile = [](const std::string&, const ProgressCallback& progress, FakeSerialEngine&) {
      progress(2048, 5000);
      progress(5000, 5000);
    };
  }

  // Waiting for the thread before ticking makes the result independent of scheduling: the one tick
  // that follows always finds the transfer finished.
  void StartAndFinishTransfer() {
    machine.OnSetActive();
    // The engine returns (or throws) before the thread hands its verdict on.
    ASSERT_TRUE(WaitUntil([&] { return machine.TransferThreadDone(); }));
    machine.Tick();
  }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) machine.Tick();
  }

  FakeSerialEngine engine;
  CReplyMatcher matcher;
  RecordingLog log;
  RecordingSendUpdateView view;
  UpdateSession session;
  CSendUpdateMachine machine{engine, matcher, log, view, session};
};

}  // namespace

TEST_F(SendUpdateTest, TransferProgressThenFlashProgressThenSuccess) {
  StartAndFinishTransfer();
  EXPECT_EQ(view.transferText, "Processing: 5000/5000");
  // The bar runs to 1000, so 5000 of 5000 bytes fill it.
  EXPECT_EQ(view.transferBar, 1000);
  EXPECT_FALSE(view.cancelEnabled);  // the receiver is flashing now
  EXPECT_EQ(view.flashText, "Do not power off in this stage!!!");

  // Both tokens arrive before the tick, which therefore sees only the later one.
  engine.Deliver("#*#!00:\r\n#*#!20:\r\n");
  machine.Tick();
  EXPECT_EQ(view.flashBar, 20);
  EXPECT_TRUE(log.Has("[I] update flash percent 20."));
  EXPECT_FALSE(log.Has("[I] update flash percent 0."));  // B holds one number
  Ticks(10);
  // Between tokens the bar creeps on by itself; ten ticks take it from 20 to 25.
  EXPECT_EQ(view.flashBar, 25);
  EXPECT_EQ(view.flashText, "Do not power off in this stage!!!");  // toggled at 5 and back at 10
  machine.Tick();
  // These are ticks 11 to 15 since the token, and the text changes again on the fifteenth.
  Ticks(4);
  EXPECT_EQ(view.flashText, "Warning!!!Do not power off in this stage!!!");

  engine.Deliver("#*#!80:##**");
  machine.Tick();  // the verdict wins over the progress
  EXPECT_EQ(view.messages, std::vector<std::string>{"Update Succeed!"});
  EXPECT_EQ(view.flashBar, 100);
  EXPECT_EQ(view.flashText, "Update finished, it's will be auto restarted.");
  EXPECT_EQ(view.buttons, unsigned{kWizardBack | kWizardFinish});
  EXPECT_TRUE(view.cancelEnabled);
  EXPECT_EQ(engine.closes, 1);
  EXPECT_TRUE(log.Has("update finished."));
  EXPECT_FALSE(machine.TimerRunning());
  // With the verdict in, the page may close without asking.
  EXPECT_TRUE(machine.QueryCancel());
}

TEST_F(SendUpdateTest, ReceiverVerdictsOfFailure) {
  const std::pair<std::string, std::string> cases[] = {
      {"#*#@1", "Update failed, check the board and try again!"},
      {"#*#@2", "Version not match in upgrade file!"},
      {"#*#@3", "Previous update failed, check the board and try again!"},
  };
  for (const auto& [token, message] : cases) {
    // The matcher is shared by all cases and keeps its first verdict until it is reset, so each
    // page has to reset it or would report the previous case's failure.
    FakeSerialEngine e;
    e.sendFile = engine.sendFile;
    RecordingSendUpdateView v;
    RecordingLog l;
    CSendUpdateMachine page(e, matcher, l, v, session);
    page.OnSetActive();
    ASSERT_TRUE(WaitUntil([&] { return page.TransferThreadDone(); }));
    page.Tick();
    // The token is split after "#*" with a tick in between, so a tick must not discard a
    // half-received token.
    e.Deliver(token.substr(0, 2));
    page.Tick();
    e.Deliver(token.substr(2));
    page.Tick();
    EXPECT_EQ(v.messages, std::vector<std::string>{message}) << token;
    EXPECT_EQ(v.transferText, "[E] update failed.");
    EXPECT_EQ(v.buttons, unsigned{kWizardBack | kWizardCancel});
    EXPECT_TRUE(v.cancelEnabled);
    EXPECT_EQ(e.closes, 1);
    // A verdict from the receiver is logged once, without the XMODEM text of a failed transfer.
    EXPECT_EQ(l.Lines(), std::vector<std::string>{"[E] update failed."});
  }
}

TEST_F(SendUpdateTest, FailedTransferIsLoggedWithItsText) {
  engine.sendFile = [](const std::string&, const ProgressCallback&, FakeSerialEngine&) {
    throw TransferError("file too large");
  };
  StartAndFinishTransfer();
  // The error's own text is logged before the general failure line, and the message box shows it
  // after a line break.
  const std::vector<std::string> expected = {"file too large", "[E] update failed.(Cancel XMODEM)"};
  EXPECT_EQ(log.Lines(), expected);
  EXPECT_EQ(view.messages, std::vector<std::string>{
                               "Update failed, check the board and try again!\nfile too large"});
  EXPECT_EQ(view.buttons, unsigned{kWizardBack | kWizardCancel});
  EXPECT_EQ(engine.closes, 1);
}

TEST_F(SendUpdateTest, ConfirmedCancelAbortsTheTransferAndClosesAfterTwentySeconds) {
  engine.sendFile = [](const std::string&, const ProgressCallback& progress,
                       FakeSerialEngine& self) {
    progress(1024, 5000);
    // Runs on the transfer thread and blocks until the page aborts the engine, as a transfer in
    // progress would. The flag is read atomically because the test's thread sets it.
    WaitUntil([&] { return self.aborted.load(); });
    throw TransferError("user cancel XMODEM transfer");
  };
  machine.OnSetActive();
  view.answer = false;
  // A declined question leaves the transfer running, so nothing may be aborted yet.
  EXPECT_FALSE(machine.QueryCancel());
  EXPECT_FALSE(engine.aborted);
  view.answer = true;
  EXPECT_FALSE(machine.QueryCancel());  // the wizard closes itself once the wait is over
  EXPECT_EQ(view.questions.size(), 2u);
  EXPECT_EQ(view.questions[0],
            "Are you sure interrup the update(Must wait 20 seconds to finish the cancellation.)?");
  EXPECT_TRUE(engine.aborted);
  ASSERT_TRUE(WaitUntil([&] { return machine.TransferThreadDone(); }));
  Ticks(CSendUpdateMachine::kCancelWaitTicks - 1);
  EXPECT_FALSE(view.ended);
  // The port is closed before the wait is over; only closing the wizard is held back until the
  // last tick.
  EXPECT_EQ(engine.closes, 1);
  machine.Tick();
  EXPECT_TRUE(view.ended);
  // The aborted transfer also ends in a TransferError, but the user asked for it, so it is logged
  // and no failure message appears.
  EXPECT_TRUE(view.messages.empty());
  EXPECT_TRUE(log.Has("user cancel XMODEM transfer"));
}

TEST_F(SendUpdateTest, CannotCancelWhileFlashingUntilTheVerdictTimesOut) {
  StartAndFinishTransfer();
  EXPECT_FALSE(machine.QueryCancel());
  // This is a notice, not a question: interrupting the receiver while it writes its flash is not
  // offered.
  EXPECT_EQ(view.messages, std::vector<std::string>{"Cant' cancel in this stage, Keep power!!!"});

  engine.Deliver("#*#!40:");
  // The first of these ticks takes the token and starts the count anew, so the time runs out one
  // tick after this group.
  Ticks(CSendUpdateMachine::kVerdictTimeoutTicks);  // a progress token restarts the wait
  EXPECT_TRUE(machine.TimerRunning());
  Ticks(1);
  EXPECT_FALSE(machine.TimerRunning());
  EXPECT_EQ(view.messages.back(),
            "No result from zelmor dev in 5 minutes, check the board and try again!");
  EXPECT_TRUE(log.Has("[E] No result from zelmor dev in 5 minutes."));
  EXPECT_TRUE(view.cancelEnabled);
  EXPECT_EQ(engine.closes, 1);
  // Once the wait has been given up, the page can be left again.
  EXPECT_TRUE(machine.QueryCancel());
}
