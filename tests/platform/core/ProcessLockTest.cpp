#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/core/ChildProcess.h"
#include "platform/core/ProcessLock.h"
#include "platform/core/TestTempDir.h"

namespace Korvane::platform {
namespace {

using testing::ChildProcess;
using testing::TestTempDir;

TEST(ProcessLockTest, LockOfAKilledHolderIsFreeAtOnce) {
    TestTempDir dir;
    const std::wstring path = dir.W("qelvo@TomelSemaphore.lock");
    ChildProcess holder;
    ASSERT_TRUE(holder.Start("hold-process-lock", dir.N("qelvo@TomelSemaphore.lock")));
    ASSERT_EQ(holder.ReadLine(), "locked");

    ProcessLock lock;
    ASSERT_TRUE(lock.Open(path));
    EXPECT_EQ(lock.Acquire(0), kWaitTimeout);
    EXPECT_EQ(lock.Acquire(50), kWaitTimeout);

    holder.Kill();
    int status = holder.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(lock.Acquire(0), kWaitObject0);
    EXPECT_TRUE(lock.Release());
}

TEST(ProcessLockTest, WaiterInAnotherProcessGetsTheLockWhenReleased) {
    TestTempDir dir;
    const std::wstring path = dir.W("db.lock");
    ProcessLock lock;
    ASSERT_TRUE(lock.Open(path));
    ASSERT_EQ(lock.Acquire(kInfinite), kWaitObject0);

    ChildProcess waiter;
    ASSERT_TRUE(waiter.Start("hold-process-lock", dir.N("db.lock")));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(lock.Release());
    EXPECT_EQ(waiter.ReadLine(), "locked");
    EXPECT_EQ(lock.Acquire(0), kWaitTimeout);
    waiter.CloseInput();
    EXPECT_EQ(waiter.Wait(), 0);
    EXPECT_EQ(lock.Acquire(1000), kWaitObject0);
}

TEST(ProcessLockTest, ExcludesThreadsOfOneProcessAndAllowsReleaseFromAnotherThread) {
    TestTempDir dir;
    ProcessLock lock;
    ASSERT_TRUE(lock.Open(dir.W("db.lock")));
    int inside = 0;
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                ASSERT_EQ(lock.Acquire(kInfinite), kWaitObject0);
                if (++inside != 1) {
                    overlap = true;
                }
                --inside;
                lock.Release();
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_FALSE(overlap.load());

    ASSERT_EQ(lock.Acquire(0), kWaitObject0);
    std::thread releaser([&] { EXPECT_TRUE(lock.Release()); });
    releaser.join();
    EXPECT_FALSE(lock.Release());
    EXPECT_EQ(lock.Acquire(0), kWaitObject0);
    lock.Release();
}

TEST(ProcessLockTest, WaitersThatGiveUpNeitherStrandNorStealTheLock) {
    TestTempDir dir;
    ProcessLock lock;
    ASSERT_TRUE(lock.Open(dir.W("db.lock")));
    ASSERT_EQ(lock.Acquire(kInfinite), kWaitObject0);
    std::atomic<uint32_t> patient{kWaitFailed};
    std::thread early([&] { EXPECT_EQ(lock.Acquire(20), kWaitTimeout); });
    std::thread late([&] {
        patient = lock.Acquire(kInfinite);
        lock.Release();
    });
    early.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(patient.load(), kWaitFailed);  // still waiting: the lock is held
    // Released on another thread than the one that took it: the sleeper wakes.
    std::thread releaser([&] { EXPECT_TRUE(lock.Release()); });
    releaser.join();
    late.join();
    EXPECT_EQ(patient.load(), kWaitObject0);
    EXPECT_EQ(lock.Acquire(0), kWaitObject0);
    lock.Release();

    // Many threads, some with time limits, hand the lock over thousands of times.
    int counter = 0;
    std::atomic<int> timedOut{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const uint32_t result = lock.Acquire(t % 2 ? 1 : kInfinite);
                if (result == kWaitTimeout) {
                    ++timedOut;
                    continue;
                }
                ASSERT_EQ(result, kWaitObject0);
                ++counter;  // not atomic: the lock alone protects it
                lock.Release();
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(counter + timedOut.load(), 8 * 2000);
    EXPECT_EQ(lock.Acquire(0), kWaitObject0);
    EXPECT_TRUE(lock.Release());
}

TEST(ProcessLockTest, TwoObjectsOnOneFileExcludeEachOther) {
    TestTempDir dir;
    ProcessLock first, second;
    ASSERT_TRUE(first.Open(dir.W("db.lock")));
    ASSERT_TRUE(second.Open(dir.W("db.lock")));
    ASSERT_EQ(first.Acquire(0), kWaitObject0);
    EXPECT_EQ(second.Acquire(20), kWaitTimeout);
    first.Release();
    EXPECT_EQ(second.Acquire(0), kWaitObject0);
}

TEST(ProcessLockTest, UnopenedLocksAndLinkedLockFilesFail) {
    TestTempDir dir;
    ProcessLock unopened;
    EXPECT_EQ(unopened.Acquire(0), kWaitFailed);
    EXPECT_FALSE(unopened.Release());

    dir.Write("target", "");
    std::filesystem::create_symlink(dir.Path() / "target", dir.Path() / "link.lock");
    ProcessLock linked;
    EXPECT_FALSE(linked.Open(dir.W("link.lock")));
    EXPECT_FALSE(linked.Open(dir.W("missing-folder/db.lock")));
}

TEST(SingleInstanceTest, TwoRacingProcessesGetExactlyOneFirst) {
    TestTempDir dir;
    for (int round = 0; round < 5; ++round) {
        std::string name = "qelvo@Tomel" + std::to_string(round);
        ChildProcess a, b;
        ASSERT_TRUE(a.Start("single-instance", name));
        ASSERT_TRUE(b.Start("single-instance", name));
        std::string ra = a.ReadLine();
        std::string rb = b.ReadLine();
        EXPECT_TRUE((ra == "first" && rb == "second") || (ra == "second" && rb == "first"))
            << ra << "/" << rb;
        a.CloseInput();
        b.CloseInput();
        a.Wait();
        b.Wait();
    }
}

TEST(SingleInstanceTest, HeldUntilReleasedOrTheHolderEnds) {
    TestTempDir dir;
    SingleInstance mine;
    ASSERT_TRUE(mine.Acquire(L"qelvo@TomelReader"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "runtime/qelvo/qelvo@TomelReader.lock"));
    ChildProcess other;
    ASSERT_TRUE(other.Start("single-instance", "qelvo@TomelReader"));
    EXPECT_EQ(other.ReadLine(), "second");
    other.CloseInput();
    other.Wait();

    mine.Release();
    ChildProcess after;
    ASSERT_TRUE(after.Start("single-instance", "qelvo@TomelReader"));
    EXPECT_EQ(after.ReadLine(), "first");
    EXPECT_FALSE(mine.Acquire(L"qelvo@TomelReader"));
    after.CloseInput();
    after.Wait();
    EXPECT_TRUE(mine.Acquire(L"qelvo@TomelReader"));

    SingleInstance bad;
    for (const wchar_t* name : {L"", L"..", L"a/b"}) {
        EXPECT_FALSE(bad.Acquire(name));
    }
}

}  // namespace
}  // namespace Korvane::platform
