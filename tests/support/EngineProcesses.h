// The web engine's page processes (WebKitWebProcess) of a program, found
// among its descendants in /proc, and their end as a crash would bring it
// (SIGKILL): how a test makes a program's page engine die.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Korvane::testsupport {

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

// Ends each page process below `root` with SIGKILL; how many there were.
inline int KillWebProcesses(pid_t root) {
    int killed = 0;
    for (pid_t pid : WebProcessesOf(root)) {
        if (kill(pid, SIGKILL) == 0) ++killed;
    }
    return killed;
}

}  // namespace Korvane::testsupport
