// Replies of a broken or hostile server that must end a download in a failure
// within a bound, with memory held near the largest body taken in. Each
// download runs in a child process, so that its peak resident memory is its
// own and a download that never ends is killed rather than hanging the suite.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/http/MCWinHttp.h"
#include "platform/core/Process.h"
#include "platform/core/Text.h"
#include "platform/net/HttpTransfer.h"
#include "support/ChildTest.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

using namespace Korvane;
using tomel_test::ScopedEnv;
using tomel_test::TempDir;
using tomel_test::TestServer;

namespace {

// The sanitizers keep freed blocks and shadow memory resident.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryMeasured = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
#else
constexpr bool kMemoryMeasured = true;
#endif

constexpr std::size_t kCap = platform::kMaxHttpBody;
constexpr std::size_t kJustUnderTheCap = kCap - 100 * 1024;
// The program's low-speed rule in shape, on a shorter window than its 30 s.
const platform::HttpLowSpeedRule kLowSpeedRule{1024, 2};

// The folder through which a test and its child exchange the address to
// download and the child's report.
constexpr const char* kExchangeVariable = "TOMEL_TEST_HOSTILE_EXCHANGE";

// A value of /proc/self/status in KiB ("VmHWM", "VmRSS").
long StatusKiB(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
    }
    return -1;
}

struct Outcome {
    bool ran = false;        // the child reported back within the deadline
    bool succeeded = false;  // Run's result
    int completions = 0;
    bool reportedFailed = false;
    std::size_t bodySize = 0;
    long seconds = 0;
    long peakGrowthKiB = 0;  // the child's peak resident memory above its start
};

struct CountingSink : IWinHttp {
    int completions = 0;
    bool failed = false;
    std::wstring OnHttpComplete(MCWinHttp*, bool f, ZRHandle*) override {
        ++completions;
        failed = f;
        return std::wstring();
    }
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}
};

// The child's side: runs only when DownloadInChild starts this binary; it
// downloads the address in the exchange folder's "url" with a fresh request
// and writes what came of it to "report".
TEST(HostileServerChild, Download) {
    const char* exchange = std::getenv(kExchangeVariable);
    if (!exchange) GTEST_SKIP() << "runs only as the child of HostileServerTest";
    const std::filesystem::path folder(exchange);
    std::string url;
    ASSERT_TRUE(std::getline(std::ifstream(folder / "url"), url));
    platform::SetHttpLowSpeedRule(kLowSpeedRule);
    const long before = StatusKiB("VmHWM");
    CountingSink sink;
    MCWinHttp request(&sink);
    request.SetAutoFinish(false);
    const bool succeeded = request.Run(platform::Utf8ToWide(url), L"");
    const long growth = StatusKiB("VmHWM") - before;
    std::ofstream(folder / "report") << succeeded << ' ' << sink.completions << ' ' << sink.failed
                                     << ' ' << request.BodySize() << ' ' << growth << '\n';
}

