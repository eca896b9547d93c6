// Read from /proc: the lists of children of this process's threads, a
// child's stat and statm, a few short files each.
#include "platform/web/ChildProcesses.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif
#ifndef SYS_pidfd_send_signal
#define SYS_pidfd_send_signal 424
#endif

namespace Korvane::platform {

bool ReadProcessStat(pid_t pid, ProcessStat* out) {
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

bool IsRunning(const ProcessStat& stat) {
    return stat.state != 'Z' && stat.state != 'X';
}

std::vector<pid_t> ChildProcesses() {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream in(task.path() / "children");
        pid_t pid = 0;
        while (in >> pid) children.push_back(pid);
    }
    return children;
}

long ResidentMegabytes(pid_t pid) {
    // "size resident shared ...", in pages.
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    unsigned long long size = 0, resident = 0;
    if (!(in >> size >> resident)) return -1;
    const long page = sysconf(_SC_PAGESIZE);
    return static_cast<long>(resident * static_cast<unsigned long long>(page > 0 ? page : 4096) /
                             (1024 * 1024));
}

bool KillProcess(pid_t pid, unsigned long long start) {
    // A pidfd names the process itself: once it is checked to be the one
    // that started at `start`, the signal cannot reach another.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    ProcessStat stat;
    const bool same = ReadProcessStat(pid, &stat) && stat.start == start && IsRunning(stat);
    bool sent = false;
    if (fd >= 0) {
        sent = same && syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0;
        close(fd);
    } else if (same) {
        // No pidfd from this kernel: the child cannot be reaped and its
        // number given again before its parent (this process) waits for it.
        sent = kill(pid, SIGKILL) == 0;
    }
    return sent;
}

}  // namespace Korvane::platform
