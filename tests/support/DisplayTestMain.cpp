// The one way display tests run. Each test process gets an X server of its
// own, so parallel tests (ours and others') never share the pointer or the
// screen, and data and runtime folders of its own, so no two processes share
// a database, a lock or a shared block.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/LsanSuppressions.h"
extern char** environ;

namespace {

pid_t g_server = 0;

// Starts Xvfb on a free display number and points DISPLAY at it.
bool StartPrivateServer() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          "1920x1080x24", "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    int rc = posix_spawnp(&g_server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        g_server = 0;
        return false;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

void StopPrivateServer() {
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
        g_server = 0;
    }
}

std::string MakeTempFolder(const char* tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("tomel-display-") + tag + "-XXXXXX"))
            .string();
    if (!mkdtemp(pattern.data())) return "";
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no server.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    StartPrivateServer();  // without Xvfb the tests use $DISPLAY, or skip
    const std::string data = MakeTempFolder("data");
    const std::string runtime = MakeTempFolder("run");
    setenv("TOMEL_DATA_DIR", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const int rc = RUN_ALL_TESTS();
    StopPrivateServer();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::remove_all(runtime, ec);
    return rc;
}
