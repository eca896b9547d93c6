// The engine's network processes, found by name among this process's
// children (ChildProcesses.h) and then each watched through a pidfd, whose
// end wakes the main loop: while they run nothing is read. Where the kernel
// gives no pidfd, a process's stat alone is read at each look.
#include "platform/web/NetworkProcessWatch.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/web/ChildProcesses.h"

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace Korvane::platform {

namespace {

// The kernel keeps 15 letters of a process's name.
constexpr const char* kNetworkProcessName = "WebKitNetworkPr";

struct Watch {
    int id = 0;
    std::function<void()> ended;
    pid_t pid = 0;  // the context's network process seen running; 0 while none is
    unsigned long long start = 0;
    int pidfd = -1;             // of that process, where the kernel gave one
    guint fdSource = 0;         // the watch of the pidfd
    gint64 endedAt = -1;        // when its last process ended (monotonic µs), -1: none did
    std::uint64_t waiting = 0;  // the order in which the watches began to wait, 0: not waiting
};

struct Watches {
    std::vector<std::unique_ptr<Watch>> all;
    std::uint64_t nextWait = 1;
    guint look = 0;  // the looks, while any watch waits or has no pidfd
};

Watches& TheWatches() {
    static Watches watches;
    return watches;
}

gboolean Look(gpointer);

void LookSoon() {
    Watches& w = TheWatches();
    if (w.look == 0) w.look = g_timeout_add(kNetworkWatchMs, Look, nullptr);
}

// The process watched has ended: the watch waits for the context's next one.
void Ended(Watch& watch) {
    watch.pid = 0;
    if (watch.fdSource) g_source_remove(watch.fdSource);
    watch.fdSource = 0;
    if (watch.pidfd >= 0) close(watch.pidfd);
    watch.pidfd = -1;
    watch.endedAt = g_get_monotonic_time();
    watch.waiting = TheWatches().nextWait++;
    LookSoon();
    // The handler may start loads, and so a new network process: it is
    // looked for at the next look.
    if (watch.ended) {
        const std::function<void()> ended = watch.ended;
        ended();
    }
}

Watch* Find(int id) {
    for (auto& watch : TheWatches().all) {
        if (watch->id == id) return watch.get();
    }
    return nullptr;
}

gboolean OnPidfd(gint, GIOCondition, gpointer id) {
    Watch* watch = Find(GPOINTER_TO_INT(id));
    if (!watch) return G_SOURCE_REMOVE;
    watch->fdSource = 0;  // removed by returning
    Ended(*watch);
    return G_SOURCE_REMOVE;
}

// A pidfd of the process found, checked to be of that process (its number
// may have been given again between the look and the open).
int OpenPidfd(pid_t pid, unsigned long long start) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return -1;
    ProcessStat stat;
    if (ReadProcessStat(pid, &stat) && stat.start == start) return fd;
    close(fd);
    return -1;
}

bool Known(pid_t pid) {
    for (const auto& watch : TheWatches().all) {
        if (watch->pid == pid) return true;
    }
    return false;
}

// The watch that has waited longest, or null.
Watch* LongestWaiting() {
    Watch* first = nullptr;
    for (auto& watch : TheWatches().all) {
        if (watch->waiting && (!first || watch->waiting < first->waiting)) first = watch.get();
    }
    return first;
}

// The running network processes no watch has yet go to the waiting
// watches, the one that waited longest first.
void TakeNewProcesses() {
    for (const pid_t child : ChildProcesses()) {
        if (Known(child)) continue;
        Watch* watch = LongestWaiting();
        if (!watch) return;
        ProcessStat stat;
        if (!ReadProcessStat(child, &stat) || stat.name != kNetworkProcessName ||
            !IsRunning(stat)) {
            continue;
        }
        watch->pid = child;
        watch->start = stat.start;
        watch->waiting = 0;
        watch->pidfd = OpenPidfd(child, stat.start);
        // The pidfd reads as ready once the process has ended.
        if (watch->pidfd >= 0) {
            watch->fdSource =
                g_unix_fd_add(watch->pidfd, G_IO_IN, OnPidfd, GINT_TO_POINTER(watch->id));
        }
    }
}

bool StillRunning(const Watch& watch) {
    ProcessStat stat;
    return ReadProcessStat(watch.pid, &stat) && stat.start == watch.start && IsRunning(stat);
}

gboolean Look(gpointer) {
    Watches& w = TheWatches();
    TakeNewProcesses();
    // Processes watched without a pidfd: their stat.
    std::vector<int> ended;
    for (const auto& watch : w.all) {
        if (watch->pid != 0 && watch->pidfd < 0 && !StillRunning(*watch)) {
            ended.push_back(watch->id);
        }
    }
    for (const int id : ended) {
        if (Watch* watch = Find(id)) Ended(*watch);
    }
    const bool needed = std::any_of(w.all.begin(), w.all.end(), [](const auto& watch) {
        return watch->waiting != 0 || (watch->pid != 0 && watch->pidfd < 0);
    });
    if (needed) return G_SOURCE_CONTINUE;
    w.look = 0;
    return G_SOURCE_REMOVE;
}

}  // namespace

int WatchNetworkProcess(std::function<void()> ended) {
    Watches& w = TheWatches();
    auto watch = std::make_unique<Watch>();
    watch->id = static_cast<int>(w.all.size()) + 1;
    watch->ended = std::move(ended);
    watch->waiting = w.nextWait++;
    const int id = watch->id;
    w.all.push_back(std::move(watch));
    LookSoon();
    return id;
}

bool NetworkProcessEndedWithin(int id, std::uint32_t ms) {
    const Watch* watch = Find(id);
    if (!watch) return false;
    if (watch->pid != 0 && !StillRunning(*watch)) return true;
    return watch->endedAt >= 0 &&
           g_get_monotonic_time() - watch->endedAt < static_cast<gint64>(ms) * 1000;
}

}  // namespace Korvane::platform
