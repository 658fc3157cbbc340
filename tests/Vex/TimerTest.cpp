/*
 * Checks that timers report the seconds since construction or reset, and that a lock lets its
 * holder in again while it keeps other threads out. While a ManualTime exists the timers read it,
 * so times can be compared exactly; once it is destroyed they read the system's clock. The lock
 * tests use real threads and join them before they look at the result.
 */
#include <Vex/AutoPtr.h>
#include <Vex/Lock.h>
#include <Vex/Timer.h>

#include "support/ManualTime.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Vex;
using namespace VexTest;

namespace {

TEST(Timer, CountsSecondsFromConstructionAndFromEachReset) {
  ManualTime time;
  // Built after the manual time, so that its start is read from that clock.
  Timer timer;
  EXPECT_EQ(timer.GetElapsed(), 0.0f);
  time.Advance(1.5);
  EXPECT_EQ(timer.GetElapsed(), 1.5f);
  time.Advance(0.25);
  EXPECT_EQ(timer.GetElapsed(), 1.75f);
  timer.Reset();
  EXPECT_EQ(timer.GetElapsed(), 0.0f);
  time.Advance(0.125);
  EXPECT_EQ(timer.GetElapsed(), 0.125f);
}

TEST(Timer, TimersStartedAtDifferentTimesRunIndependently) {
  ManualTime time;
  Timer first;
  time.Advance(2);
  Timer second;
  time.Advance(1);
  EXPECT_EQ(first.GetElapsed(), 3.0f);
  EXPECT_EQ(second.GetElapsed(), 1.0f);
}

TEST(Timer, TheSteadyClockNeverRunsBackwards) {
  {
    ManualTime time(5);
    EXPECT_EQ(Timer::Now(), 5.0);
  }
  // The manual time is gone: timers read the system's clock again.
  Timer timer;
  float last = 0;
  for (int i = 0; i < 1000; ++i) {
    const float elapsed = timer.GetElapsed();
    ASSERT_GE(elapsed, last);
    last = elapsed;
  }
  EXPECT_GT(Timer::Now(), 5.0);
}

TEST(Lock, IsReentrantForItsHolder) {
  AutoPtr<Lock> lock(CreateLock());
  lock->Acquire();
  lock->Acquire();
  lock->Release();
  lock->Release();
  // Released as often as acquired: another thread can take it now.
  bool taken = false;
  std::thread other([&] {
    lock->Acquire();
    taken = true;
    lock->Release();
  });
  // Joining first makes it legal to read taken, which is written by the other thread.
  other.join();
  EXPECT_TRUE(taken);
}

TEST(Lock, KeepsThreadsOutOfEachOther) {
  AutoPtr<Lock> lock(CreateLock());
  const int kThreads = 4;
  const int kRounds = 20000;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        lock->Acquire();
        // A plain long: without the lock, two threads could read the same value and the total
        // would fall below 4 * 20000 = 80000.
        counter = counter + 1;
        lock->Release();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}

} // namespace
