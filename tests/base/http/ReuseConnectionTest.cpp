// Connections are kept between requests: requests one after another and the
// restarts of one request go over one connection, and an exchange that ended
// early never leaves its connection for the next request to trip over.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "platform/core/Text.h"
#include "platform/net/CurlTransferPool.h"
#include "platform/net/HttpTransfer.h"
#include "support/TestServer.h"

using namespace Korvane;
using tomel_test::ScopedEnv;
using tomel_test::TempDir;
using tomel_test::TestServer;

namespace {

template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::wstring W(const std::string& s) {
    return platform::Utf8ToWide(s);
}

struct Reply {
    bool failed = false;
    int status = 0;
    std::string body;
};

// Records every reply; hands out the queued addresses as restarts.
class RecordingSink : public IWinHttp {
public:
    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) override {
        std::lock_guard<std::mutex> g(mutex_);
        replies_.push_back(
            Reply{failed, request->StatusCode(), failed ? std::string() : request->GetBodyText()});
        std::wstring next;
        if (!restarts_.empty()) {
            next = restarts_.front();
            restarts_.erase(restarts_.begin());
        }
        return next;
    }
    void OnHttpProgress(MCWinHttp* request, int32_t, double) override {
        if (onProgress) onProgress(request);
    }

    void QueueRestart(const std::wstring& url) {
        std::lock_guard<std::mutex> g(mutex_);
        restarts_.push_back(url);
    }
    std::size_t Count() {
        std::lock_guard<std::mutex> g(mutex_);
        return replies_.size();
    }
    Reply At(std::size_t i) {
        std::lock_guard<std::mutex> g(mutex_);
        return replies_.at(i);
    }

    std::function<void(MCWinHttp*)> onProgress;

private:
    std::mutex mutex_;
    std::vector<Reply> replies_;
    std::vector<std::wstring> restarts_;
};

class ConnectionReuse : public ::testing::TestWithParam<bool> {
public:
    ConnectionReuse() : server(GetParam()) {}

    void SetUp() override {
        auto& http = server.Http();
        // Like a production server: many requests per connection, no Nagle delay.
        http.set_keep_alive_max_count(100);
        http.set_tcp_nodelay(true);
        http.Get(R"(/page/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content("page " + req.matches[1].str(), "text/plain");
        });
        // A long body sent slowly; ends early when the client goes away.
        http.Get("/stream", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                    if (offset >= 8u * 1024 * 1024 || release) {
                        sink.done();
                        return true;
                    }
                    const std::string chunk(16 * 1024, 'x');
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    return true;
                });
        });
        // One chunk, then silence until released.
        http.Get("/stall", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                    if (offset == 0) {
                        const std::string chunk(1024, 'y');
                        return sink.write(chunk.data(), chunk.size());
                    }
                    for (int i = 0; i < 300 && !release && sink.is_writable(); ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    sink.done();
                    return true;
                });
        });
        // An error page with a body the request never reads.
        http.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.status = 404;
            res.set_content(std::string(256 * 1024, 'n'), "text/html");
        });
        http.Get("/big", [this](const httplib::Request& req, httplib::Response& res) {
            Record(req);
            res.set_content(std::string(2 * 1024 * 1024, 'b'), "application/octet-stream");
        });
        server.Start();
    }

    void TearDown() override {
        release = true;
        manager.Shutdown();
        // The server's threads wait on kept connections until they close.
        platform::CloseIdleHttpConnections();
    }

    void Record(const httplib::Request& req) {
        std::lock_guard<std::mutex> g(mutex);
        ports.emplace_back(req.path, req.remote_port);
    }
    // Client ports of the connections that carried requests for `path`.
    std::vector<int> PortsOf(const std::string& path) {
        std::lock_guard<std::mutex> g(mutex);
        std::vector<int> out;
        for (const auto& [p, port] : ports) {
            if (p == path) out.push_back(port);
        }
        return out;
    }
    std::set<int> AllPorts() {
        std::lock_guard<std::mutex> g(mutex);
        std::set<int> out;
        for (const auto& entry : ports) out.insert(entry.second);
        return out;
    }

    // Runs one request through the manager and waits until it is deleted.
    Reply Fetch(const std::string& path, const std::function<void(MCWinHttp&)>& setUp = {}) {
        RecordingSink sink;
        auto* request = new MCWinHttp(&sink);
        if (setUp) setUp(*request);
        manager.Start(request, W(server.Url(path)));
        EXPECT_TRUE(
            WaitFor([&] { return manager.ActiveCount() == 0 && manager.FinishedCount() == 0; }));
        return sink.Count() == 1 ? sink.At(0) : Reply{true, -1, "no reply"};
    }

    TempDir data;
    ScopedEnv dataEnv{"TOMEL_DATA_DIR", data.Path().string()};
    ScopedEnv ca{"TOMEL_CA_BUNDLE", tomel_test::TestCa::Get().caCert};
    std::atomic<bool> release{false};
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> ports;
    TestServer server;
    MCWinHttpManager manager;
};

