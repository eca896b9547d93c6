// Where the X server shows a window, as `xdotool getwindowgeometry --shell`
// prints it: one KEY=value line each for WINDOW, X, Y, WIDTH, HEIGHT and
// SCREEN. A window gone (or a search that matched none) prints no such
// lines, or only some when it went under the query: such output gives no
// place rather than a place of zeros.
#pragma once

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "support/CommandOutput.h"

namespace Korvane::testsupport {

struct ShownGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The place in `shellOutput`, the output of `getwindowgeometry --shell` for
// one window; nullopt unless it holds all of X, Y, WIDTH and HEIGHT.
inline std::optional<ShownGeometry> ParseShownGeometry(const std::string& shellOutput) {
    ShownGeometry g;
    int found = 0;
    std::istringstream lines(shellOutput);
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        int* field = key == "X"        ? &g.x
                     : key == "Y"      ? &g.y
                     : key == "WIDTH"  ? &g.width
                     : key == "HEIGHT" ? &g.height
                                       : nullptr;
        if (field == nullptr) continue;
        *field = std::atoi(line.c_str() + eq + 1);
        ++found;
    }
    if (found != 4) return std::nullopt;
    return g;
}

// The place of the X window `window` (its id as xdotool prints it); nullopt
// when it is gone.
inline std::optional<ShownGeometry> ShownGeometryOf(const std::string& window) {
    return ParseShownGeometry(
        CommandOutput("xdotool getwindowgeometry --shell " + window + " 2>/dev/null"));
}

}  // namespace Korvane::testsupport
