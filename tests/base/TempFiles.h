// A fresh folder under the temporary folder ($TMPDIR, else /tmp) for one test, removed afterwards,
// with a helper that writes a file into it and gives the file's path as wide text.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/Strings.h"

namespace tomel_test {

class TempFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (std::filesystem::temp_directory_path() / "tomel-base-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::wstring Write(const std::string& file, const std::string& bytes) {
        std::ofstream(dir_ / file, std::ios::binary) << bytes;
        return Korvane::Utf8StringToWide((dir_ / file).string());
    }
    std::filesystem::path dir_;
};

}  // namespace tomel_test
