// Fetches 1,000 small pages and 50 pages of 1 MB from a local server, 10 at a
// time: through the request manager (a caller starts a request for every page
// as a slot frees), through the manager with 10 requests that each fetch the
// next page in their completion (as downloads do), through a fixed pool of
// kept threads fed by the same caller, through request objects on kept
// threads, through the transport alone and with
// `curl --parallel --parallel-max 10`.
//
//   tomel_http_bench [rounds] [manager|chained|pool|requests|transport]
//       (default 15 rounds; a phase name runs only that phase, for a profiler)
//
// The phases of a round run one after another, each round starting with the
// next phase in turn, so that none always runs first on a cold server or last
// on a warm one. The figures are the median of the per-round ratios, with the
// smallest, the quartiles and the largest: on a shared machine one round can
// be off by a factor of two, and a ratio of medians hides that.
//
// Goals: the manager at most 1.5 times the transport alone, and ahead of curl.
//
// Where the manager's time goes is measured on the same rounds: for every
// request, the hop from its completion to the caller's next Start (the
// caller's own wake-up), the Start call, and the time from Start to the
// completion, beside the transport's own time per exchange. The fixed pool
// shows what a caller that hands every request to another thread pays with
// the least machinery; the chained phase what the manager costs without such
// a hand-over. A pass without network (requests that fail at once, before
// any connection) gives the bare cost per request: thread hand-over,
// bookkeeping, deletion.
//
// The server runs in a child process, so the peak resident memory printed for
// each phase is this process's own, beside curl's; it is measured in a round
// before the timed ones. The machine's load average is printed with every
// round.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
constexpr int kDefaultRounds = 15;
constexpr std::size_t kSmallSize = 4 * 1024;
constexpr std::size_t kLargeSize = 1024 * 1024;

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Where a phase's time went, in microseconds per request.
struct Breakdown {
    std::vector<double> hop;          // completion -> the caller's next Start (when it waited)
    std::vector<double> startCall;    // the Start call itself
    std::vector<double> startToDone;  // Start -> OnHttpComplete
};

// Keeps at most kParallel requests running; counts completed bytes and
// times every request.
class Throttle {
public:
    explicit Throttle(std::size_t count) : started_(count), done_(count) {}

    // One sink per request, so the completion knows which request it ends.
    class Probe : public IWinHttp {
    public:
        Probe(Throttle& throttle, std::size_t index) : throttle_(&throttle), index_(index) {}
        std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) override {
            throttle_->Complete(index_, failed, request->GetBody().Size());
            return std::wstring();
        }
        void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

    private:
        Throttle* throttle_;
        std::size_t index_;
    };

    void Complete(std::size_t index, bool failed, std::size_t bytes) {
        const auto now = Clock::now();
        {
            std::lock_guard<std::mutex> g(mutex_);
            done_[index] = now;
            lastFreed_ = now;
            if (failed) ++failures_;
            bytes_ += bytes;
            --running_;
        }
        // After the unlock: the woken caller does not wait for the lock first.
        cv_.notify_all();
    }

    // Waits for a free slot; returns the hop when it had to wait.
    void Acquire() {
        std::unique_lock<std::mutex> l(mutex_);
        if (running_ >= kParallel) {
            cv_.wait(l, [&] { return running_ < kParallel; });
            hops_.push_back(Micros(Clock::now() - lastFreed_));
        }
        ++running_;
    }
    void Started(std::size_t index, Clock::time_point before, Clock::time_point after) {
        std::lock_guard<std::mutex> g(mutex_);
        started_[index] = before;
        startCalls_.push_back(Micros(after - before));
    }
    void WaitAll() {
        std::unique_lock<std::mutex> l(mutex_);
        cv_.wait(l, [&] { return running_ == 0; });
    }
    std::size_t Bytes() const { return bytes_; }
    int Failures() const { return failures_; }
    Breakdown Times() const {
        Breakdown b;
        b.hop = hops_;
        b.startCall = startCalls_;
        for (std::size_t i = 0; i < started_.size(); ++i) {
            b.startToDone.push_back(Micros(done_[i] - started_[i]));
        }
        return b;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int running_ = 0;
    int failures_ = 0;
    std::size_t bytes_ = 0;
    Clock::time_point lastFreed_;
    std::vector<Clock::time_point> started_, done_;
    std::vector<double> hops_, startCalls_;
};

struct PhaseRun {
    double seconds = 0;
    std::size_t bytes = 0;
    int failures = 0;
    Breakdown times;
};

