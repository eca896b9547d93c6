// Runs python3 as an outside oracle for the text helpers' tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Korvane::testing {

inline std::string HexOf(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

inline std::string BytesOfHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Runs `script` with an interpreter command ("python3 -c", "perl -e"), each
// argument handed over as 'x' and its hexadecimal text; returns the lines it
// prints. `ok` is false when the interpreter cannot be started or fails.
inline std::vector<std::string> RunScript(const std::string& interpreter, const std::string& script,
                                          const std::vector<std::string>& args, bool& ok) {
    std::string command = interpreter + " '";
    for (char c : script) {
        if (c == '\'') {
            command += "'\\''";
        } else {
            command.push_back(c);
        }
    }
    command += "'";
    for (const auto& a : args) command += " x" + HexOf(a);  // 'x' keeps empty arguments
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe) return lines;
    char buffer[4096];
    std::string all;
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
    ok = pclose(pipe) == 0;
    std::size_t start = 0;
    while (start < all.size()) {
        const auto end = all.find('\n', start);
        lines.push_back(
            all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

inline std::vector<std::string> RunPython(const std::string& script,
                                          const std::vector<std::string>& args, bool& ok) {
    return RunScript("python3 -c", script, args, ok);
}

// Runs `script` with perl; arguments as for RunPython (ARGV, each "x" and
// hexadecimal text).
inline std::vector<std::string> RunPerl(const std::string& script,
                                        const std::vector<std::string>& args, bool& ok) {
    return RunScript("perl -e", script, args, ok);
}

// Python prologue: A(i) is argument i as bytes.
inline const char* kPythonPrologue =
    "import sys\n"
    "def A(i): return bytes.fromhex(sys.argv[i][1:])\n";

}  // namespace Korvane::testing
