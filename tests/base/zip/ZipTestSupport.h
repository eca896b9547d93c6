// Temporary folders, files and external checkers for the archive tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace Korvane::ziptest {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path p = fs::temp_directory_path() /
                         ("tomel-zip-" + std::to_string(rd()) + std::to_string(rd()));
            std::error_code ec;
            if (fs::create_directory(p, ec)) {
                path_ = p;
                break;
            }
        }
    }
    ~TempDir() {
        std::error_code ec;
        // Extracted files may be read-only; make them removable first.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::wstring wstr() const { return tomel_test::WidePath(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Runs a shell command line built by the test; returns its exit code and
// puts stdout and stderr into *output.
inline int RunCommand(const std::string& command, std::string* output = nullptr) {
    std::string full = command + " 2>&1";
    FILE* pipe = popen(full.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    int status = pclose(pipe);
    if (output) *output = out;
    if (status == -1) return -1;
    return (status >> 8) & 0xFF;
}

// Runs a python3 script given as text with the arguments.
inline int RunPython(const TempDir& dir, const std::string& script,
                     const std::vector<std::string>& args, std::string* output = nullptr) {
    fs::path file = dir.path() / ("script-" + std::to_string(std::random_device{}()) + ".py");
    WriteBytes(file, script);
    std::string cmd = "python3 " + Quote(file.string());
    for (const auto& a : args) cmd += " " + Quote(a);
    int rc = RunCommand(cmd, output);
    fs::remove(file);
    return rc;
}

inline std::string TextOfSize(std::size_t n, unsigned seed) {
    static const char* words[] = {"chapter ", "the ", "reader ", "\xb5\xda\xd2\xbb\xd5\xc2 ",
                                  "novel\n",  "<p>",  "</p>",    "volume "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) s += words[rng() % 8];
    s.resize(n);
    return s;
}

inline std::string RandomOfSize(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

}  // namespace Korvane::ziptest
