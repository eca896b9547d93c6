// Replies of a broken or hostile server that must end a download in a failure
// within a bound, with memory held near the largest body taken in. Each
// download runs in a child process, so that its peak resident memory is its
// own and a download that never ends is killed rather than hanging the suite.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "base/http/MCWinHttp.h"
#include "platform/core/Text.h"
#include "platform/net/HttpTransfer.h"
#include "support/TestServer.h"

using namespace Korvane;
using tomel_test::ScopedEnv;
using tomel_test::TempDir;
using tomel_test::TestServer;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;  // the sanitizer keeps freed blocks resident
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
#else
constexpr bool kMemoryMeasured = true;
#endif

constexpr std::size_t kCap = platform::kMaxHttpBody;
constexpr std::size_t kJustUnderTheCap = kCap - 100 * 1024;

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

struct Report {
    bool succeeded;
    int completions;
    bool reportedFailed;
    std::size_t bodySize;
    long peakGrowthKiB;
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

// Downloads `url` with a fresh request in a child process; the child is
// killed after `deadline`.
Outcome DownloadInChild(const std::string& url, std::chrono::seconds deadline) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long before = StatusKiB("VmHWM");
        CountingSink sink;
        MCWinHttp request(&sink);
        request.AutoFinish = false;
        Report report{};
        report.succeeded = request.Run(platform::Utf8ToWide(url), L"");
        report.completions = sink.completions;
        report.reportedFailed = sink.failed;
        report.bodySize = request.Body.Size();
        report.peakGrowthKiB = StatusKiB("VmHWM") - before;
        const ssize_t written = write(fds[1], &report, sizeof report);
        _exit(written == sizeof report ? 0 : 1);
    }
    close(fds[1]);
    Outcome outcome;
    if (pid < 0) {
        close(fds[0]);
        return outcome;
    }
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            close(fds[0]);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    outcome.seconds = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
            .count());
    Report report{};
    if (read(fds[0], &report, sizeof report) == sizeof report) {
        outcome.ran = true;
        outcome.succeeded = report.succeeded;
        outcome.completions = report.completions;
        outcome.reportedFailed = report.reportedFailed;
        outcome.bodySize = report.bodySize;
        outcome.peakGrowthKiB = report.peakGrowthKiB;
    }
    close(fds[0]);
    return outcome;
}

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = platform::GetHttpLowSpeedRule();
        // The rule's shape, on a shorter window than the program's 30 s.
        platform::SetHttpLowSpeedRule({1024, 2});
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
        platform::SetHttpLowSpeedRule(saved_);
    }

    TempDir data_;
    TempDir runtime_;
    ScopedEnv dataEnv_{"TOMEL_DATA_DIR", data_.Path().string()};
    ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
    TestServer server_;
    std::atomic<bool> stopping_{false};
    platform::HttpLowSpeedRule saved_;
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
        const Outcome outcome = DownloadInChild(server_.Url(c.path), std::chrono::seconds(60));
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
    const Outcome outcome = DownloadInChild(server_.Url("/big"), std::chrono::seconds(60));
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
