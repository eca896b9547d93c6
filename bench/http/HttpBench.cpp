// Fetches 1,000 small pages and 50 pages of 1 MB from a local server, 10 at a
// time, through the request manager, and the same URLs with
// `curl --parallel --parallel-max 10`; prints both wall times and the ratio.
//
//   tomel_http_bench [rounds] [manager|requests|transport]
//       (default 3 rounds; medians count; a phase name runs only that phase,
//       for a profiler)
//
// Goals: the manager at most 1.5 times the transport alone, and ahead of curl.
// The server runs in a child process, so the peak resident memory printed for
// each phase is this process's own, beside curl's; it is measured in a round
// before the timed ones.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/http/MCWinHttpManager.h"
#include "platform/core/Text.h"
#include "platform/core/Thread.h"
#include "platform/net/HttpTransfer.h"
#include "support/BenchProcess.h"
#include "support/ListenBacklog.h"

using namespace Korvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSmallPages = 1000;
constexpr int kLargePages = 50;
constexpr int kParallel = 10;
constexpr std::size_t kSmallSize = 4 * 1024;
constexpr std::size_t kLargeSize = 1024 * 1024;

// Keeps at most kParallel requests running; counts completed bytes.
class Throttle : public IWinHttp {
public:
    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) override {
        {
            std::lock_guard<std::mutex> g(mutex_);
            if (failed) ++failures_;
            bytes_ += request->GetBody().Size();
            --running_;
        }
        // After the unlock: the woken caller does not wait for the lock first.
        cv_.notify_all();
        return std::wstring();
    }
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

    void Acquire() {
        std::unique_lock<std::mutex> l(mutex_);
        cv_.wait(l, [&] { return running_ < kParallel; });
        ++running_;
    }
    void WaitAll() {
        std::unique_lock<std::mutex> l(mutex_);
        cv_.wait(l, [&] { return running_ == 0; });
    }
    std::size_t Bytes() const { return bytes_; }
    int Failures() const { return failures_; }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int running_ = 0;
    int failures_ = 0;
    std::size_t bytes_ = 0;
};

double RunManager(const std::vector<std::string>& urls, std::size_t& bytes, int& failures) {
    MCWinHttpManager manager;
    Throttle throttle;
    const auto start = Clock::now();
    for (const auto& url : urls) {
        throttle.Acquire();
        manager.Start(new MCWinHttp(&throttle), platform::Utf8ToWide(url));
    }
    throttle.WaitAll();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    manager.Shutdown();
    bytes = throttle.Bytes();
    failures = throttle.Failures();
    return seconds;
}

