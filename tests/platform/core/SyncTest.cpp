#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

namespace Korvane::platform {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(EventTest, ZeroWaitTakesOnlyAnAutoResetSignal) {
    struct Case {
        bool manualReset;
        uint32_t secondWait;
        bool setAfter;
    };
    for (const Case& c : {Case{false, kWaitTimeout, false}, Case{true, kWaitObject0, true}}) {
        SCOPED_TRACE(c.manualReset ? "manual" : "auto");
        Event event(c.manualReset, true);
        EXPECT_EQ(WaitForOne(event, 0), kWaitObject0);
        EXPECT_EQ(WaitForOne(event, 0), c.secondWait);
        EXPECT_EQ(event.IsSet(), c.setAfter);
        event.Reset();
        EXPECT_EQ(WaitForOne(event, 0), kWaitTimeout);
    }
}

TEST(EventTest, AutoResetReleasesExactlyOneWaiterPerSet) {
    Event event(false, false);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (WaitForOne(event, 5000) == kWaitObject0) {
                ++woken;
            }
        });
    }
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(milliseconds(20));
        event.Set();
    }
    for (auto& t : waiters) {
        t.join();
    }
    EXPECT_EQ(woken.load(), 4);
    EXPECT_FALSE(event.IsSet());
}

TEST(WaitTest, AnyReturnsLowestSignalledIndexAndTakesOnlyThatSignal) {
    Event stop(true, false);
    Event first(false, true);
    Event second(false, true);
    Waitable* objects[] = {&stop, &first, &second};
    EXPECT_EQ(WaitForAny(objects, 0), kWaitObject0 + 1);
    EXPECT_TRUE(second.IsSet());
    EXPECT_EQ(WaitForAny(objects, 0), kWaitObject0 + 2);
    EXPECT_EQ(WaitForAny(objects, 0), kWaitTimeout);
    stop.Set();
    EXPECT_EQ(WaitForAny(objects, kInfinite), kWaitObject0);
}

TEST(WaitTest, WakesWhenAnotherThreadSignalsAndTimesOutOtherwise) {
    auto stop = std::make_shared<Event>(true, false);
    auto work = std::make_shared<Semaphore>(0, 10);
    std::vector<WaitHandle> handles{stop, work};

    auto start = Clock::now();
    EXPECT_EQ(WaitForAny(handles, 60), kWaitTimeout);
    EXPECT_GE(Clock::now() - start, milliseconds(60));

    std::thread releaser([&] {
        std::this_thread::sleep_for(milliseconds(30));
        work->Release();
    });
    EXPECT_EQ(WaitForAny(handles, kInfinite), kWaitObject0 + 1);
    releaser.join();
    EXPECT_EQ(work->Count(), 0);
}

TEST(WaitTest, RejectsEmptyListsAndNullEntries) {
    std::vector<WaitHandle> none;
    EXPECT_EQ(WaitForAny(none, 0), kWaitFailed);
    std::vector<WaitHandle> withNull{std::make_shared<Event>(true, true), nullptr};
    EXPECT_EQ(WaitForAny(withNull, 0), kWaitFailed);
}

