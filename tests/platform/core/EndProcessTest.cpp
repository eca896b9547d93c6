// Ending the process at once: it ends with the code given even while
// another thread is stuck holding one of the standard streams or a stream's
// other end takes nothing; the text still buffered in a stream no one holds
// goes out first, the last word after it, past a stream another thread
// holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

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

}  // namespace
}  // namespace Korvane::platform
