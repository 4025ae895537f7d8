/*
 * Passes numbered messages from worker threads to handlers on the window thread, which turns the
 * event loop by hand through Pump or ProcessPendingEvents. Post queues and returns, while Send
 * blocks until the handler's result, a time limit or the end of the bridge. The payloads count
 * their own destruction in the fixture, so each test can tell who still holds one and that it is
 * freed once. Whether the main thread pumps or joins the worker first decides which case a test
 * exercises.
 */
#include "platform/MessageBridge.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ManualResetEvent.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using platform::Message;
using platform::MessageBridge;
// Used as Send's time limit, so that only the end of the bridge can release the sender.
constexpr int kWaitForever = -1;

// A payload that adds one to the fixture's counter when destroyed. It cannot be copied, as a copy
// would count a second time.
struct Counted {
  Counted(std::atomic<int>& freed, std::vector<int> values)
      : freed(freed), values(std::move(values)) {}
  ~Counted() { ++freed; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  std::atomic<int>& freed;
  std::vector<int> values;
};

// Owns the window the bridges attach to and the count of freed payloads, which is atomic because a
// payload may be freed on either thread.
class MessageBridgeTest : public testing::Test {
 protected:
  MessageBridgeTest() : frame(new wxFrame(nullptr, wxID_ANY, "bridge")) {}
  ~MessageBridgeTest() override {
    // The queue is emptied while freed still exists: a payload left in an event counts into it
    // when it goes.
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  wxFrame* frame;
  std::atomic<int> freed{0};
};

TEST_F(MessageBridgeTest, PostsFromAWorkerReachTheWindowThreadInOrderWithTheirPayloads) {
  MessageBridge bridge(*frame);
  std::vector<std::pair<uintptr_t, std::vector<int>>> received;
  bool onWindowThread = true;
  bridge.Register(1913, [&](Message& message) -> intptr_t {
    onWindowThread = onWindowThread && wxIsMainThread();
    // Null for the sixth message, which is posted without a payload and recorded with an empty
    // list.
    const Counted* counted = platform::PayloadValue<Counted>(message.payload.get());
    received.emplace_back(message.wParam, counted ? counted->values : std::vector<int>{});
    return 0;
  });
  std::thread worker([&] {
    for (uintptr_t system = 0; system < 5; ++system) {
      ASSERT_TRUE(bridge.GetTarget().Post(
          1913, system, platform::MakePayload<Counted>(freed, std::vector<int>{int(system), 7})));
    }
    ASSERT_TRUE(bridge.Post(1913, 9));
  });
  worker.join();
  EXPECT_EQ(freed.load(), 0) << "queued payloads live until handled";
  ASSERT_TRUE(Pump([&] { return received.size() == 6; }));
  EXPECT_TRUE(onWindowThread);
  for (uintptr_t system = 0; system < 5; ++system) {
    EXPECT_EQ(received[system].first, system);
    EXPECT_EQ(received[system].second, (std::vector<int>{int(system), 7}));
  }
  EXPECT_TRUE(received[5].second.empty());
  EXPECT_EQ(freed.load(), 5) << "the receiver owns and frees each payload";
}

TEST_F(MessageBridgeTest, SendWaitsForTheHandlersResult) {
  MessageBridge bridge(*frame);
  bridge.Register(
      1917, [](Message& message) -> intptr_t { return static_cast<intptr_t>(message.wParam) * 2; });
  std::optional<intptr_t> fromWorker;
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    fromWorker =
        bridge.Send(1917, 21, platform::MakePayload<Counted>(freed, std::vector<int>{}), 5000);
    workerDone = true;
  });
  // The worker is blocked in Send until this thread runs the handler. Joining before pumping would
  // keep the handler from running and let the 5000 ms pass.
  ASSERT_TRUE(Pump([&] { return workerDone.load(); }));
  worker.join();
  EXPECT_EQ(fromWorker, 42);
  EXPECT_EQ(freed.load(), 1);

  // On the window thread the handler runs at once, no loop needed.
  EXPECT_EQ(bridge.Send(1917, 5, nullptr, 0), 10);
  // A message without a handler gives 0, as a default window procedure does.
  EXPECT_EQ(bridge.Send(4242, 5, nullptr, 0), 0);
}