PhaseRun RunManager(const std::vector<std::string>& urls) {
    MCWinHttpManager manager;
    Throttle throttle(urls.size());
    std::vector<std::unique_ptr<Throttle::Probe>> probes;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        probes.push_back(std::make_unique<Throttle::Probe>(throttle, i));
    }
    std::vector<std::wstring> wideUrls;
    for (const auto& url : urls) wideUrls.push_back(platform::Utf8ToWide(url));
    const auto start = Clock::now();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        throttle.Acquire();
        auto* request = new MCWinHttp(probes[i].get());
        const auto before = Clock::now();
        manager.Start(request, wideUrls[i]);
        throttle.Started(i, before, Clock::now());
    }
    throttle.WaitAll();
    PhaseRun run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    manager.Shutdown();
    run.bytes = throttle.Bytes();
    run.failures = throttle.Failures();
    run.times = throttle.Times();
    return run;
}

// The manager as a download uses it: kParallel requests, each fetching the
// next address in its own completion (a restart on its thread), so that no
// caller wakes up between two pages.
PhaseRun RunManagerChains(const std::vector<std::string>& urls) {
    class Chain : public IWinHttp {
    public:
        Chain(const std::vector<std::wstring>& urls, std::atomic<std::size_t>& next)
            : urls_(urls), next_(next) {}
        std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) override {
            if (failed) ++failures;
            bytes += request->GetBody().Size();
            const std::size_t i = next_++;
            if (i < urls_.size()) return urls_[i];
            std::lock_guard<std::mutex> g(mutex);
            done = true;
            cv.notify_all();
            return std::wstring();
        }
        void OnHttpProgress(MCWinHttp*, int32_t, double) override {}
        std::size_t bytes = 0;
        int failures = 0;
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;

    private:
        const std::vector<std::wstring>& urls_;
        std::atomic<std::size_t>& next_;
    };
    std::vector<std::wstring> wideUrls;
    for (const auto& url : urls) wideUrls.push_back(platform::Utf8ToWide(url));
    std::atomic<std::size_t> next{kParallel};
    std::vector<std::unique_ptr<Chain>> chains;
    for (int i = 0; i < kParallel; ++i) chains.push_back(std::make_unique<Chain>(wideUrls, next));
    MCWinHttpManager manager;
    const auto start = Clock::now();
    for (int i = 0; i < kParallel; ++i) {
        manager.Start(new MCWinHttp(chains[static_cast<std::size_t>(i)].get()),
                      wideUrls[static_cast<std::size_t>(i)]);
    }
    PhaseRun run;
    for (auto& chain : chains) {
        std::unique_lock<std::mutex> l(chain->mutex);
        chain->cv.wait(l, [&] { return chain->done; });
        run.bytes += chain->bytes;
        run.failures += chain->failures;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    manager.Shutdown();
    return run;
}

// The request objects without the manager: kParallel kept threads, each
// running one request after another on itself (MCWinHttp::Run). What the
// manager takes beyond this is the hand-over of every request to a thread
// of its own.
PhaseRun RunRequestsAlone(const std::vector<std::string>& urls) {
    std::atomic<std::size_t> next{0}, total{0};
    std::vector<double> each(urls.size());
    const auto start = Clock::now();
    std::vector<platform::ThreadHandle> threads;
    for (int t = 0; t < kParallel; ++t) {
        threads.push_back(platform::CreateThread(
            [&] {
                for (std::size_t i; (i = next++) < urls.size();) {
                    const auto begin = Clock::now();
                    MCWinHttp request;
                    request.SetAutoFinish(false);
                    request.Run(platform::Utf8ToWide(urls[i]), std::wstring());
                    total += request.GetBody().Size();
                    each[i] = Micros(Clock::now() - begin);
                }
                return 0u;
            },
            false));
    }
    for (auto& t : threads) {
        if (t) platform::WaitForOne(*t, platform::kInfinite);
    }
    PhaseRun run;
    run.bytes = total;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.times.startToDone = std::move(each);
    return run;
}