// The request objects without the manager: kParallel kept threads, each
// running one request after another on itself (MCWinHttp::Run). What the
// manager takes beyond this is the hand-over of every request to a thread
// of its own.
double RunRequestsAlone(const std::vector<std::string>& urls, std::size_t& bytes) {
    std::atomic<std::size_t> next{0}, total{0};
    const auto start = Clock::now();
    std::vector<platform::ThreadHandle> threads;
    for (int t = 0; t < kParallel; ++t) {
        threads.push_back(platform::CreateThread(
            [&] {
                for (std::size_t i; (i = next++) < urls.size();) {
                    MCWinHttp request;
                    request.AutoFinish = false;
                    request.Run(platform::Utf8ToWide(urls[i]), std::wstring());
                    total += request.GetBody().Size();
                }
                return 0u;
            },
            false));
    }
    for (auto& t : threads) {
        if (t) platform::WaitForOne(*t, platform::kInfinite);
    }
    bytes = total;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The transport alone: kParallel threads, each running one exchange after
// another, with no request object, request thread or manager around it.
class CountingSink : public platform::IHttpTransferSink {
public:
    bool ShouldStop() override { return false; }
    void OnPhase(platform::HttpTransferPhase) override {}
    bool OnResponseHead(const platform::HttpResponseHead&) override { return true; }
    bool OnBodyData(const char*, std::size_t size) override {
        bytes += size;
        return true;
    }
    std::size_t bytes = 0;
};

double RunTransport(const std::vector<std::string>& urls, std::size_t& bytes) {
    std::atomic<std::size_t> next{0}, total{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kParallel; ++t) {
        threads.emplace_back([&] {
            CountingSink sink;
            for (std::size_t i; (i = next++) < urls.size();) {
                platform::HttpTransferRequest req;
                const auto slash = urls[i].find('/', 7);
                const auto colon = urls[i].rfind(':', slash);
                req.host = urls[i].substr(7, colon - 7);
                req.port = static_cast<std::uint16_t>(std::atoi(urls[i].c_str() + colon + 1));
                req.path = urls[i].substr(slash);
                platform::PerformHttpTransfer(req, sink);
            }
            total += sink.bytes;
        });
    }
    for (auto& t : threads) t.join();
    bytes = total;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

tomel_bench::CommandRun RunCurl(tomel_bench::CommandRunner& runner, const std::string& configFile) {
    const auto run =
        runner.Run({"curl", "--parallel", "--parallel-max", std::to_string(kParallel), "--silent",
                    "--no-progress-meter", "--show-error", "--fail", "-K", configFile});
    if (run.status != 0) std::fprintf(stderr, "curl exited with %d\n", run.status);
    return run;
}

template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

// Serves the small and large pages; returns the port.
int Serve() {
    static const std::string small(kSmallSize, 's');
    static const std::string large(kLargeSize, 'L');
    static httplib::Server server;
    // Room for connection bursts: a dropped SYN would cost either client a second.
    static const tomel_test::ListenBacklog backlog(server);
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_tcp_nodelay(true);
    // Keep connections open across requests (the default closes them after five),
    // so both clients are measured on reused connections.
    server.set_keep_alive_max_count(100000);
    // Bodies go out as they are (no compression), for both clients alike.
    server.Get(R"(/small/\d+)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(small, "application/octet-stream");
    });
    server.Get(R"(/large/\d+)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(large, "application/octet-stream");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 0;
    backlog.Widen();
    static std::thread serverThread([] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string only = argc > 2 ? argv[2] : "";
    // Before any thread of this process exists.
    tomel_bench::ChildServer server(Serve);
    tomel_bench::CommandRunner runner;
    if (server.Port() == 0) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }

    std::random_device rd;
    const auto dir =
        std::filesystem::temp_directory_path() / ("tomel-http-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    ::setenv("TOMEL_DATA_DIR", dir.string().c_str(), 1);

    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    std::vector<std::string> urls;
    for (int i = 0; i < kSmallPages; ++i) urls.push_back(base + "/small/" + std::to_string(i));
    for (int i = 0; i < kLargePages; ++i) urls.push_back(base + "/large/" + std::to_string(i));
    std::shuffle(urls.begin(), urls.end(), std::mt19937(42));

    const std::string config = (dir / "curl.cfg").string();
    {
        std::ofstream out(config);
        for (const auto& url : urls) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }

    if (!only.empty()) {
        for (int round = 0; round < rounds; ++round) {
            std::size_t bytes = 0;
            int failures = 0;
            const double t = only == "manager"    ? RunManager(urls, bytes, failures)
                             : only == "requests" ? RunRequestsAlone(urls, bytes)
                                                  : RunTransport(urls, bytes);
            std::printf("%s %.3f s (%zu bytes)\n", only.c_str(), t, bytes);
        }
        std::filesystem::remove_all(dir);
        return 0;
    }

    // Peak memory in a round of its own before the timed ones, each phase
    // started from a heap handed back to the system: the trim would cost the
    // timed rounds page faults that a running program, whose heap keeps what
    // it freed, does not pay.
    long ourPeak = 0, transportPeak = 0;
    {
        std::size_t bytes = 0;
        int failures = 0;
        tomel_bench::ResetPeakRss();
        RunManager(urls, bytes, failures);
        ourPeak = tomel_bench::PeakRssKb();
        platform::CloseIdleHttpConnections();
        tomel_bench::ResetPeakRss();
        RunTransport(urls, bytes);
        transportPeak = tomel_bench::PeakRssKb();
    }

    std::vector<double> ours, requests, transport, theirs, ourCpu, requestsCpu, transportCpu,
        theirCpu;
    std::vector<long> theirPeaks;
    for (int round = 0; round < rounds; ++round) {
        std::size_t bytes = 0;
        int failures = 0;
        // Every phase starts without open connections, as curl does.
        platform::CloseIdleHttpConnections();
        double cpu = tomel_bench::ProcessCpuSeconds();
        ours.push_back(RunManager(urls, bytes, failures));
        ourCpu.push_back(tomel_bench::ProcessCpuSeconds() - cpu);
        std::size_t requestBytes = 0;
        platform::CloseIdleHttpConnections();
        cpu = tomel_bench::ProcessCpuSeconds();
        requests.push_back(RunRequestsAlone(urls, requestBytes));
        requestsCpu.push_back(tomel_bench::ProcessCpuSeconds() - cpu);
        std::size_t transportBytes = 0;
        platform::CloseIdleHttpConnections();
        cpu = tomel_bench::ProcessCpuSeconds();
        transport.push_back(RunTransport(urls, transportBytes));
        transportCpu.push_back(tomel_bench::ProcessCpuSeconds() - cpu);
        const auto curl = RunCurl(runner, config);
        theirs.push_back(curl.seconds);
        theirCpu.push_back(curl.cpuSeconds);
        theirPeaks.push_back(curl.peakRssKb);
        std::printf(
            "round %d: manager %.3f s (%zu bytes, %d failed), requests alone %.3f s (%zu bytes), "
            "transport alone %.3f s (%zu bytes), curl %.3f s\n",
            round + 1, ours.back(), bytes, failures, requests.back(), requestBytes,
            transport.back(), transportBytes, theirs.back());
    }
    const double a = Median(ours), r = Median(requests), t = Median(transport), c = Median(theirs);
    std::printf(
        "medians of %d: manager %.3f s, requests alone %.3f s, transport alone %.3f s, curl "
        "--parallel %.3f s\n"
        "manager / transport %.2f (goal <= 1.50: %s), manager / curl %.2f (goal < 1: %s)\n",
        rounds, a, r, t, c, a / t, a / t <= 1.5 ? "met" : "NOT met", a / c,
        a < c ? "met" : "NOT met");
    std::printf(
        "requests alone / transport %.2f: what the request objects cost without the manager\n",
        r / t);
    std::printf(
        "processor time: manager %.3f s, requests alone %.3f s, transport alone %.3f s, curl %.3f "
        "s\n",
        Median(ourCpu), Median(requestsCpu), Median(transportCpu), Median(theirCpu));

    std::printf("peak resident memory: manager %.1f MB, transport alone %.1f MB, curl %.1f MB\n",
                Mb(ourPeak), Mb(transportPeak), Mb(Median(theirPeaks)));

    server.Stop();
    std::filesystem::remove_all(dir);
    return 0;
}