TEST(SemaphoreTest, CountsAndRefusesToPassTheMaximum) {
    Semaphore semaphore(1, 2);
    ASSERT_TRUE(semaphore.Valid());
    long previous = -1;
    EXPECT_TRUE(semaphore.Release(1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(semaphore.Release(1, &previous));
    EXPECT_EQ(semaphore.Count(), 2);
    EXPECT_FALSE(semaphore.Release(0));
    EXPECT_EQ(WaitForOne(semaphore, 0), kWaitObject0);
    EXPECT_EQ(WaitForOne(semaphore, 0), kWaitObject0);
    EXPECT_EQ(WaitForOne(semaphore, 0), kWaitTimeout);
}

TEST(SemaphoreTest, InvalidCountsGiveAnInvalidSemaphore) {
    struct Case {
        long initial, maximum;
    };
    for (const Case& c : {Case{-1, 1}, Case{2, 1}, Case{0, 0}}) {
        Semaphore semaphore(c.initial, c.maximum);
        EXPECT_FALSE(semaphore.Valid()) << c.initial << "/" << c.maximum;
        EXPECT_EQ(WaitForOne(semaphore, 0), kWaitTimeout);
    }
}

TEST(SemaphoreTest, EveryReleaseIsTakenExactlyOnceByConcurrentWaiters) {
    constexpr int kItems = 2000;
    Semaphore items(0, kItems);
    Event stop(true, false);
    std::atomic<int> taken{0};
    std::vector<std::thread> consumers;
    for (int i = 0; i < 4; ++i) {
        consumers.emplace_back([&] {
            Waitable* objects[] = {&stop, &items};
            while (WaitForAny(objects, kInfinite) == kWaitObject0 + 1) {
                ++taken;
            }
        });
    }
    for (int i = 0; i < kItems; ++i) {
        ASSERT_TRUE(items.Release());
    }
    while (taken.load() < kItems) {
        std::this_thread::sleep_for(milliseconds(1));
    }
    stop.Set();
    for (auto& t : consumers) {
        t.join();
    }
    EXPECT_EQ(taken.load(), kItems);
    EXPECT_EQ(items.Count(), 0);
}

TEST(RecursiveMutexTest, ReentersInOneThreadAndExcludesOthers) {
    RecursiveMutex mutex;
    mutex.Lock();
    mutex.Lock();
    std::thread other([&] { EXPECT_FALSE(mutex.TryLock()); });
    other.join();
    mutex.Unlock();
    mutex.Unlock();
    std::thread again([&] {
        EXPECT_TRUE(mutex.TryLock());
        mutex.Unlock();
    });
    again.join();
}

TEST(ThreadTest, SuspendedThreadRunsOnlyAfterResume) {
    std::atomic<bool> ran{false};
    uint32_t idInside = 0;
    ThreadHandle thread = CreateThread(
        [&] {
            ran = true;
            idInside = CurrentThreadId();
            return 7u;
        },
        true);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(thread->Id(), 0u);
    EXPECT_NE(thread->Id(), CurrentThreadId());
    std::this_thread::sleep_for(milliseconds(30));
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(thread->ExitCode(), kStillActive);
    EXPECT_EQ(WaitForOne(*thread, 0), kWaitTimeout);

    ASSERT_TRUE(thread->Resume());
    EXPECT_EQ(WaitForOne(*thread, 5000), kWaitObject0);
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(idInside, thread->Id());
    EXPECT_EQ(thread->ExitCode(), 7u);
    // A finished thread stays signalled for every later wait.
    EXPECT_EQ(WaitForOne(*thread, 0), kWaitObject0);
}

TEST(ThreadTest, RunsToTheEndWhenEveryHandleIsDropped) {
    auto done = std::make_shared<Event>(true, false);
    {
        ThreadHandle thread = CreateThread(
            [done] {
                std::this_thread::sleep_for(milliseconds(20));
                done->Set();
                return 0u;
            },
            false);
        ASSERT_NE(thread, nullptr);
    }
    EXPECT_EQ(WaitForOne(*done, 5000), kWaitObject0);
}

TEST(ThreadTest, ThreadsOneAfterAnotherEachHaveTheirOwnIdentity) {
    // The system threads under them are reused; what the program sees is not.
    constexpr int kThreads = 40;
    std::vector<uint32_t> ids;
    std::vector<std::thread::id> systemThreads;
    for (int i = 0; i < kThreads; ++i) {
        uint32_t inside = 0;
        std::thread::id system;
        ThreadHandle thread = CreateThread(
            [&] {
                inside = CurrentThreadId();
                system = std::this_thread::get_id();
                return static_cast<uint32_t>(i);
            },
            false);
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForOne(*thread, 5000), kWaitObject0);
        EXPECT_EQ(inside, thread->Id());
        EXPECT_EQ(thread->ExitCode(), static_cast<uint32_t>(i));
        ids.push_back(inside);
        systemThreads.push_back(system);
        // The handle is signalled just before the system thread parks again.
        std::this_thread::sleep_for(milliseconds(2));
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "a thread id was handed out twice";
    std::sort(systemThreads.begin(), systemThreads.end());
    const auto distinct =
        std::unique(systemThreads.begin(), systemThreads.end()) - systemThreads.begin();
    EXPECT_LT(distinct, kThreads) << "no system thread was reused";
}

TEST(ThreadTest, ManyThreadsRunAtOnceAndMayStartEachOther) {
    // Every thread runs at the same time as all the others (none waits for a
    // free one), and a thread can start another and wait for it.
    constexpr int kThreads = 100;
    auto go = std::make_shared<Event>(true, false);
    std::atomic<int> started{0};
    std::atomic<int> nestedDone{0};
    std::vector<ThreadHandle> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.push_back(CreateThread(
            [&, go] {
                ++started;
                if (WaitForOne(*go, 10000) != kWaitObject0) return 1u;
                ThreadHandle inner = CreateThread(
                    [&] {
                        ++nestedDone;
                        return 0u;
                    },
                    false);
                if (!inner || WaitForOne(*inner, 10000) != kWaitObject0) return 2u;
                return 0u;
            },
            false));
        ASSERT_NE(threads.back(), nullptr);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (started.load() < kThreads && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_EQ(started.load(), kThreads);
    go->Set();
    for (auto& t : threads) {
        ASSERT_EQ(WaitForOne(*t, 10000), kWaitObject0);
        EXPECT_EQ(t->ExitCode(), 0u);
    }
    EXPECT_EQ(nestedDone.load(), kThreads);
}

TEST(ClockTest, TickCountMovesForward) {
    uint64_t before = TickCount64();
    SleepMs(15);
    EXPECT_GE(TickCount64() - before, 15u);
}

}  // namespace
}  // namespace Korvane::platform