// The same caller and request objects on a fixed pool of kParallel kept
// threads: the caller hands every request to an idle thread of the pool and
// wakes it. What any pool fed by such a caller pays at the least.
PhaseRun RunFixedPool(const std::vector<std::string>& urls) {
    struct Worker {
        std::mutex mutex;
        std::condition_variable cv;
        std::size_t job = SIZE_MAX;  // SIZE_MAX - 1: end
    };
    Throttle throttle(urls.size());
    std::vector<std::unique_ptr<Throttle::Probe>> probes;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        probes.push_back(std::make_unique<Throttle::Probe>(throttle, i));
    }
    std::vector<std::wstring> wideUrls;
    for (const auto& url : urls) wideUrls.push_back(platform::Utf8ToWide(url));
    std::mutex idleMutex;
    std::vector<Worker*> idle;
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::thread> threads;
    // Twice as many threads as requests at a time: a caller woken by a
    // completion always finds one idle, as with a pool that grows.
    for (int t = 0; t < 2 * kParallel; ++t) {
        workers.push_back(std::make_unique<Worker>());
        idle.push_back(workers.back().get());
        threads.emplace_back([&, w = workers.back().get()] {
            for (;;) {
                std::size_t job;
                {
                    std::unique_lock<std::mutex> l(w->mutex);
                    w->cv.wait(l, [&] { return w->job != SIZE_MAX; });
                    job = w->job;
                    w->job = SIZE_MAX;
                }
                if (job == SIZE_MAX - 1) return;
                {
                    MCWinHttp request(probes[job].get());
                    request.SetAutoFinish(false);
                    request.Run(wideUrls[job], std::wstring());
                }
                std::lock_guard<std::mutex> g(idleMutex);
                idle.push_back(w);
            }
        });
    }
    const auto start = Clock::now();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        throttle.Acquire();
        const auto before = Clock::now();
        Worker* w = nullptr;
        while (!w) {
            std::lock_guard<std::mutex> g(idleMutex);
            if (!idle.empty()) {
                w = idle.back();
                idle.pop_back();
            }
        }
        {
            std::lock_guard<std::mutex> g(w->mutex);
            w->job = i;
        }
        w->cv.notify_one();
        throttle.Started(i, before, Clock::now());
    }
    throttle.WaitAll();
    PhaseRun run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& w : workers) {
        {
            std::lock_guard<std::mutex> g(w->mutex);
            w->job = SIZE_MAX - 1;
        }
        w->cv.notify_one();
    }
    for (auto& th : threads) th.join();
    run.bytes = throttle.Bytes();
    run.failures = throttle.Failures();
    run.times = throttle.Times();
    return run;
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

PhaseRun RunTransport(const std::vector<std::string>& urls) {
    std::atomic<std::size_t> next{0}, total{0};
    std::vector<double> each(urls.size());
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kParallel; ++t) {
        threads.emplace_back([&] {
            CountingSink sink;
            for (std::size_t i; (i = next++) < urls.size();) {
                const auto begin = Clock::now();
                platform::HttpTransferRequest req;
                const auto slash = urls[i].find('/', 7);
                const auto colon = urls[i].rfind(':', slash);
                req.host = urls[i].substr(7, colon - 7);
                req.port = static_cast<std::uint16_t>(std::atoi(urls[i].c_str() + colon + 1));
                req.path = urls[i].substr(slash);
                platform::PerformHttpTransfer(req, sink);
                each[i] = Micros(Clock::now() - begin);
            }
            total += sink.bytes;
        });
    }
    for (auto& t : threads) t.join();
    PhaseRun run;
    run.bytes = total;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.times.startToDone = std::move(each);
    return run;
}

tomel_bench::CommandRun RunCurl(tomel_bench::CommandRunner& runner, const std::string& configFile) {
    const auto run =
        runner.Run({"curl", "--parallel", "--parallel-max", std::to_string(kParallel), "--silent",
                    "--no-progress-meter", "--show-error", "--fail", "-K", configFile});
    if (run.status != 0) std::fprintf(stderr, "curl exited with %d\n", run.status);
    return run;
}

// The value at fraction q (0..1) of the sorted values, interpolated.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (at - static_cast<double>(low));
}

double Median(const std::vector<double>& v) {
    return Quantile(v, 0.5);
}

double Mean(const std::vector<double>& v) {
    if (v.empty()) return 0;
    double sum = 0;
    for (double x : v) sum += x;
    return sum / static_cast<double>(v.size());
}

// "median M (min A, quartiles Q1-Q3, max B)"
std::string Spread(const std::vector<double>& v) {
    char text[160];
    std::snprintf(text, sizeof text, "median %.2f (min %.2f, quartiles %.2f-%.2f, max %.2f)",
                  Median(v), Quantile(v, 0), Quantile(v, 0.25), Quantile(v, 0.75), Quantile(v, 1));
    return text;
}

double Mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

