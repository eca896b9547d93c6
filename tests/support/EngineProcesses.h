// The web engine's page processes (WebKitWebProcess) of a program, found
// among its descendants in /proc, and their end as a crash brings it
// (SIGKILL): how a test makes a program's page engine die.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/CommandOutput.h"

namespace Korvane::testsupport {

// The state letter of a /proc stat line ("pid (name) S ...": the name may
// hold blanks and brackets), 'Z' for a process ended and not yet reaped; 0
// when the line has none (the process is gone).
inline char StateLetter(const std::string& stat) {
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Every process below `root` (children, their children...) with its name:
// the parent of each is read from /proc/<pid>/stat.
inline std::map<pid_t, std::string> DescendantsOf(pid_t root) {
    std::map<pid_t, std::pair<pid_t, std::string>> all;  // pid: parent, name
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        all[static_cast<pid_t>(std::atoi(name.c_str()))] = {
            parent, stat.substr(open + 1, close - open - 1)};
    }
    std::map<pid_t, std::string> found;
    std::set<pid_t> level{root};
    while (!level.empty()) {
        std::set<pid_t> next;
        for (const auto& [pid, info] : all) {
            if (level.count(info.first) && !found.count(pid)) {
                found[pid] = info.second;
                next.insert(pid);
            }
        }
        level = std::move(next);
    }
    return found;
}

// The page processes below `root` (the kernel keeps 15 letters of a name:
// "WebKitWebProces").
inline std::vector<pid_t> WebProcessesOf(pid_t root) {
    std::vector<pid_t> out;
    for (const auto& [pid, name] : DescendantsOf(root)) {
        if (name.rfind("WebKitWebProces", 0) == 0) out.push_back(pid);
    }
    return out;
}

// How long ago the process started, in milliseconds; -1 when unknown.
inline long AgeMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // Fields after the name, from the third: the start is the 22nd, in
    // clock ticks after the boot.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field;) ++i;
    unsigned long long start = 0;
    if (!(rest >> start)) return -1;
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    if (!(uptimeFile >> uptime)) return -1;
    const long ticks = sysconf(_SC_CLK_TCK);
    return static_cast<long>(uptime * 1000.0) - static_cast<long>(start * 1000 / ticks);
}

// Whether the page process has told the program its number: the engine
// starts it with one end of a socket pair for that as its last argument; the
// process closes its end once it has written to it, and the program its own
// once it has read. Only late in the process's start, after its first threads
// and its display connection: under load that can be seconds after it began.
// The number may be taken by another descriptor afterwards, a socket too (one
// to the network process, say): the process has not told its number while
// the socket at that number is still paired with one that `program` holds
// (the pair as `ss` reads it from the kernel).
inline bool HasReportedItself(pid_t pid, pid_t program) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string argument, last;
    while (std::getline(in, argument, '\0')) last = argument;
    if (last.empty() || last.find_first_not_of("0123456789") != std::string::npos) return false;
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + last, error);
    if (error) return std::filesystem::exists("/proc/" + std::to_string(pid));
    if (target.string().rfind("socket:", 0) != 0) return true;
    // "u_str ESTAB 0 0 * <inode> * <peer inode> users:((..,pid=P,fd=N),..)"
    std::istringstream sockets(CommandOutput("ss -xpn 2>/dev/null"));
    const std::string owner = "pid=" + std::to_string(pid) + ",fd=" + last + ")";
    std::string line;
    while (std::getline(sockets, line)) {
        if (line.find(owner) == std::string::npos) continue;
        std::istringstream fields(line);
        std::string netid, state, received, sent, local, inode, peer, peerInode;
        if (!(fields >> netid >> state >> received >> sent >> local >> inode >> peer >>
              peerInode)) {
            return false;
        }
        const std::string paired = "socket:[" + peerInode + "]";
        for (const auto& fd : std::filesystem::directory_iterator(
                 "/proc/" + std::to_string(program) + "/fd", error)) {
            if (std::filesystem::read_symlink(fd.path(), error).string() == paired) return false;
        }
        return true;
    }
    return false;
}

// The page processes below `root` when each has run for `minAgeMs` at least
// and has told the program its number, else none. The engine aborts the
// program whose page process ends before it has said its number to the
// program: a test that ends them ends only processes that are well under
// way (the engine starts one now and then besides the page's own).
inline std::vector<pid_t> SettledWebProcessesOf(pid_t root, long minAgeMs = 1500) {
    std::vector<pid_t> found = WebProcessesOf(root);
    for (pid_t pid : found) {
        if (AgeMs(pid) < minAgeMs || !HasReportedItself(pid, root)) return {};
    }
    return found;
}

// Ends the processes with SIGKILL; how many there were.
inline int KillProcesses(const std::vector<pid_t>& pids) {
    int killed = 0;
    for (pid_t pid : pids) {
        if (kill(pid, SIGKILL) == 0) ++killed;
    }
    return killed;
}

}  // namespace Korvane::testsupport