TEST_P(ConnectionReuse, RequestsOneAfterAnotherAndRestartsShareOneConnection) {
    for (int i = 1; i <= 4; ++i) {
        const Reply reply = Fetch("/page/" + std::to_string(i));
        EXPECT_FALSE(reply.failed);
        EXPECT_EQ(reply.body, "page " + std::to_string(i));
    }

    // One request restarted by its sink four times.
    RecordingSink sink;
    for (int i = 6; i <= 9; ++i) sink.QueueRestart(W(server.Url("/page/" + std::to_string(i))));
    manager.Start(new MCWinHttp(&sink), W(server.Url("/page/5")));
    ASSERT_TRUE(
        WaitFor([&] { return manager.ActiveCount() == 0 && manager.FinishedCount() == 0; }));
    ASSERT_EQ(sink.Count(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(sink.At(i).failed);
        EXPECT_EQ(sink.At(i).body, "page " + std::to_string(5 + i));
    }

    EXPECT_EQ(AllPorts().size(), 1u) << "every request should have gone over the first connection";
}

TEST_P(ConnectionReuse, KeptConnectionsCloseWhenIdleOrAskedTo) {
    const struct {
        const char* name;
        std::function<void()> between;
    } cases[] = {
        {"idle for a second", [] { std::this_thread::sleep_for(std::chrono::seconds(1)); }},
        {"closed on demand", [] { platform::CloseIdleHttpConnections(); }},
    };
    int page = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = "/page/" + std::to_string(++page);
        const std::string second = "/page/" + std::to_string(++page);
        EXPECT_FALSE(Fetch(first).failed);
        c.between();
        EXPECT_FALSE(Fetch(second).failed);
        ASSERT_EQ(PortsOf(first).size(), 1u);
        ASSERT_EQ(PortsOf(second).size(), 1u);
        EXPECT_NE(PortsOf(first)[0], PortsOf(second)[0]);
    }
}

// The idle-handle closer looks again within a handle's life after it closed
// the last one, rather than being woken for each first one: a connection
// given back meanwhile still closes when idle.
TEST_P(ConnectionReuse, AConnectionGivenBackRightAfterTheLastClosedStillClosesWhenIdle) {
    EXPECT_FALSE(Fetch("/page/1").failed);
    // Past a handle's life: the first one is closed, and the closer is
    // looking again a little later.
    std::this_thread::sleep_for(platform::kIdleTransferHandleLife + std::chrono::milliseconds(100));
    EXPECT_FALSE(Fetch("/page/2").failed);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(Fetch("/page/3").failed);
    ASSERT_EQ(PortsOf("/page/2").size(), 1u);
    ASSERT_EQ(PortsOf("/page/3").size(), 1u);
    EXPECT_NE(PortsOf("/page/2")[0], PortsOf("/page/3")[0]);
}

struct EarlyEnd {
    const char* name;
    const char* path;
    std::function<void(ConnectionReuse&, MCWinHttp&, RecordingSink&)> setUp;
    bool completes;  // the owner hears of the request at all
    bool failed;     // ... and then as failed
};

TEST_P(ConnectionReuse, AnExchangeEndedEarlyLeavesNoConnectionBehind) {
    const EarlyEnd cases[] = {
        {"stopped in mid-body", "/stream",
         [](ConnectionReuse& t, MCWinHttp&, RecordingSink& sink) {
             sink.onProgress = [&t](MCWinHttp* r) { t.manager.Cancel(r); };
         },
         false, false},
        {"idle time-out in mid-body", "/stall",
         [](ConnectionReuse&, MCWinHttp& r, RecordingSink&) { r.SetReceiveTimeout(300); }, true,
         true},
        {"error answer whose body is not read", "/missing", nullptr, true, true},
        {"headers only of a long body", "/big",
         [](ConnectionReuse&, MCWinHttp& r, RecordingSink&) { r.SetHeadersOnly(true); }, true,
         false},
    };
    int page = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A connection in the pool for the early-ended exchange to take.
        ++page;
        ASSERT_EQ(Fetch("/page/" + std::to_string(page)).body, "page " + std::to_string(page));

        RecordingSink sink;
        auto* request = new MCWinHttp(&sink);
        if (c.setUp) c.setUp(*this, *request, sink);
        manager.Start(request, W(server.Url(c.path)));
        ASSERT_TRUE(
            WaitFor([&] { return manager.ActiveCount() == 0 && manager.FinishedCount() == 0; }));
        ASSERT_EQ(sink.Count(), c.completes ? 1u : 0u);
        if (c.completes) {
            EXPECT_EQ(sink.At(0).failed, c.failed);
        }

        // The next request gets a whole, correct answer on another connection.
        ++page;
        const Reply next = Fetch("/page/" + std::to_string(page));
        EXPECT_FALSE(next.failed);
        EXPECT_EQ(next.status, 200);
        EXPECT_EQ(next.body, "page " + std::to_string(page));
        const auto before = PortsOf("/page/" + std::to_string(page - 1));
        const auto early = PortsOf(c.path);
        const auto after = PortsOf("/page/" + std::to_string(page));
        ASSERT_EQ(before.size(), 1u);
        ASSERT_EQ(early.size(), 1u);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(early[0], before[0]) << "the exchange should have run on the kept connection";
        EXPECT_NE(after[0], early[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Http, ConnectionReuse, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Https" : "Http";
                         });

}  // namespace
