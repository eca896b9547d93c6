#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/ZRSingleton.h"
#include "base/http/MCWinHttpManager.h"
#include "platform/core/Text.h"
#include "support/TestServer.h"

using namespace Korvane;
using tomel_test::ScopedEnv;
using tomel_test::TempDir;
using tomel_test::TestServer;

namespace {

std::atomic<int> g_deleted{0};

// A request that counts its deletions.
class CountedRequest : public MCWinHttp {
public:
    using MCWinHttp::MCWinHttp;
    ~CountedRequest() override { ++g_deleted; }
};

struct CountingSink : IWinHttp {
    std::atomic<int> completed{0};
    std::atomic<int> failed{0};
    std::atomic<int> progress{0};
    std::atomic<bool> throwOnComplete{false};
    std::wstring OnHttpComplete(MCWinHttp*, bool f, ZRHandle*) override {
        ++completed;
        if (f) ++failed;
        if (throwOnComplete) throw std::runtime_error("bad rule");
        return std::wstring();
    }
    void OnHttpProgress(MCWinHttp*, int32_t, double) override { ++progress; }
};

template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::wstring W(const std::string& s) {
    return platform::Utf8ToWide(s);
}

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_deleted = 0;
        server_.Http().Get("/fast", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("fast", "application/octet-stream");
        });
        // Streams until the test releases it.
        server_.Http().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                    if (release_) {
                        sink.done();
                        return true;
                    }
                    std::string chunk(1024, 's');
                    sink.write(chunk.data(), chunk.size());
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    return true;
                });
        });
        // Only requests started after a shutdown come here.
        server_.Http().Get("/late", [this](const httplib::Request&, httplib::Response& res) {
            ++lateRequests_;
            res.set_content("late", "application/octet-stream");
        });
        server_.Start();
    }
    void TearDown() override {
        release_ = true;
        manager_.Shutdown();
    }

    TempDir data_;
    ScopedEnv dataEnv_{"TOMEL_DATA_DIR", data_.Path().string()};
    std::atomic<bool> release_{false};
    std::atomic<int> lateRequests_{0};
    TestServer server_;
    MCWinHttpManager manager_;
};

}  // namespace

TEST(ManagerSingleton, OneInstancePerProcess) {
    EXPECT_EQ(&ZRSingleton<MCWinHttpManager>::Instance(),
              &ZRSingleton<MCWinHttpManager>::Instance());
}

TEST_F(ManagerTest, FinishedRequestsAreDeletedAndTheWorkerEnds) {
    CountingSink sink;
    constexpr int kCount = 20;
    for (int i = 0; i < kCount; ++i) {
        manager_.Start(new CountedRequest(&sink), W(server_.Url("/fast")));
    }
    ASSERT_TRUE(WaitFor([&] { return g_deleted == kCount; }));
    EXPECT_EQ(sink.completed, kCount);
    EXPECT_EQ(sink.failed, 0);
    EXPECT_EQ(manager_.ActiveCount(), 0u);
    EXPECT_TRUE(WaitFor([&] { return !manager_.IsRunning(); }));
    EXPECT_EQ(manager_.FinishedCount(), 0u);

    // The worker starts again on demand.
    manager_.Start(new CountedRequest(&sink), W(server_.Url("/fast")));
    ASSERT_TRUE(WaitFor([&] { return g_deleted == kCount + 1; }));
}

