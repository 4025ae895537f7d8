#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/ManualClock.h"
#include "platform/ManualResetEvent.h"
#include "platform/ReaderWriterLock.h"
#include "platform/RealClock.h"
#include "platform/ThreadQueue.h"

namespace {

using namespace std::chrono_literals;
using platform::ManualResetEvent;
using platform::Message;

std::chrono::milliseconds ElapsedSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

TEST(ManualResetEvent, StaysSetUntilReset) {
  ManualResetEvent event;
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(10));
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_TRUE(ManualResetEvent(true).IsSet());
}

TEST(ManualResetEvent, WaitTimesOutThenWakesOnSetFromAnotherThread) {
  ManualResetEvent event;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.Wait(50));
  EXPECT_GE(ElapsedSince(start), 50ms);

  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    event.Set();
  });
  // A wait that the set did not end would hang here, until the test's own time limit.
  EXPECT_TRUE(event.Wait(platform::kWaitInfinite));
  setter.join();
}

TEST(ManualResetEvent, WaitForAnyGivesFirstSetInListOrder) {
  ManualResetEvent stop, write, read;
  const std::vector<const ManualResetEvent*> list{&stop, &write, &read};
  EXPECT_EQ(ManualResetEvent::WaitForAny(list, 0), platform::kWaitTimeout);
  read.Set();
  write.Set();
  EXPECT_EQ(ManualResetEvent::WaitForAny(list, 0), 1);
  stop.Set();
  EXPECT_EQ(ManualResetEvent::WaitForAny(list, 100), 0);
}

TEST(ManualResetEvent, WaitForAnyTimesOut) {
  ManualResetEvent a, b;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ManualResetEvent::WaitForAny({&a, &b}, 30), platform::kWaitTimeout);
  EXPECT_GE(ElapsedSince(start), 30ms);
}

// Many rounds of a set racing the start of the wait: a lost wake-up would hang this test.
TEST(ManualResetEvent, WaitForAnyNeverMissesASet) {
  for (int round = 0; round < 300; ++round) {
    ManualResetEvent a, b, c;
    std::thread setter([&] {
      if (round % 3 == 0) std::this_thread::sleep_for(100us);
      b.Set();
    });
    EXPECT_EQ(ManualResetEvent::WaitForAny({&a, &b, &c}, platform::kWaitInfinite), 1);
    setter.join();
  }
}