// The one-minute load average of the machine.
double LoadAverage() {
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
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

enum Phase { kManager, kChains, kPool, kRequests, kTransport, kCurl, kPhases };

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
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
    // Requests that fail before any connection (no host): the manager's own cost.
    const std::vector<std::string> hostless(urls.size(), "http:///none");

    const std::string config = (dir / "curl.cfg").string();
    {
        std::ofstream out(config);
        for (const auto& url : urls) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }

    if (!only.empty()) {
        for (int round = 0; round < rounds; ++round) {
            const PhaseRun run = only == "manager"    ? RunManager(urls)
                                 : only == "chained"  ? RunManagerChains(urls)
                                 : only == "pool"     ? RunFixedPool(urls)
                                 : only == "requests" ? RunRequestsAlone(urls)
                                                      : RunTransport(urls);
            std::printf("%s %.3f s (%zu bytes)\n", only.c_str(), run.seconds, run.bytes);
        }
        std::filesystem::remove_all(dir);
        return 0;
    }

    const double loadAtStart = LoadAverage();

    // Peak memory in a round of its own before the timed ones, each phase
    // started from a heap handed back to the system: the trim would cost the
    // timed rounds page faults that a running program, whose heap keeps what
    // it freed, does not pay.
    long ourPeak = 0, transportPeak = 0;
    {
        tomel_bench::ResetPeakRss();
        RunManager(urls);
        ourPeak = tomel_bench::PeakRssKb();
        platform::CloseIdleHttpConnections();
        tomel_bench::ResetPeakRss();
        RunTransport(urls);
        transportPeak = tomel_bench::PeakRssKb();
    }

    std::vector<double> seconds[kPhases], cpu[kPhases];
    std::vector<double> managerRatio, requestsRatio, curlRatio, loads;
    std::vector<double> hop, startCall, managerEach, requestsEach, transportEach;
    std::vector<double> bareManager, bareRequests, bareHop, barePoolEach;
    std::vector<double> poolRatio, managerOverPool, chainRatio, poolEach, poolHop, poolStartCall;
    std::vector<long> theirPeaks;
    for (int round = 0; round < rounds; ++round) {
        PhaseRun runs[kPhases];
        for (int k = 0; k < kPhases; ++k) {
            const int phase = (round + k) % kPhases;
            // Every phase starts without open connections, as curl does.
            platform::CloseIdleHttpConnections();
            const double cpuBefore = tomel_bench::ProcessCpuSeconds();
            switch (phase) {
                case kManager:
                    runs[phase] = RunManager(urls);
                    break;
                case kChains:
                    runs[phase] = RunManagerChains(urls);
                    break;
                case kPool:
                    runs[phase] = RunFixedPool(urls);
                    break;
                case kRequests:
                    runs[phase] = RunRequestsAlone(urls);
                    break;
                case kTransport:
                    runs[phase] = RunTransport(urls);
                    break;
                default: {
                    const auto curl = RunCurl(runner, config);
                    runs[phase].seconds = curl.seconds;
                    cpu[phase].push_back(curl.cpuSeconds);
                    theirPeaks.push_back(curl.peakRssKb);
                    break;
                }
            }
            if (phase != kCurl) cpu[phase].push_back(tomel_bench::ProcessCpuSeconds() - cpuBefore);
            seconds[phase].push_back(runs[phase].seconds);
        }
        // The manager's bare cost, next to the same requests on kept threads.
        const PhaseRun bare = RunManager(hostless);
        const PhaseRun bareAlone = RunRequestsAlone(hostless);
        const PhaseRun barePool = RunFixedPool(hostless);
        bareManager.push_back(bare.seconds * 1e6 / static_cast<double>(hostless.size()));
        bareRequests.push_back(bareAlone.seconds * 1e6 / static_cast<double>(hostless.size()));
        barePoolEach.push_back(barePool.seconds * 1e6 / static_cast<double>(hostless.size()));
        bareHop.push_back(Mean(bare.times.hop));

        const double t = runs[kTransport].seconds;
        managerRatio.push_back(runs[kManager].seconds / t);
        requestsRatio.push_back(runs[kRequests].seconds / t);
        poolRatio.push_back(runs[kPool].seconds / t);
        managerOverPool.push_back(runs[kManager].seconds / runs[kPool].seconds);
        chainRatio.push_back(runs[kChains].seconds / t);
        poolEach.push_back(Mean(runs[kPool].times.startToDone));
        poolHop.push_back(Mean(runs[kPool].times.hop));
        poolStartCall.push_back(Mean(runs[kPool].times.startCall));
        curlRatio.push_back(runs[kManager].seconds / runs[kCurl].seconds);
        loads.push_back(LoadAverage());
        const Breakdown& m = runs[kManager].times;
        hop.push_back(Mean(m.hop));
        startCall.push_back(Mean(m.startCall));
        managerEach.push_back(Mean(m.startToDone));
        requestsEach.push_back(Mean(runs[kRequests].times.startToDone));
        transportEach.push_back(Mean(runs[kTransport].times.startToDone));
        std::printf(
            "round %2d (load %.2f): manager %.3f s (%zu bytes, %d failed), chained %.3f s (%zu "
            "bytes), fixed pool %.3f s, requests alone %.3f s, transport alone %.3f s (%zu bytes), "
            "curl %.3f s; manager / transport %.2f\n",
            round + 1, loads.back(), runs[kManager].seconds, runs[kManager].bytes,
            runs[kManager].failures, runs[kChains].seconds, runs[kChains].bytes,
            runs[kPool].seconds, runs[kRequests].seconds, t, runs[kTransport].bytes,
            runs[kCurl].seconds, managerRatio.back());
    }

    std::printf("rounds %d, load average %.2f at start, %.2f at end (%s per round)\n", rounds,
                loadAtStart, LoadAverage(), Spread(loads).c_str());
    std::printf("per-round ratios:");
    for (double r : managerRatio) std::printf(" %.2f", r);
    std::printf("\n");
    std::printf("manager / transport: %s (goal <= 1.50: %s)\n", Spread(managerRatio).c_str(),
                Median(managerRatio) <= 1.5 ? "met" : "NOT met");
    std::printf("manager / curl --parallel: %s (goal < 1: %s)\n", Spread(curlRatio).c_str(),
                Median(curlRatio) < 1 ? "met" : "NOT met");
    std::printf(
        "requests alone / transport: %s: what the request objects cost without the manager\n",
        Spread(requestsRatio).c_str());
    std::printf(
        "fixed pool / transport: %s: the same caller handing each request to a kept thread, "
        "the least a pool can do\n",
        Spread(poolRatio).c_str());
    std::printf(
        "manager / fixed pool: %s: what the manager costs beyond the least a pool fed by the "
        "same caller pays\n",
        Spread(managerOverPool).c_str());
    std::printf(
        "chained / transport: %s: the manager with 10 requests that each fetch the next address "
        "in their own completion, as downloads do\n",
        Spread(chainRatio).c_str());
    std::printf(
        "medians of the phases: manager %.3f s, chained %.3f s, fixed pool %.3f s, requests alone "
        "%.3f s, transport alone %.3f s, curl %.3f s\n",
        Median(seconds[kManager]), Median(seconds[kChains]), Median(seconds[kPool]),
        Median(seconds[kRequests]), Median(seconds[kTransport]), Median(seconds[kCurl]));
    std::printf(
        "per request (medians of the rounds' means, us): manager Start -> completion %.0f, "
        "fixed pool hand-over -> completion %.0f, request run on a kept thread %.0f, transport "
        "exchange %.0f; caller's hop from a completion to its next Start: manager %.0f, fixed "
        "pool %.0f; Start call %.1f, pool hand-over %.1f\n",
        Median(managerEach), Median(poolEach), Median(requestsEach), Median(transportEach),
        Median(hop), Median(poolHop), Median(startCall), Median(poolStartCall));
    std::printf(
        "without network (us per request, 10 at a time): manager %.1f (hop %.1f), fixed pool "
        "%.1f, requests on kept threads %.1f\n",
        Median(bareManager), Median(bareHop), Median(barePoolEach), Median(bareRequests));
    std::printf(
        "processor time: manager %.3f s, chained %.3f s, fixed pool %.3f s, requests alone %.3f "
        "s, transport alone %.3f s, curl %.3f s\n",
        Median(cpu[kManager]), Median(cpu[kChains]), Median(cpu[kPool]), Median(cpu[kRequests]),
        Median(cpu[kTransport]), Median(cpu[kCurl]));
    std::printf(
        "peak resident memory: manager %.1f MB, transport alone %.1f MB, curl %.1f MB\n",
        Mb(ourPeak), Mb(transportPeak),
        Mb(static_cast<long>(Median(std::vector<double>(theirPeaks.begin(), theirPeaks.end())))));

    server.Stop();
    std::filesystem::remove_all(dir);
    return 0;
}
