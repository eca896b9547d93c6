// The engine's network process, found by name among this process's children
// (the lists of children of this process's threads, a few short files), and
// then watched through a pidfd, whose end wakes the main loop: while it runs
// nothing is read. Where the kernel gives no pidfd, that process's stat alone
// is read at each look.
#include "platform/web/NetworkProcessWatch.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace Korvane::platform {

namespace {

// The kernel keeps 15 letters of a process's name.
constexpr const char* kNetworkProcessName = "WebKitNetworkPr";

// What /proc/<pid>/stat says of a process: its name, state and start (in
// clock ticks after the boot: with the number, it names one process even
// when the number is given again later).
struct ProcessStat {
    std::string name;
    char state = 0;
    unsigned long long start = 0;
};

bool ReadStat(pid_t pid, ProcessStat* out) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    out->name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    rest >> out->state;
    // The start is the 22nd field; the state was the 3rd.
    for (int i = 4; i < 22 && rest >> field; ++i) {
    }
    return static_cast<bool>(rest >> out->start);
}

bool Running(const ProcessStat& stat) {
    return stat.state != 'Z' && stat.state != 'X';
}

// This process's children: a child is listed under the thread that
// started it (or the one it passed to when that thread ended).
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream in(task.path() / "children");
        pid_t pid = 0;
        while (in >> pid) children.push_back(pid);
    }
    return children;
}

// A running network process of the engine among this process's children.
bool FindNetworkProcess(pid_t* pid, unsigned long long* start) {
    for (const pid_t child : Children()) {
        ProcessStat stat;
        if (!ReadStat(child, &stat) || stat.name != kNetworkProcessName || !Running(stat)) continue;
        *pid = child;
        *start = stat.start;
        return true;
    }
    return false;
}

struct Watch {
    std::function<void()> ended;
    pid_t pid = 0;  // the network process seen running; 0 while none is
    unsigned long long start = 0;
    int pidfd = -1;    // of that process, where the kernel gave one
    guint source = 0;  // the looks, or the watch of the pidfd
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

gboolean Look(gpointer);

// The process watched has ended: looked for again from now on.
void Ended() {
    Watch& w = TheWatch();
    w.pid = 0;
    if (w.pidfd >= 0) close(w.pidfd);
    w.pidfd = -1;
    w.source = g_timeout_add(kNetworkWatchMs, Look, nullptr);
    // The handler may start loads, and so a new network process: it is
    // looked for at the next look.
    if (w.ended) {
        const std::function<void()> ended = w.ended;
        ended();
    }
}

gboolean OnPidfd(gint, GIOCondition, gpointer) {
    Ended();
    return G_SOURCE_REMOVE;
}

// A pidfd of the process found, checked to be of that process (its number
// may have been given again between the look and the open).
int OpenPidfd(pid_t pid, unsigned long long start) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return -1;
    ProcessStat stat;
    if (ReadStat(pid, &stat) && stat.start == start) return fd;
    close(fd);
    return -1;
}

gboolean Look(gpointer) {
    Watch& w = TheWatch();
    if (w.pid == 0) {
        if (!FindNetworkProcess(&w.pid, &w.start)) return G_SOURCE_CONTINUE;
        w.pidfd = OpenPidfd(w.pid, w.start);
        if (w.pidfd < 0) return G_SOURCE_CONTINUE;
        // The pidfd reads as ready once the process has ended.
        w.source = g_unix_fd_add(w.pidfd, G_IO_IN, OnPidfd, nullptr);
        return G_SOURCE_REMOVE;
    }
    ProcessStat stat;
    if (ReadStat(w.pid, &stat) && stat.start == w.start && Running(stat)) {
        return G_SOURCE_CONTINUE;
    }
    Ended();
    return G_SOURCE_REMOVE;
}

}  // namespace

void WatchNetworkProcess(std::function<void()> ended) {
    Watch& w = TheWatch();
    w.ended = std::move(ended);
    if (w.source == 0) w.source = g_timeout_add(kNetworkWatchMs, Look, nullptr);
}

}  // namespace Korvane::platform
