// Ending the process at once: it ends with the code given even while
// another thread is stuck holding one of the standard streams or a stream's
// other end takes nothing; the text still buffered in a stream no one holds
// goes out first, the last word after it, past a stream another thread
// holds. Nothing it shares with another process changes on the way, and
// nothing stops it: a full pipe or socket it shares, a terminal that stops
// writes from its background.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/ChildProcess.h"
#include "platform/core/Process.h"

namespace Korvane::platform {
namespace {

// What keeps a standard stream from taking text: a thread that holds it,
// or a pipe behind it that is full and that nobody reads.
enum class Held { None, Output, Errors, OutputPipeFull, ErrorsPipeFull };

struct EndCase {
    const char* name;
    Held held;
    const char* stillSaid;  // what the error stream shows afterwards
};

// Runs in the child of a death test: keeps "left in the buffer" in the
// error stream's buffer, lets a thread take the stream `held` and stay
// inside it, then ends the process. A process that cannot end is ended by
// its alarm, which the test sees as a signal instead of the exit code.
// Puts a pipe behind `fd` that is full and stays so: its reading end is
// kept open and never read.
void FullPipeBehind(int fd) {
    int ends[2];
    if (pipe(ends) != 0) std::_Exit(90);
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    static const char block[4096] = {};
    while (write(ends[1], block, sizeof block) > 0) {
    }
    fcntl(ends[1], F_SETFL, 0);  // as a pipe given to a program is: writes wait
    dup2(ends[1], fd);
    close(ends[1]);
}

// Runs in the child of a death test: keeps "left in the buffer" in the
// error stream's buffer (and text in the output stream's), lets a thread
// take the stream `held` and stay inside it, or puts a full pipe behind
// one, then ends the process. A process that cannot end is ended by its
// alarm, which the test sees as a signal instead of the exit code.
[[noreturn]] void EndWhileHeld(Held held) {
    alarm(20);
    static char buffer[BUFSIZ];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
    static char outBuffer[BUFSIZ];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    std::fputs("left in the buffer", stderr);
    std::fputs("left in the output's buffer", stdout);
    if (held == Held::OutputPipeFull) FullPipeBehind(STDOUT_FILENO);
    if (held == Held::ErrorsPipeFull) FullPipeBehind(STDERR_FILENO);
    if (held == Held::Output || held == Held::Errors) {
        static std::atomic<bool> taken{false};
        std::thread([held] {
            flockfile(held == Held::Output ? stdout : stderr);
            taken = true;
            for (;;) pause();
        }).detach();
        while (!taken) std::this_thread::yield();
    }
    EndProcessNow(7, ", then the last word\n");
}

TEST(EndProcessNow, EndsWithItsCodeWhateverHoldsTheStandardStreams) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const EndCase cases[] = {
        {"no stream held", Held::None, "left in the buffer, then the last word"},
        {"the output stream held", Held::Output, "left in the buffer, then the last word"},
        {"the error stream held", Held::Errors, "^, then the last word"},
        {"a full pipe behind the output stream", Held::OutputPipeFull,
         "left in the buffer, then the last word"},
        {"a full pipe behind the error stream", Held::ErrorsPipeFull, ""},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(EndWhileHeld(c.held), ::testing::ExitedWithCode(7), c.stillSaid);
    }
}

// How a child ended, in the words of the helper that watches one end in the
// background of a terminal.
std::string HowItEnded(int status) {
    if (WIFEXITED(status)) return "exited " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed " + std::to_string(WTERMSIG(status));
    return "unknown";
}

bool SetNotToWait(int fd) {
    return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

// Fills the pipe or socket behind `fd` until it takes nothing more,
// without a flag on its description: the pipe through a description of its
// own, the socket by sends that do not wait.
void Fill(int fd, bool socket) {
    static const char block[4096] = {};
    if (socket) {
        while (send(fd, block, sizeof block, MSG_DONTWAIT) > 0) {
        }
        return;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int own = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(own, 0);
    while (write(own, block, sizeof block) > 0) {
    }
    close(own);
}

// What the other end of `fd` holds now, read without waiting.
std::string WhatIsThere(int fd) {
    std::string text;
    char chunk[4096];
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
}

// A pseudo-terminal of the test's own: the master end it reads, and the
// terminal, held open so what was written to it stays to be read.
struct Terminal {
    Terminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        if (const char* name = ptsname(master)) path = name;
        if (!path.empty()) terminal = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~Terminal() {
        if (terminal >= 0) close(terminal);
        if (master >= 0) close(master);
    }
    int master = -1;
    int terminal = -1;
    std::string path;
};

constexpr auto kEndsWithin = std::chrono::seconds(10);

TEST(EndProcessNow, EndsPastAFullPipeOrSocketItSharesAndLeavesItsFlags) {
    struct Case {
        const char* name;
        bool socket;
    };
    for (const Case& c : {Case{"a pipe", false}, Case{"a socket", true}}) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(c.socket ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)
                           : pipe2(ends, O_CLOEXEC),
                  0);
        Fill(ends[1], c.socket);
        const auto start = std::chrono::steady_clock::now();
        testing::ChildProcess child;
        ASSERT_TRUE(child.Start("end-now", "", ends[1]));
        EXPECT_EQ(HowItEnded(child.Wait()), "exited 7");
        EXPECT_LT(std::chrono::steady_clock::now() - start, kEndsWithin);
        // The description the test shares with the child waits as before.
        EXPECT_FALSE(SetNotToWait(ends[1]));
        close(ends[0]);
        close(ends[1]);
    }
}

TEST(EndProcessNow, EndsFromTheBackgroundOfATerminalThatStopsItsWrites) {
    Terminal terminal;
    ASSERT_GE(terminal.terminal, 0);
    const auto start = std::chrono::steady_clock::now();
    testing::ChildProcess session;
    ASSERT_TRUE(session.Start("end-now-in-the-background-of", terminal.path));
    EXPECT_EQ(session.ReadLine(), "exited 7");
    EXPECT_LT(std::chrono::steady_clock::now() - start, kEndsWithin);
    const std::string shown = WhatIsThere(terminal.master);
    EXPECT_NE(shown.find("the last word"), std::string::npos) << shown;
    EXPECT_NE(shown.find("left in the output's buffer"), std::string::npos) << shown;
}

// A terminal that another user's process may not open again (it is this
// user's, and set to be opened by no one else): the child writes through
// the description it shares, which keeps its flags.
TEST(EndProcessNow, LeavesTheFlagsOfATerminalItMayNotOpenAgain) {
    Terminal terminal;
    ASSERT_GE(terminal.terminal, 0);
    ASSERT_EQ(ioctl(terminal.terminal, TIOCEXCL), 0);
    testing::ChildProcess child;
    ASSERT_TRUE(child.Start("end-now", "as-another-user", terminal.terminal));
    EXPECT_EQ(HowItEnded(child.Wait()), "exited 7");
    EXPECT_FALSE(SetNotToWait(terminal.terminal));
    const std::string shown = WhatIsThere(terminal.master);
    EXPECT_NE(shown.find("the last word"), std::string::npos) << shown;
    EXPECT_NE(shown.find("left in the output's buffer"), std::string::npos) << shown;
}

}  // namespace
}  // namespace Korvane::platform
