// What a shell command line (outside tools run by the tests: xdotool, xprop,
// xwininfo, import) writes on its standard output; empty when it cannot be
// started. The caller quotes what it puts in the line.
#pragma once

#include <cstdio>
#include <string>

namespace Korvane::testsupport {

inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        pclose(pipe);
    }
    return out;
}

}  // namespace Korvane::testsupport
