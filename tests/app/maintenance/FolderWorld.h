// A folder of the test's own with a data folder, a home folder and helpers
// that lay out book folders and read them back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestPaths.h"

namespace tomel_test {

namespace fs = std::filesystem;

class FolderWorld : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tomel-maint-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "run");
        setenv("TOMEL_DATA_DIR", (root_ / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("HOME", (root_ / "home").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // A book folder with a cover and two chapters.
    static void MakeBook(const fs::path& folder, const std::string& tag = "") {
        Write(folder / "cover.jpg", "cover " + tag);
        Write(folder / "chapter1.txt", "第一章 " + tag);
        Write(folder / "img" / "p.png", "png " + tag);
    }

    fs::path root_;
};

}  // namespace tomel_test