TEST_F(ManagerTest, StartTwiceAndFinishTwiceAreHarmless) {
    CountingSink sink;
    auto* r = new CountedRequest(&sink);
    manager_.Start(r, W(server_.Url("/slow")));
    manager_.Start(r, W(server_.Url("/slow")));
    EXPECT_EQ(manager_.ActiveCount(), 1u);
    ASSERT_TRUE(WaitFor([&] { return sink.progress > 0; }));
    EXPECT_TRUE(manager_.IsActive(r));
    manager_.Finish(r);  // the owner detaches
    EXPECT_FALSE(manager_.IsActive(r));
    manager_.Finish(r);
    ASSERT_TRUE(WaitFor([&] { return g_deleted == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(sink.completed, 0);
}

TEST_F(ManagerTest, CancelDuringTheDownloadDeliversNoCompletion) {
    CountingSink sink;
    auto* r = new CountedRequest(&sink);
    manager_.Start(r, W(server_.Url("/slow")));
    ASSERT_TRUE(WaitFor([&] { return sink.progress > 2; }));
    manager_.Cancel(r);
    const int progressAtCancel = sink.progress;
    ASSERT_TRUE(WaitFor([&] { return g_deleted == 1; }));
    EXPECT_EQ(sink.completed, 0);
    EXPECT_LE(sink.progress, progressAtCancel + 1);
}

TEST_F(ManagerTest, SinkExceptionStillFinishesTheRequest) {
    CountingSink sink;
    sink.throwOnComplete = true;
    manager_.Start(new CountedRequest(&sink), W(server_.Url("/fast")));
    ASSERT_TRUE(WaitFor([&] { return g_deleted == 1; }));
    EXPECT_EQ(sink.completed, 1);
    EXPECT_EQ(manager_.ActiveCount(), 0u);
}

TEST_F(ManagerTest, SinkMayStartTheNextRequest) {
    struct ChainSink : IWinHttp {
        MCWinHttpManager* manager = nullptr;
        std::wstring url;
        std::atomic<int> left{5};
        std::atomic<int> completed{0};
        std::wstring OnHttpComplete(MCWinHttp*, bool, ZRHandle*) override {
            ++completed;
            if (--left > 0) manager->Start(new CountedRequest(this), url);
            return std::wstring();
        }
        void OnHttpProgress(MCWinHttp*, int32_t, double) override {}
    } sink;
    sink.manager = &manager_;
    sink.url = W(server_.Url("/fast"));
    manager_.Start(new CountedRequest(&sink), sink.url);
    ASSERT_TRUE(WaitFor([&] { return g_deleted == 5; }));
    EXPECT_EQ(sink.completed, 5);
}

TEST_F(ManagerTest, ShutdownStopsAndDeletesEverythingThenRefusesStarts) {
    CountingSink slowSink;
    CountingSink fastSink;
    constexpr int kCount = 200;
    std::vector<MCWinHttp*> slow;
    for (int i = 0; i < kCount; ++i) {
        const bool isSlow = i % 2 == 0;
        auto* r = new CountedRequest(isSlow ? &slowSink : &fastSink);
        r->SetRetryLimit(1);
        manager_.Start(r, W(server_.Url(isSlow ? "/slow" : "/fast")));
        if (isSlow) slow.push_back(r);
        if (i % 10 == 0) manager_.Cancel(r);
    }
    ASSERT_TRUE(WaitFor([&] { return slowSink.progress > 50; }));
    // A third of the slow ones are cancelled first; the rest stop at shutdown.
    for (std::size_t i = 0; i < slow.size(); i += 3) manager_.Cancel(slow[i]);
    manager_.Shutdown();
    EXPECT_EQ(g_deleted, kCount);
    EXPECT_EQ(slowSink.completed, 0);
    EXPECT_EQ(manager_.ActiveCount(), 0u);
    EXPECT_EQ(manager_.FinishedCount(), 0u);
    EXPECT_FALSE(manager_.IsRunning());

    // Requests sent before the shutdown may still reach the server's
    // handlers now; the late one has an address of its own.
    CountingSink late;
    manager_.Start(new CountedRequest(&late), W(server_.Url("/late")));
    EXPECT_EQ(g_deleted, kCount + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(lateRequests_, 0);
    EXPECT_EQ(late.completed, 0);
}

TEST_F(ManagerTest, ShutdownWaitsForAFinishInProgress) {
    // The sink is inside its completion; an owner detaches the request from
    // another thread (Finish waits for that call) while Shutdown runs.
    struct BlockingSink : IWinHttp {
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};
        std::wstring OnHttpComplete(MCWinHttp*, bool, ZRHandle*) override {
            entered = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::wstring();
        }
        void OnHttpProgress(MCWinHttp*, int32_t, double) override {}
    } sink;
    auto* r = new CountedRequest(&sink);
    manager_.Start(r, W(server_.Url("/fast")));
    ASSERT_TRUE(WaitFor([&] { return sink.entered.load(); }));
    std::thread owner([&] { manager_.Finish(r); });
    ASSERT_TRUE(WaitFor([&] { return !manager_.IsActive(r); }));
    std::thread closer([&] { manager_.Shutdown(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_deleted, 0);  // Shutdown is waiting, not done
    sink.release = true;
    owner.join();
    closer.join();
    // Shutdown returned: the request detached during it is deleted too.
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(manager_.FinishedCount(), 0u);
    EXPECT_FALSE(manager_.IsRunning());
}

TEST_F(ManagerTest, OwnedRequestIsAbortedAndDeletedByItsOwner) {
    CountingSink sink;
    {
        CountedRequest r(&sink);
        r.SetAutoFinish(false);
        r.Start(W(server_.Url("/slow")));
        ASSERT_TRUE(WaitFor([&] { return sink.progress > 0; }));
        r.Abort();
        const int progressAtAbort = sink.progress;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(sink.progress, progressAtAbort);
    }  // the destructor waits for the thread
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(sink.completed, 0);
}

TEST_F(ManagerTest, DestroyedWithoutShutdownStillDeletesItsRequests) {
    CountingSink sink;
    {
        MCWinHttpManager local;
        for (int i = 0; i < 5; ++i) local.Start(new CountedRequest(&sink), W(server_.Url("/slow")));
        local.Start(new CountedRequest(&sink), W(server_.Url("/fast")));
        ASSERT_TRUE(WaitFor([&] { return sink.progress > 5; }));
    }
    EXPECT_EQ(g_deleted, 6);
}