struct Counted {
  explicit Counted(std::atomic<int>& freed, int number) : freed(freed), number(number) {}
  ~Counted() { ++freed; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  std::atomic<int>& freed;
  int number;
};

TEST(ThreadQueue, HandlesMessagesInOrderOnItsOwnThread) {
  std::vector<int> seen;
  std::atomic<int> freed{0};
  std::thread::id handlerThread;
  // Held until the refused post is checked, so no handled message's payload is freed before.
  ManualResetEvent go;
  {
    platform::ThreadQueue queue([&](Message& message) {
      go.Wait();
      handlerThread = std::this_thread::get_id();
      const auto* counted = platform::PayloadValue<Counted>(message.payload.get());
      seen.push_back(static_cast<int>(message.id * 1000 + message.wParam) +
                     (counted ? counted->number * 100 : 0));
      return true;
    });
    struct ReleaseOnExit {
      ManualResetEvent& event;
      ~ReleaseOnExit() { event.Set(); }
    } release{go};
    for (uint32_t id = 151; id <= 155; ++id) {
      ASSERT_TRUE(queue.Post(id, id - 150, platform::MakePayload<Counted>(freed, 3)));
    }
    ASSERT_TRUE(queue.Post(156, 7));
    queue.PostQuit();
    EXPECT_FALSE(queue.Post(157, 0, platform::MakePayload<Counted>(freed, 1)));
    EXPECT_EQ(freed.load(), 1) << "a refused message frees its payload";
    go.Set();
    queue.Join();
    EXPECT_TRUE(queue.Finished().IsSet());
    EXPECT_NE(handlerThread, std::this_thread::get_id());
  }
  EXPECT_EQ(seen, (std::vector<int>{151301, 152302, 153303, 154304, 155305, 156007}));
  EXPECT_EQ(freed.load(), 6);
}

TEST(ThreadQueue, HandlerEndsTheThreadAndUndeliveredPayloadsAreFreed) {
  std::atomic<int> freed{0};
  std::atomic<int> handled{0};
  ManualResetEvent release;
  platform::ThreadQueue queue([&](Message& message) {
    ++handled;
    release.Wait();
    return message.id != 151;
  });
  ASSERT_TRUE(queue.Post(151));
  ASSERT_TRUE(queue.Post(153, 0, platform::MakePayload<Counted>(freed, 1)));
  ASSERT_TRUE(queue.Post(153, 0, platform::MakePayload<Counted>(freed, 2)));
  release.Set();
  ASSERT_TRUE(queue.Finished().Wait(5000));
  EXPECT_EQ(handled.load(), 1);
  EXPECT_EQ(freed.load(), 2);
  EXPECT_FALSE(queue.Post(153, 0, platform::MakePayload<Counted>(freed, 3)));
  EXPECT_EQ(freed.load(), 3);
}

TEST(ThreadQueue, DestructorDrainsTheQueue) {
  std::atomic<int> handled{0};
  {
    platform::ThreadQueue queue([&](Message&) {
      ++handled;
      return true;
    });
    for (int i = 0; i < 100; ++i) queue.Post(153);
  }
  EXPECT_EQ(handled.load(), 100);
}

TEST(ReaderWriterLock, ReadersShareWritersExclude) {
  platform::ReaderWriterLock lock;
  std::atomic<int> readersInside{0};
  std::atomic<int> mostReadersInside{0};
  std::atomic<bool> writerInside{false};
  std::atomic<bool> overlap{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        platform::ReaderWriterLock::Shared shared(lock);
        const int inside = ++readersInside;
        if (writerInside) overlap = true;
        int most = mostReadersInside;
        while (inside > most && !mostReadersInside.compare_exchange_weak(most, inside)) {
        }
        std::this_thread::sleep_for(20us);
        --readersInside;
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 200; ++i) {
      platform::ReaderWriterLock::Exclusive exclusive(lock);
      writerInside = true;
      if (readersInside > 0) overlap = true;
      std::this_thread::sleep_for(10us);
      writerInside = false;
    }
  });
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlap);
  EXPECT_GT(mostReadersInside.load(), 1);
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
  // 2024-01-15 08:35:02.250 UTC, a Monday.
  const auto start = std::chrono::system_clock::time_point(1705307702250ms);
  platform::ManualClock clock(start);
  EXPECT_EQ(clock.SteadyMilliseconds(), 0u);
  const platform::SystemTime utc = clock.UtcTime();
  EXPECT_EQ(utc.year, 2024);
  EXPECT_EQ(utc.month, 1);
  EXPECT_EQ(utc.day, 15);
  EXPECT_EQ(utc.dayOfWeek, 1);
  EXPECT_EQ(utc.hour, 8);
  EXPECT_EQ(utc.minute, 35);
  EXPECT_EQ(utc.second, 2);
  EXPECT_EQ(utc.milliseconds, 250);

  clock.Advance(8h + 800ms);
  EXPECT_EQ(clock.SteadyMilliseconds(), 8u * 3600000u + 800u);
  EXPECT_EQ(clock.UtcTime().hour, 16);
  EXPECT_EQ(clock.UtcTime().second, 3);
  EXPECT_EQ(clock.UtcTime().milliseconds, 50);

  clock.SetSteady(5ms);
  EXPECT_EQ(clock.SteadyMilliseconds(), 5u);
  EXPECT_EQ(clock.Now(), start + 8h + 800ms);
}

TEST(Clock, LocalTimeFollowsTimeZone) {
  setenv("TZ", "UTC-8", 1);  // POSIX sign: eight hours east of UTC
  tzset();
  platform::ManualClock clock(std::chrono::system_clock::time_point(1705307702250ms));
  EXPECT_EQ(clock.LocalTime().hour, 16);
  EXPECT_EQ(clock.LocalTime().milliseconds, 250);
}

TEST(Clock, BeforeTheEpochMillisecondsStayPositive) {
  const platform::SystemTime t =
      platform::Clock::ToUtc(std::chrono::system_clock::time_point(-1ms));
  EXPECT_EQ(t.year, 1969);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.milliseconds, 999);
}

TEST(Clock, RealClockRuns) {
  platform::RealClock clock;
  const auto before = clock.Steady();
  std::this_thread::sleep_for(5ms);
  EXPECT_GE(clock.Steady() - before, 5ms);
  EXPECT_LT(std::chrono::abs(clock.Now() - std::chrono::system_clock::now()), 1s);
}

}  // namespace
