// Ending the process at once: it ends with the code given even while
// another thread is stuck holding one of the standard streams; the text
// still buffered in a stream no one holds goes out first, the last word
// after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/core/Process.h"

namespace Korvane::platform {
namespace {

enum class Held { None, Output, Errors };

struct EndCase {
    const char* name;
    Held held;
    const char* stillSaid;  // what the error stream shows afterwards
};

// Runs in the child of a death test: keeps "left in the buffer" in the
// error stream's buffer, lets a thread take the stream `held` and stay
// inside it, then ends the process. A process that cannot end is ended by
// its alarm, which the test sees as a signal instead of the exit code.
[[noreturn]] void EndWhileHeld(Held held) {
    alarm(20);
    static char buffer[BUFSIZ];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
    std::fputs("left in the buffer", stderr);
    if (held != Held::None) {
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
        {"the error stream held", Held::Errors, ""},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(EndWhileHeld(c.held), ::testing::ExitedWithCode(7), c.stillSaid);
    }
}

}  // namespace
}  // namespace Korvane::platform
