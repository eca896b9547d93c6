// The engine's network process, found by name among this process's children.
#include "platform/web/NetworkProcessWatch.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

namespace Korvane::platform {

namespace {

// The kernel keeps 15 letters of a process's name.
constexpr const char* kNetworkProcessName = "WebKitNetworkPr";

// What /proc/<pid>/stat says of a process: its name, state, parent and
// start (in clock ticks after the boot: with the number, it names one
// process even when the number is given again later).
struct ProcessStat {
    std::string name;
    char state = 0;
    pid_t parent = 0;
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
    rest >> out->state >> out->parent;
    // The start is the 22nd field; the state was the 3rd, the parent the 4th.
    for (int i = 5; i < 22 && rest >> field; ++i) {
    }
    return static_cast<bool>(rest >> out->start);
}

// A running network process of the engine among this process's children.
bool FindNetworkProcess(pid_t* pid, unsigned long long* start) {
    const pid_t self = getpid();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t candidate = static_cast<pid_t>(std::atoi(name.c_str()));
        ProcessStat stat;
        if (!ReadStat(candidate, &stat) || stat.parent != self) continue;
        if (stat.name != kNetworkProcessName || stat.state == 'Z' || stat.state == 'X') continue;
        *pid = candidate;
        *start = stat.start;
        return true;
    }
    return false;
}

struct Watch {
    std::function<void()> ended;
    pid_t pid = 0;  // the network process seen running; 0 while none is
    unsigned long long start = 0;
    guint source = 0;
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

gboolean Look(gpointer) {
    Watch& w = TheWatch();
    if (w.pid == 0) {
        FindNetworkProcess(&w.pid, &w.start);
        return G_SOURCE_CONTINUE;
    }
    ProcessStat stat;
    const bool running =
        ReadStat(w.pid, &stat) && stat.start == w.start && stat.state != 'Z' && stat.state != 'X';
    if (running) return G_SOURCE_CONTINUE;
    w.pid = 0;
    // The handler may start loads, and so a new network process: it is
    // looked for at the next turn.
    if (w.ended) {
        const std::function<void()> ended = w.ended;
        ended();
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

void WatchNetworkProcess(std::function<void()> ended) {
    Watch& w = TheWatch();
    w.ended = std::move(ended);
    if (w.source == 0) w.source = g_timeout_add(kNetworkWatchMs, Look, nullptr);
}

}  // namespace Korvane::platform
