// Whether a request's thread still runs, as the reader's sync queue asks
// before it starts the next request: a real request to a server on
// 127.0.0.1 that answers when the test lets it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/http/MCWinHttp.h"
#include "platform/core/Text.h"

namespace Korvane {
namespace {

struct Sink : IWinHttp {
    std::atomic<int> completed{0};
    std::wstring OnHttpComplete(MCWinHttp*, bool, ZRHandle*) override {
        ++completed;
        return {};
    }
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}
};

template <class Pred>
bool WaitFor(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(RequestRunning, TrueOnlyWhileTheRequestThreadIsInItsRun) {
    std::atomic<bool> release{false};
    std::atomic<bool> arrived{false};
    httplib::Server server;
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        arrived = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        res.set_content("ok", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });

    Sink sink;
    {
        MCWinHttp request(&sink);
        // Made, never started: no thread.
        EXPECT_FALSE(request.IsRunning());
        ASSERT_TRUE(request.Start(
            platform::Utf8ToWide("http://127.0.0.1:" + std::to_string(port) + "/slow")));
        ASSERT_TRUE(WaitFor([&] { return arrived.load(); }));
        EXPECT_TRUE(request.IsRunning());
        release = true;
        ASSERT_TRUE(WaitFor([&] { return sink.completed.load() == 1; }));
        // The thread leaves its run after the reply was handed over.
        EXPECT_TRUE(WaitFor([&] { return !request.IsRunning(); }));
    }
    server.stop();
    listener.join();
}

}  // namespace
}  // namespace Korvane
