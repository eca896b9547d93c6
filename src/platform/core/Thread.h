// Threads that can be created suspended and resumed later, whose handle can
// be waited on like any other waitable object, and that keep an exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Sync.h"

namespace Korvane::platform {

// Exit code reported while the thread still runs.
inline constexpr uint32_t kStillActive = 259;

class ThreadObject final : public Waitable, public std::enable_shared_from_this<ThreadObject> {
public:
    struct Private;
    explicit ThreadObject(std::shared_ptr<Private> shared);
    ~ThreadObject() override;

    // Id of the thread, known from creation on; never 0.
    uint32_t Id() const;
    // Lets a suspended thread run; true also when it already runs, false
    // when no system thread can be had for it.
    bool Resume();
    bool Finished() const;
    // kStillActive while the thread runs, then the entry's result.
    uint32_t ExitCode() const;

protected:
    bool IsSignalledLocked() const override;

private:
    friend std::shared_ptr<ThreadObject> CreateThread(std::function<uint32_t()> entry,
                                                      bool suspended);
    // Runs entry on a pooled system thread as the thread of `handle`.
    static bool RunPooled(std::shared_ptr<ThreadObject> handle, std::function<uint32_t()> entry);
    std::shared_ptr<Private> shared_;
};

using ThreadHandle = std::shared_ptr<ThreadObject>;

// Starts a thread that runs entry and ends with its result as exit code. A
// suspended thread waits for Resume before it calls entry; it gets its system
// thread then (Resume reports when none can be had). The running thread keeps
// its own reference to the handle, so dropping every handle neither stops nor
// frees it. Returns null when a thread that is not suspended cannot be created.
ThreadHandle CreateThread(std::function<uint32_t()> entry, bool suspended);

// Id of the calling thread: the one CreateThread gave it, or a new one for a
// thread made elsewhere (the main thread); never 0, unique in the process.
uint32_t CurrentThreadId();

void SleepMs(uint32_t milliseconds);

// Milliseconds since an arbitrary fixed point (system start), wrapping at
// 2^32 like a 32-bit tick counter.
uint32_t TickCount();
uint64_t TickCount64();

// Processor time the calling thread has used, in nanoseconds since it
// started: time the thread waits or is not scheduled does not count.
uint64_t ThreadCpuTimeNs();

}  // namespace Korvane::platform
