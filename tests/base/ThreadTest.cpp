#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/ZREvent.h"
#include "base/ZRLock.h"
#include "base/ZRSingleton.h"
#include "base/ZRThread.h"

namespace Korvane {
namespace {

using std::chrono::milliseconds;

TEST(ZRThreadTest, StartRunsTheProcedureWithItsDataAndEndsWithCodeZero) {
    std::atomic<int> seen{0};
    int value = 42;
    ZRThread thread([&](void* data) { seen = *static_cast<int*>(data); }, &value);
    EXPECT_EQ(thread.Handle(), nullptr);
    EXPECT_EQ(thread.ThreadId(), 0u);
    ASSERT_TRUE(thread.Start());
    EXPECT_NE(thread.ThreadId(), 0u);
    ASSERT_EQ(thread.Wait(kZRInfinite), kZRWaitObject0);
    EXPECT_EQ(seen.load(), 42);
    EXPECT_FALSE(thread.IsRunning());
    uint32_t code = 99;
    ASSERT_TRUE(thread.GetExitCode(code));
    EXPECT_EQ(code, 0u);
    // The handle stays valid after the procedure returned, until Close.
    EXPECT_EQ(WaitForObject(thread.Handle(), 0), kZRWaitObject0);
    thread.Close();
    EXPECT_EQ(thread.Handle(), nullptr);
    EXPECT_EQ(thread.ThreadId(), 0u);
    EXPECT_FALSE(thread.GetExitCode(code));
}

TEST(ZRThreadTest, StartRefusesWithoutProcedureOrWhileAThreadIsHeld) {
    ZRThread empty(nullptr, nullptr);
    EXPECT_FALSE(empty.Start());
    EXPECT_EQ(empty.Handle(), nullptr);
    EXPECT_EQ(empty.ThreadId(), 0u);
    EXPECT_FALSE(empty.IsRunning());
    EXPECT_EQ(empty.Wait(0), kZRWaitFailed);

    ZREvent release(true, false);
    std::atomic<int> runs{0};
    ZRThread once(
        [&](void*) {
            ++runs;
            release.Wait(kZRInfinite);
        },
        nullptr);
    ASSERT_TRUE(once.Start());
    EXPECT_FALSE(once.Start());
    release.Set();
    ASSERT_EQ(once.Wait(kZRInfinite), kZRWaitObject0);
    EXPECT_EQ(runs.load(), 1);
}

TEST(ZRThreadTest, ThrowingProcedureEndsWithCodeOneAndRunningCleared) {
    struct Case {
        const char* name;
        ZRThreadProc procedure;
    };
    const Case cases[] = {
        {"std exception", [](void*) { throw std::runtime_error("boom"); }},
        {"other value", [](void*) { throw 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRThread thread(c.procedure, nullptr);
        ASSERT_TRUE(thread.Start());
        ASSERT_EQ(thread.Wait(kZRInfinite), kZRWaitObject0);
        uint32_t code = 0;
        ASSERT_TRUE(thread.GetExitCode(code));
        EXPECT_EQ(code, 1u);
        EXPECT_FALSE(thread.IsRunning());
    }
}

TEST(ZRThreadTest, RunningReadsOneWhileTheProcedureRuns) {
    ZREvent inside(true, false);
    ZREvent leave(true, false);
    ZRThread thread(
        [&](void*) {
            inside.Set();
            leave.Wait(kZRInfinite);
        },
        nullptr);
    ASSERT_TRUE(thread.Start());
    ASSERT_EQ(inside.Wait(5000), kZRWaitObject0);
    EXPECT_TRUE(thread.IsRunning());
    uint32_t code = 0;
    ASSERT_TRUE(thread.GetExitCode(code));
    EXPECT_EQ(code, platform::kStillActive);
    leave.Set();
    ASSERT_EQ(thread.Wait(kZRInfinite), kZRWaitObject0);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ZRThreadTest, DestroyWhileTheThreadRunsDoesNotWaitAndIsSafe) {
    ZREvent leave(true, false);
    ZREvent finished(true, false);
    auto* thread = new ZRThread(
        [&](void*) {
            leave.Wait(kZRInfinite);
            finished.Set();
        },
        nullptr);
    ASSERT_TRUE(thread->Start());
    ZRWaitHandle handle = thread->Handle();
    ZRThread::Destroy(thread);
    ZRThread::Destroy(nullptr);
    leave.Set();
    // The thread finishes normally after its wrapper is gone; a kept handle
    // still reports the end.
    EXPECT_EQ(WaitForObject(handle, 5000), kZRWaitObject0);
    EXPECT_EQ(finished.Wait(0), kZRWaitObject0);
}

TEST(ZRThreadTest, JoinWaitsForTheProcedureThenClosesAndIgnoresNoThread) {
    std::atomic<bool> left{false};
    ZRThread thread(
        [&](void*) {
            std::this_thread::sleep_for(milliseconds(50));
            left = true;
        },
        nullptr);
    thread.Join();  // never started: nothing to wait for
    ASSERT_TRUE(thread.Start());
    thread.Join();
    EXPECT_TRUE(left.load());
    EXPECT_EQ(thread.Handle(), nullptr);
    EXPECT_EQ(thread.ThreadId(), 0u);
    EXPECT_FALSE(thread.IsRunning());
    thread.Join();  // already closed
}

TEST(ZRHandleTest, SetAndResetEventReportZeroOrAnError) {
    ZRHandle event(CreateEventHandle(true, false));
    EXPECT_EQ(event.SetEvent(), 0u);
    EXPECT_EQ(WaitForObject(event.Get(), 0), kZRWaitObject0);
    EXPECT_EQ(event.ResetEvent(), 0u);
    EXPECT_EQ(WaitForObject(event.Get(), 0), kZRWaitTimeout);
    ZRHandle empty;
    EXPECT_NE(empty.SetEvent(), 0u);
    EXPECT_NE(empty.ResetEvent(), 0u);
    ZRHandle semaphore(CreateSemaphoreHandle(0, 1));
    EXPECT_NE(semaphore.SetEvent(), 0u);
}

TEST(ZRHandleTest, CloseEmptiesTheCellAndIgnoresAnEmptyOne) {
    ZRHandle empty;
    EXPECT_EQ(empty.Close(), 0u);
    EXPECT_TRUE(empty.IsEmpty());

    ZRWaitHandle event = CreateEventHandle(true, false);
    ZRHandle held(event);
    ASSERT_FALSE(held.IsEmpty());
    EXPECT_EQ(held.Close(), 0u);
    EXPECT_TRUE(held.IsEmpty());
    // Another owner's copy is untouched by the close.
    EXPECT_TRUE(SetEventHandle(event));
    EXPECT_EQ(WaitForObject(event, 0), kZRWaitObject0);
}

TEST(ZREventTest, HandleFunctionsRejectWrongKindsAndNull) {
    ZRWaitHandle event = CreateEventHandle(false, false);
    ZRWaitHandle semaphore = CreateSemaphoreHandle(0, 1);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_FALSE(SetEventHandle(semaphore));
    EXPECT_FALSE(ResetEventHandle(nullptr));
    EXPECT_FALSE(ReleaseSemaphoreHandle(event));
    EXPECT_EQ(WaitForObject(nullptr, 0), kZRWaitFailed);
    EXPECT_EQ(CreateSemaphoreHandle(2, 1), nullptr);

    long previous = -1;
    EXPECT_TRUE(ReleaseSemaphoreHandle(semaphore, 1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphoreHandle(semaphore));
    EXPECT_TRUE(SetEventHandle(event));
    EXPECT_EQ(WaitForAnyObject({semaphore, event}, 0), kZRWaitObject0);
    EXPECT_EQ(WaitForAnyObject({semaphore, event}, 0), kZRWaitObject0 + 1);
    EXPECT_EQ(WaitForAnyObject({semaphore, event}, 0), kZRWaitTimeout);
}

TEST(ZREventTest, FlagEventStaysSetWakesWaitersAndResets) {
    ZRWaitHandle flag = CreateFlagEventHandle(false);
    auto* raw = dynamic_cast<ZRFlagEvent*>(flag.get());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(WaitForObject(flag, 0), kZRWaitTimeout);

    // A thread waiting on it with others is woken by the set, and the flag
    // stays set for every later check (manual reset).
    ZRWaitHandle other = CreateEventHandle(false, false);
    std::atomic<uint32_t> woken{kZRWaitFailed};
    std::thread waiter([&] { woken = WaitForAnyObject({other, flag}, 10000); });
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_TRUE(SetEventHandle(flag));
    waiter.join();
    EXPECT_EQ(woken.load(), kZRWaitObject0 + 1);
    EXPECT_TRUE(raw->IsSet());
    EXPECT_EQ(WaitForObject(flag, 0), kZRWaitObject0);
    EXPECT_EQ(WaitForObject(flag, 0), kZRWaitObject0);

    ZRHandle cell(flag);
    EXPECT_EQ(cell.ResetEvent(), 0u);
    EXPECT_FALSE(raw->IsSet());
    EXPECT_EQ(WaitForObject(flag, 0), kZRWaitTimeout);
    EXPECT_EQ(cell.SetEvent(), 0u);
    EXPECT_TRUE(raw->IsSet());
}

TEST(ZREventTest, WorkerLoopStopsOnItsStopEventAfterTheQueuedWork) {
    // The task-list pattern: a stop event and a counting semaphore.
    ZREvent stop(true, false);
    ZRSemaphore work(0, 100);
    std::atomic<int> done{0};
    ZRThread worker(
        [&](void*) {
            for (;;) {
                uint32_t r = WaitForAnyObject({stop.Handle(), work.Handle()}, kZRInfinite);
                if (r != kZRWaitObject0 + 1) {
                    return;
                }
                ++done;
            }
        },
        nullptr);
    ASSERT_TRUE(worker.Start());
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(work.Release());
    }
    while (done.load() < 10) {
        ZRSleep(1);
    }
    stop.Set();
    EXPECT_EQ(worker.Wait(kZRInfinite), kZRWaitObject0);
    EXPECT_EQ(done.load(), 10);
}

TEST(ZRLockTest, AbsentLocksDoNothingAndDestroyTwiceIsHarmless) {
    ZRLock absent(nullptr);
    EXPECT_FALSE(absent.IsValid());
    absent.Destroy();
    absent.Enter();
    absent.Leave();
    EXPECT_FALSE(absent.TryEnter());
    { ZRAutoLock guard(absent); }
    ZRAutoLock nullCell(static_cast<ZRLock*>(nullptr));

    ZRLock lock;
    EXPECT_TRUE(lock.IsValid());
    lock.Destroy();
    lock.Destroy();
    EXPECT_FALSE(lock.IsValid());
    EXPECT_TRUE(lock.Create());
}

TEST(ZRLockTest, GuardsNestInOneThreadAndExcludeOthers) {
    ZRLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                ZRAutoLock outer(&lock);
                ZRAutoLock inner(&lock);
                ++counter;
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 20000);
    {
        ZRAutoLock held(lock);
        std::thread other([&] { EXPECT_FALSE(lock.TryEnter()); });
        other.join();
    }
    std::thread free([&] {
        EXPECT_TRUE(lock.TryEnter());
        lock.Leave();
    });
    free.join();
}

TEST(ZRLockTest, GuardLeavesTheSectionItEnteredWhenTheOwnerRecreatesIt) {
    ZRLock lock(nullptr);
    {
        ZRAutoLock guard(lock);  // nothing entered
        ASSERT_TRUE(lock.Create());
    }  // must not leave the section it never entered
    std::thread other([&] {
        EXPECT_TRUE(lock.TryEnter());
        lock.Leave();
    });
    other.join();
}

struct Counted {
    static inline std::atomic<int> constructions{0};
    Counted() {
        ++constructions;
        std::this_thread::sleep_for(milliseconds(10));
    }
    int value = 5;
};

TEST(ZRSingletonTest, BuildsOneObjectOnceAcrossThreads) {
    std::vector<std::thread> threads;
    std::vector<Counted*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] { seen[i] = &ZRSingleton<Counted>::Instance(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(Counted::constructions.load(), 1);
    for (Counted* p : seen) {
        EXPECT_EQ(p, &ZRSingleton<Counted>::Instance());
    }
    EXPECT_EQ(ZRSingleton<Counted>::Instance().value, 5);
}

}  // namespace
}  // namespace Korvane
