// The one way display tests run. Each test process gets an X server of its
// own, so parallel tests (ours and others') never share the pointer or the
// screen, and data and runtime folders of its own, so no two processes share
// a database, a lock or a shared block.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "support/LsanSuppressions.h"
extern char** environ;

namespace {

pid_t g_server = 0;
std::thread g_watcher;
std::atomic<bool> g_stopping{false};
std::atomic<bool> g_ended{false};

// The toolkit ends a process whose X server went away with exit status 1
// and no word on the default log levels: the server's own end is reported
// here, and the toolkit's line is let through (children inherit it).
// The server is waited for but not reaped, so that its id stays its own
// while StopPrivateServer may still signal it.
void WatchServer(pid_t server) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(server), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    g_ended = true;
    if (g_stopping) return;
    char line[160];
    const bool signalled = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    const int n =
        signalled
            ? std::snprintf(line, sizeof line, "\nThe test's Xvfb (%d) was ended by signal %d.\n",
                            static_cast<int>(server), info.si_status)
            : std::snprintf(line, sizeof line, "\nThe test's Xvfb (%d) ended with status %d.\n",
                            static_cast<int>(server), info.si_status);
    if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
}

// X servers that look for a free display number at the same time get in
// each other's way: a client of one was seen turned away, or cut off when
// another ended. The test processes on this machine start their servers one
// at a time, each holding a lock file until its server has said its number.
class StartLock {
public:
    StartLock() {
        const std::string path =
            (std::filesystem::temp_directory_path() / "tomel-xvfb-start.lock").string();
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StartLock() {
        if (fd_ >= 0) close(fd_);  // releases the lock
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int fd_ = -1;
};

// Starts Xvfb on a free display number and points DISPLAY at it.
bool StartPrivateServer() {
    const StartLock lock;
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    // setpriv (util-linux) has the server ended with the test process: a test
    // killed on its time-out leaves no server behind holding ctest's output.
    // -noreset: a server whose last client leaves resets, and a client that
    // connects meanwhile (a program started again after the one before
    // ended or was killed) is turned away.
    // -r: no auto-repeat. xdotool sends a key's release after its press; on a
    // busy machine that can take longer than the repeat delay, and the
    // server would repeat the press as if the key were held.
    const char* argv[] = {"setpriv",      "--pdeathsig", "TERM",     "--",       "Xvfb",
                          "-r",           "-displayfd",  fd.c_str(), "-screen",  "0",
                          "1920x1080x24", "-nolisten",   "tcp",      "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    int rc = posix_spawnp(&g_server, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    if (rc != 0) {
        rc = posix_spawnp(&g_server, argv[4], &actions, nullptr, const_cast<char**>(argv + 4),
                          environ);
    }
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
    g_watcher = std::thread(WatchServer, g_server);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    if (!std::getenv("G_MESSAGES_DEBUG")) setenv("G_MESSAGES_DEBUG", "Gdk", 1);
    return true;
}

// The server takes SIGTERM as a request: it notes it and ends the next time
// it looks, which is before it goes to sleep waiting for its clients. A
// request that comes just after that look and before the sleep is noted but
// not seen until something wakes the server, and an idle server sleeps
// until its next timer, minutes away. So it is asked again until it has
// ended (each request wakes it), and killed after 10 s.
void StopPrivateServer() {
    if (g_server <= 0) return;
    g_stopping = true;
    // Looked at every 5 ms, so that a server that ends at once is not
    // waited for longer; asked every 100 ms.
    for (int i = 0; i < 2000 && !g_ended; ++i) {
        if (i % 20 == 0) kill(g_server, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!g_ended) kill(g_server, SIGKILL);
    g_watcher.join();
    while (waitpid(g_server, nullptr, 0) < 0 && errno == EINTR) {
    }
    g_server = 0;
}

// After a failed test: whether the test's X server still takes a new client
// and which of its sockets listen, so that a fault of the display itself
// shows as such.
class DisplayReport : public ::testing::EmptyTestEventListener {
public:
    explicit DisplayReport(std::string number) : number_(std::move(number)) {}
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (!test.result()->Failed()) return;
        const std::string socket = "/tmp/.X11-unix/X" + number_;
        const std::string script =
            "echo \"The test's X server :" + number_ +
            " $(xdpyinfo >/dev/null 2>&1 && echo answers || echo 'does not answer') a new client;"
            " its sockets:\"; grep -F '" +
            socket + "' /proc/net/unix; ls -l " + socket;
        std::fflush(stdout);
        (void)!std::system(script.c_str());
    }

private:
    std::string number_;
};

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
    // Without Xvfb the tests use $DISPLAY, or skip.
    if (StartPrivateServer()) {
        const std::string display = std::getenv("DISPLAY");
        ::testing::UnitTest::GetInstance()->listeners().Append(
            new DisplayReport(display.substr(1)));
    }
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
