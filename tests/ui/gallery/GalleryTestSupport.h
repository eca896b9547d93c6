// Helpers of the gallery tests on a real X server: the shared display
// helpers under the names the gallery tests use, and colour texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/RealDisplay.h"

namespace Korvane::gallery {

using testsupport::Idle;
using testsupport::PumpUntil;
using testsupport::ScreenPixel;
using testsupport::Xdo;

// Runs a command line and gives its output while the window system runs.
inline std::string RunTool(const std::string& command) {
    return testsupport::RunWhilePumping(command, 30000);
}

inline std::string MoveTo(int x, int y) {
    return testsupport::At(x, y);
}

// "#RRGGBB" of an opaque 0xAARRGGBB colour.
inline std::string Hex(std::uint32_t argb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(argb & 0xFFFFFFu));
    return buf;
}

}  // namespace Korvane::gallery
