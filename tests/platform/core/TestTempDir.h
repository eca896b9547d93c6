// A unique temporary folder for one test, removed with everything in it at
// the end. Also points TOMEL_DATA_DIR and XDG_RUNTIME_DIR at sub-folders of
// it while it lives.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestPaths.h"

namespace Korvane::testing {

class TestTempDir {
public:
    TestTempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "tomel-test-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = templ;
        std::filesystem::create_directory(path_ / "runtime");
        std::filesystem::permissions(path_ / "runtime", std::filesystem::perms::owner_all);
        Remember("TOMEL_DATA_DIR", savedData_, hadData_);
        Remember("XDG_RUNTIME_DIR", savedRuntime_, hadRuntime_);
        setenv("TOMEL_DATA_DIR", (path_ / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (path_ / "runtime").c_str(), 1);
    }
    ~TestTempDir() {
        Restore("TOMEL_DATA_DIR", savedData_, hadData_);
        Restore("XDG_RUNTIME_DIR", savedRuntime_, hadRuntime_);
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::wstring W(const std::string& relative = "") const {
        return relative.empty() ? tomel_test::WidePath(path_)
                                : tomel_test::WidePath(path_ / relative);
    }
    std::string N(const std::string& relative = "") const {
        return relative.empty() ? path_.string() : (path_ / relative).string();
    }
    void Write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    static void Remember(const char* name, std::string& value, bool& had) {
        const char* v = getenv(name);
        had = v != nullptr;
        if (had) {
            value = v;
        }
    }
    static void Restore(const char* name, const std::string& value, bool had) {
        if (had) {
            setenv(name, value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    std::filesystem::path path_;
    std::string savedData_, savedRuntime_;
    bool hadData_ = false, hadRuntime_ = false;
};

}  // namespace Korvane::testing
