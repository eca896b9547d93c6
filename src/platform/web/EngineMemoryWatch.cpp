// A thread of its own that looks at the engine's processes' memory in /proc
// and kills one past its bound. It never waits on the main loop, so that a
// page that holds the program's UI thread busy (or the engine's) is still
// ended on time.
#include "platform/web/EngineMemoryWatch.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/web/ChildProcesses.h"

namespace Korvane::platform {

namespace {

// The kernel keeps 15 letters of a process's name.
constexpr const char* kPageProcessName = "WebKitWebProces";
constexpr const char* kNetworkProcessName = "WebKitNetworkPr";

// How long a kill waits for its view to hear of it.
constexpr auto kMemoryEndKept = std::chrono::seconds(10);

struct MemoryEnds {
    std::mutex mutex;
    int pending = 0;  // page processes killed whose views have not heard of it
    std::chrono::steady_clock::time_point last;
};

MemoryEnds& Ends() {
    static auto* ends = new MemoryEnds;  // used by the thread until the program exits
    return *ends;
}

long BoundOf(const std::string& name) {
    if (name == kPageProcessName) return kWebProcessMemoryMB;
    if (name == kNetworkProcessName) return kNetworkProcessMemoryMB;
    return -1;
}

void LookOnce() {
    for (const pid_t child : ChildProcesses()) {
        ProcessStat stat;
        if (!ReadProcessStat(child, &stat) || !IsRunning(stat)) continue;
        const long bound = BoundOf(stat.name);
        if (bound < 0 || ResidentMegabytes(child) <= bound) continue;
        if (stat.name != kPageProcessName) {
            KillProcess(child, stat.start);
            continue;
        }
        // Told before the kill: the view may hear of the crash before this
        // thread runs again.
        MemoryEnds& ends = Ends();
        {
            std::lock_guard<std::mutex> lock(ends.mutex);
            ++ends.pending;
            ends.last = std::chrono::steady_clock::now();
        }
        if (KillProcess(child, stat.start)) continue;
        std::lock_guard<std::mutex> lock(ends.mutex);
        if (ends.pending > 0) --ends.pending;
    }
}

}  // namespace

void WatchEngineMemory() {
    static std::once_flag started;
    std::call_once(started, [] {
        std::thread([] {
            for (;;) {
                LookOnce();
                std::this_thread::sleep_for(std::chrono::milliseconds(kEngineMemoryWatchMs));
            }
        }).detach();
    });
}

bool TakePageProcessMemoryEnd() {
    MemoryEnds& ends = Ends();
    std::lock_guard<std::mutex> lock(ends.mutex);
    if (ends.pending == 0) return false;
    if (std::chrono::steady_clock::now() - ends.last > kMemoryEndKept) {
        ends.pending = 0;
        return false;
    }
    --ends.pending;
    return true;
}

}  // namespace Korvane::platform
