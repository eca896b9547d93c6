// The X windows a test looks for, by xdotool's search. The search walks the
// window tree; a window destroyed under the walk (a toolkit's short-lived
// window, a dialog going away) ends xdotool with an X error and a partial
// or empty list, which a test waiting for a window to go would take for
// "gone". Such a search is made again: the list given is always one the
// search finished.
#pragma once

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/CommandOutput.h"

namespace Korvane::testsupport {

// The ids (decimal, as xdotool prints them) of the windows matching
// `criteria` (xdotool search's own options, quoted for the shell), in
// xdotool's order; empty when none matches.
inline std::vector<std::string> SearchWindows(const std::string& criteria) {
    const std::string command = "xdotool search " + criteria + " 2>&1";
    std::string out;
    for (int attempt = 0; attempt < 50; ++attempt) {
        out = CommandOutput(command);
        if (out.find("X Error") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::vector<std::string> ids;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
            ids.push_back(line);
        }
    }
    return ids;
}

// The first window matching `criteria`; empty when none does.
inline std::string FirstWindow(const std::string& criteria) {
    const std::vector<std::string> ids = SearchWindows(criteria);
    return ids.empty() ? std::string() : ids.front();
}

}  // namespace Korvane::testsupport