// Downloads `url` in a child process through `exchange`; the child is
// killed after `deadline`.
Outcome DownloadInChild(const std::filesystem::path& exchange, const std::string& url,
                        std::chrono::seconds deadline) {
    Outcome outcome;
    std::filesystem::remove(exchange / "report");
    std::ofstream(exchange / "url") << url << '\n';
    const auto start = std::chrono::steady_clock::now();
    platform::ChildProcess child;
    if (!tomel_test::StartChildTest("HostileServerChild.Download", &child)) return outcome;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline).count();
    if (!child.Wait(static_cast<int>(ms))) {
        tomel_test::KillChild(child);
        return outcome;
    }
    outcome.seconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count());
    std::ifstream report(exchange / "report");
    if (report >> outcome.succeeded >> outcome.completions >> outcome.reportedFailed >>
        outcome.bodySize >> outcome.peakGrowthKiB) {
        outcome.ran = true;
    }
    return outcome;
}

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string block(256 * 1024, 'z');
        // A chunked body that never ends.
        server_.Http().Get("/endless", [this, block](const httplib::Request&,
                                                     httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this, block](std::size_t, httplib::DataSink& sink) {
                    return !stopping_ && sink.write(block.data(), block.size());
                });
        });
        // An honest body of 300 MB with its length announced.
        server_.Http().Get("/huge", [this, block](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                300u * 1024u * 1024u, "application/octet-stream",
                [this, block](std::size_t, std::size_t length, httplib::DataSink& sink) {
                    return !stopping_ && sink.write(block.data(), std::min(length, block.size()));
                });
        });
        // A redirect whose own body never ends.
        server_.Http().Get("/redirect-endless", [this, block](const httplib::Request&,
                                                              httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/small");
            res.set_chunked_content_provider(
                "application/octet-stream", [this, block](std::size_t, httplib::DataSink& sink) {
                    return !stopping_ && sink.write(block.data(), block.size());
                });
        });
        server_.Http().Get("/small", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("small", "text/plain");
        });
        // One byte every two seconds: the idle time-out never fires.
        server_.Http().Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                1000, "text/plain", [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                    for (int tick = 0; tick < 20; ++tick) {
                        if (stopping_) return false;
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                    return sink.write("t", 1);
                });
        });
        // A chunked body just under the cap.
        server_.Http().Get("/big", [block](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [block](std::size_t offset, httplib::DataSink& sink) {
                    const std::size_t n = std::min(block.size(), kJustUnderTheCap - offset);
                    if (!sink.write(block.data(), n)) return false;
                    if (offset + n == kJustUnderTheCap) sink.done();
                    return true;
                });
        });
        server_.Start();
    }
    void TearDown() override {
        stopping_ = true;
        server_.Stop();
    }

    TempDir data_;
    TempDir runtime_;
    ScopedEnv dataEnv_{"TOMEL_DATA_DIR", data_.Path().string()};
    ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
    TempDir exchange_;
    ScopedEnv exchangeEnv_{kExchangeVariable, exchange_.Path().string()};
    TestServer server_;
    std::atomic<bool> stopping_{false};
};

TEST_F(HostileServerTest, EachMisbehavingReplyFailsWithinItsBound) {
    struct Case {
        const char* path;
        long maxSeconds;
        long maxGrowthKiB;
    };
    const long nearTheCap = static_cast<long>(kCap / 1024 * 3 / 2);
    // Well inside the request's 10-second idle time-out, which must not be
    // what ends them.
    const long bound = 8;
    // The endless bodies never go idle: what ends them is the body cap, and
    // reading up to it takes as long as the machine needs (seconds under the
    // sanitizers on a loaded machine); the bound only says they end.
    const long capBound = 40;
    const Case cases[] = {
        {"/endless", capBound, nearTheCap},
        {"/huge", bound, 16 * 1024},  // refused on its announced length
        {"/redirect-endless", capBound, nearTheCap},
        {"/trickle", bound, 16 * 1024},
    };
    for (const auto& c : cases) {
        const Outcome outcome =
            DownloadInChild(exchange_.Path(), server_.Url(c.path), std::chrono::seconds(60));
        ASSERT_TRUE(outcome.ran) << c.path << ": never ended";
        EXPECT_FALSE(outcome.succeeded) << c.path;
        EXPECT_EQ(outcome.completions, 1) << c.path;
        EXPECT_TRUE(outcome.reportedFailed) << c.path;
        EXPECT_EQ(outcome.bodySize, 0u) << c.path;
        EXPECT_LE(outcome.seconds, c.maxSeconds) << c.path;
        if (kMemoryMeasured) {
            EXPECT_LT(outcome.peakGrowthKiB, c.maxGrowthKiB)
                << c.path << ": peak memory grew by " << outcome.peakGrowthKiB << " KiB";
        }
    }
}

// Just under the cap a chunked body is taken whole, and held once: the
// collector's block is trimmed and handed over, not copied.
TEST_F(HostileServerTest, BodyJustUnderTheCapIsTakenWithoutASecondCopy) {
    const Outcome outcome =
        DownloadInChild(exchange_.Path(), server_.Url("/big"), std::chrono::seconds(60));
    ASSERT_TRUE(outcome.ran);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_FALSE(outcome.reportedFailed);
    EXPECT_EQ(outcome.bodySize, kJustUnderTheCap);
    if (kMemoryMeasured) {
        EXPECT_LT(outcome.peakGrowthKiB, static_cast<long>(kCap / 1024 * 3 / 2))
            << "peak memory grew by " << outcome.peakGrowthKiB << " KiB";
    }
}

}  // namespace
