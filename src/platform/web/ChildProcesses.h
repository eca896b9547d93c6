// The engine's processes are children of this process: what /proc says of
// them, and ending one without ending another that took its number.
//
// Any thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Korvane::platform {

// What /proc/<pid>/stat says of a process: its name (the kernel keeps 15
// letters), state and start (in clock ticks after the boot: with the number,
// it names one process even when the number is given again later).
struct ProcessStat {
    std::string name;
    char state = 0;
    unsigned long long start = 0;
};

bool ReadProcessStat(pid_t pid, ProcessStat* out);

// Not ended (a zombie waiting for its parent counts as ended).
bool IsRunning(const ProcessStat& stat);

// This process's children: a child is listed under the thread that started
// it (or the one it passed to when that thread ended).
std::vector<pid_t> ChildProcesses();

// The memory the process holds in RAM (its resident set), in megabytes; -1
// when it cannot be read. Not the address space it reserved: a script
// engine reserves far more than it ever uses.
long ResidentMegabytes(pid_t pid);

// Kills the process `pid` that started at `start` (SIGKILL); false when
// that process is gone or the number now names another.
bool KillProcess(pid_t pid, unsigned long long start);

}  // namespace Korvane::platform