TEST_F(MessageBridgeTest, SendTimesOutWhenTheWindowThreadIsBusyAndThePayloadIsFreedOnce) {
  MessageBridge bridge(*frame);
  int handled = 0;
  bridge.Register(1925, [&](Message&) -> intptr_t { return ++handled; });
  // Starts with a value, so the check for an empty result passes only if Send really gave one.
  std::optional<intptr_t> result = 1;
  std::thread worker([&] {
    result = bridge.Send(1925, 0, platform::MakePayload<Counted>(freed, std::vector<int>{1}), 50);
  });
  worker.join();  // nobody pumps meanwhile
  EXPECT_FALSE(result.has_value());
  EXPECT_EQ(freed.load(), 0) << "the queued event still holds the payload";
  // Only now is the queued event taken out. The handler must not see it, but the payload it holds
  // has to be freed.
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(handled, 0) << "a message its sender gave up on is dropped";
  EXPECT_EQ(freed.load(), 1);
}

TEST_F(MessageBridgeTest, SenderGivingUpWhileTheHandlerRunsLeavesThePayloadToTheHandler) {
  MessageBridge bridge(*frame);
  platform::ManualResetEvent senderGaveUp;
  std::vector<int> seenByHandler;
  bridge.Register(1926, [&](Message& message) -> intptr_t {
    // Holds the handler until Send has returned on the worker, so the sender gives up in the
    // middle of the handling. The limit of 20 seconds turns a missing signal into a failure
    // instead of a hang.
    EXPECT_TRUE(senderGaveUp.Wait(20000));
    // Read after the sender has left: the payload must still be intact here, which it would not be
    // if Send had freed it on giving up.
    seenByHandler = platform::PayloadValue<Counted>(message.payload.get())->values;
    return 1;
  });
  std::thread worker([&] {
    EXPECT_FALSE(
        bridge.Send(1926, 0, platform::MakePayload<Counted>(freed, std::vector<int>{4, 5}), 100));
    senderGaveUp.Set();
  });
  ASSERT_TRUE(Pump([&] { return !seenByHandler.empty(); }));
  worker.join();
  EXPECT_EQ(seenByHandler, (std::vector<int>{4, 5}));
  EXPECT_EQ(freed.load(), 1);
}

TEST_F(MessageBridgeTest, ASenderWaitingWhenTheWindowGoesIsReleasedAtOnce) {
  // Held by pointer so that the test can end the bridge while the worker is still waiting.
  auto bridge = std::make_unique<MessageBridge>(*frame);
  bridge->Register(1913, [](Message&) -> intptr_t { return 1; });
  std::optional<intptr_t> result = 1;
  std::chrono::steady_clock::duration waited{};
  // Empties the queue first; a pending event seen later then comes from the worker's send and not
  // from creating the window.
  wxTheApp->ProcessPendingEvents();
  ASSERT_FALSE(wxTheApp->HasPendingEvents());
  // The worker gets its own target, made before the thread starts, because the bridge object is
  // destroyed while the worker is using it.
  std::thread worker([&, target = bridge->GetTarget()] {
    const auto start = std::chrono::steady_clock::now();
    result = target.Send(1913, 0, platform::MakePayload<Counted>(freed, std::vector<int>{}),
                         kWaitForever);
    waited = std::chrono::steady_clock::now() - start;
  });
  // The send has reached the window's queue; nobody handles it.
  EXPECT_TRUE(WaitUntil([] { return wxTheApp->HasPendingEvents(); }));
  bridge.reset();
  worker.join();
  EXPECT_FALSE(result.has_value());
  EXPECT_LT(waited, 5s);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(freed.load(), 1);
}

TEST_F(MessageBridgeTest, AfterTheBridgeIsGonePostsAreRefusedAndNothingLeaks) {
  // Declared outside the block so that it outlives the bridge it is taken from.
  MessageBridge::Target target;
  {
    MessageBridge bridge(*frame);
    bridge.Register(151, [](Message&) -> intptr_t { return 0; });
    target = bridge.GetTarget();
    ASSERT_TRUE(target.Post(151, 0, platform::MakePayload<Counted>(freed, std::vector<int>{})));
  }
  // A refused post frees its payload at once. That is the 1 counted next; the payload of the
  // earlier, accepted post is still in the queue.
  EXPECT_FALSE(target.Post(151, 0, platform::MakePayload<Counted>(freed, std::vector<int>{})));
  EXPECT_EQ(freed.load(), 1);
  std::optional<intptr_t> sent = 1;
  // Sent from a worker because a send on the window thread takes another way and calls the handler
  // directly.
  std::thread worker([&] { sent = target.Send(151, 0, nullptr, 1000); });
  worker.join();
  EXPECT_FALSE(sent.has_value());
  EXPECT_FALSE(MessageBridge::Target().Post(1, 0, nullptr));
  wxTheApp->ProcessPendingEvents();  // the event queued before: dropped, its payload freed
  EXPECT_EQ(freed.load(), 2);
}

}  // namespace
