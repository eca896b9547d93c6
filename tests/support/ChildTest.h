// One test of this binary run in a process of its own, for what a process
// must do alone: be killed while it holds something, or have its peak
// memory measured. The child test is an ordinary test that skips itself
// unless a variable of the environment, set by its parent and inherited,
// tells it that it runs as the child. The child is this binary started anew,
// never a fork: a fork of a process whose other threads hold a lock (the
// allocator's, say) may wait on that lock for ever.
#pragma once

#include <signal.h>

#include <filesystem>
#include <string>

#include "platform/core/Process.h"
#include "platform/core/Text.h"

namespace tomel_test {

// Starts this binary running only `test` ("Suite.Name").
inline bool StartChildTest(const std::string& test, Korvane::platform::ChildProcess* child) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return Korvane::platform::StartProcess(
        Korvane::platform::Utf8ToWide(self),
        {Korvane::platform::Utf8ToWide("--gtest_filter=" + test), L"--gtest_brief=1"}, child);
}

// Kills the child and waits for it; its exit code (128 + the signal number
// when the kill ended it).
inline int KillChild(Korvane::platform::ChildProcess& child) {
    kill(child.Id(), SIGKILL);
    int code = 0;
    child.Wait(-1, &code);
    return code;
}

}  // namespace tomel_test
