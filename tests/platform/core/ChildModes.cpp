// Helper modes of this test binary when it runs as a child process of a test
// (ChildProcess.h). They run before main and end the process.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/core/ProcessLock.h"
#include "platform/core/SharedMemory.h"
#include "platform/core/Text.h"

namespace {

void Say(const std::string& line) {
    std::string text = line + "\n";
    if (write(1, text.data(), text.size()) < 0) {
        _exit(3);
    }
}

void WaitForInputToClose() {
    char c;
    while (read(0, &c, 1) > 0) {
    }
}

struct ChildMode {
    ChildMode() {
        const char* mode = getenv("TOMEL_TEST_CHILD");
        if (mode == nullptr) {
            return;
        }
        const char* rawArgument = getenv("TOMEL_TEST_CHILD_ARG");
        std::wstring argument = Korvane::platform::Utf8ToWide(rawArgument ? rawArgument : "");
        std::string which = mode;
        if (which == "hold-process-lock") {
            Korvane::platform::ProcessLock lock;
            if (!lock.Open(argument) ||
                lock.Acquire(Korvane::platform::kInfinite) != Korvane::platform::kWaitObject0) {
                Say("failed");
                _exit(1);
            }
            Say("locked");
            WaitForInputToClose();
            _exit(0);
        }
        if (which == "single-instance") {
            Korvane::platform::SingleInstance instance;
            Say(instance.Acquire(argument) ? "first" : "second");
            WaitForInputToClose();
            _exit(0);
        }
        if (which == "shared-write") {
            Korvane::platform::SharedMemory block;
            if (!block.Create(argument, 16)) {
                _exit(1);
            }
            for (int i = 0; i < 16; ++i) {
                block.Data()[i] = static_cast<unsigned char>(0xA0 + i);
            }
            Say("written");
            _exit(0);
        }
        _exit(2);
    }
} childMode;

}  // namespace
