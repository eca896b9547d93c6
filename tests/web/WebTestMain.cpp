// The web view tests run against a real X server (xvfb-run) with real WebKit
// views. Each process gets data and runtime folders of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "WebTestUtil.h"

namespace {

std::string MakeTempFolder(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("tomel-web-") + tag + "-XXXXXX"))
            .string();
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    const std::string data = MakeTempFolder("data");
    const std::string runtime = MakeTempFolder("run");
    setenv("TOMEL_DATA_DIR", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    Korvane::webtest::g_dataFolder = data;
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::remove_all(runtime, ec);
    return rc;
}
