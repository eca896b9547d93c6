#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "TestSupport.h"
#include "platform/core/Process.h"
#include "support/ChildTest.h"
#include "support/ScopedEnv.h"

namespace Korvane::test {
namespace {

using namespace std::chrono_literals;
using tomel_test::KillChild;
using tomel_test::ScopedEnv;
using tomel_test::StartChildTest;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return condition();
}

TEST(SemaphoreTest, ThreadsOfOneProcessTakeTurns) {
    MCDataBaseSemaphore semaphore;
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                MCSemaphoreHold hold(&semaphore);
                const int now = ++inside;
                if (now > most) most = now;
                --inside;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_FALSE(semaphore.Release());  // nobody holds it

    // Another thread may give it back, as with a semaphore.
    ASSERT_TRUE(semaphore.Wait());
    std::thread([&] { EXPECT_TRUE(semaphore.Release()); }).join();
    EXPECT_TRUE(semaphore.Wait());
    EXPECT_TRUE(semaphore.Release());
}

TEST(SemaphoreTest, TwoObjectsOnOneDatabaseExcludeEachOther) {
    TempFolder folder;
    const std::wstring path = folder.File("idata.dll");
    MCBookDataBase first, second;
    first.Open(path);
    second.Open(path);
    first.EnsureTables();
    EXPECT_TRUE(fs::exists(tomel_test::NativePath(MCDataBaseSemaphore::LockFilePath(path))));
    EXPECT_TRUE(first.Semaphore().CrossProcess());

    std::atomic<bool> saved{false};
    std::thread other;
    ASSERT_TRUE(first.BeginAddChapter());
    other = std::thread([&] {
        second.SetHTMLParam(L"k", L"v");
        saved = true;
    });
    first.SaveChapter(L"s", L"b", L"c", L"", L"", L"", 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(saved.load());
    EXPECT_TRUE(first.EndAddChapter());
    other.join();
    EXPECT_TRUE(saved.load());
    EXPECT_EQ(first.GetHTMLParam(L"k"), L"v");
}

// Runs in a child process started by the test below: holds the semaphore
// inside an unfinished chapter list and waits to be killed.
TEST(SemaphoreChild, HoldUntilKilled) {
    const char* path = std::getenv("TOMEL_TEST_SEMAPHORE_HOLDER");
    if (!path) GTEST_SKIP() << "runs only as the child of KilledHolderReleasesAtOnce";
    MCBookDataBase db;
    db.Open(Wide(path));
    ASSERT_TRUE(db.BeginAddChapter());
    db.SaveChapter(L"s", L"b", L"unfinished", L"", L"", L"", 0);
    std::ofstream(std::string(path) + ".held") << "held";
    std::this_thread::sleep_for(60s);
}

TEST(SemaphoreTest, KilledHolderReleasesAtOnce) {
    TempFolder folder;
    const std::wstring path = folder.File("idata.dll");
    MCBookDataBase db;
    db.Open(path);
    db.EnsureTables();

    ScopedEnv holderEnv("TOMEL_TEST_SEMAPHORE_HOLDER", Narrow(path));
    platform::ChildProcess child;
    ASSERT_TRUE(StartChildTest("SemaphoreChild.HoldUntilKilled", &child));

    const fs::path marker = fs::path(Narrow(path) + ".held");
    if (!WaitFor([&] { return fs::exists(marker); }, 20000ms)) {
        KillChild(child);
        FAIL() << "the child never took the semaphore";
    }

    std::atomic<bool> done{false};
    // A read: SQLite itself would let it through while the child writes,
    // so only the semaphore holds it back.
    std::thread user([&] {
        std::vector<MCCategoryRecord> categories;
        db.GetCategories(categories);
        done = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(done.load()) << "the semaphore did not keep this process out";

    const auto killedAt = std::chrono::steady_clock::now();
    EXPECT_EQ(KillChild(child), 128 + SIGKILL);
    EXPECT_TRUE(WaitFor([&] { return done.load(); }, 3000ms));
    user.join();
    EXPECT_LT(std::chrono::steady_clock::now() - killedAt, 2s);

    // The child's unfinished list is gone; the file is sound.
    db.SetHTMLParam(L"after", L"kill");
    std::vector<MCChapterRecord> chapters;
    db.GetChapters(L"s", L"b", chapters);
    EXPECT_TRUE(chapters.empty());
    EXPECT_EQ(db.GetHTMLParam(L"after"), L"kill");
    EXPECT_EQ(ShellQuery(path, "pragma integrity_check;"), "ok\n");
}

}  // namespace
}  // namespace Korvane::test
