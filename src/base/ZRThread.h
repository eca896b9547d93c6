// A worker thread bound to a procedure and one data pointer: built idle,
// started suspended and then resumed, waited on through its handle.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/ZREvent.h"
#include "platform/core/Thread.h"

namespace Korvane {

using ZRThreadProc = std::function<void(void*)>;

// The thread state, shared by the wrapper and the running thread so that the
// thread never touches freed memory when its owner lets go early.
struct ZRThreadState {
    void* userData = nullptr;
    ZRThreadProc procedure;
    // 1 while the procedure runs; also set by Start just before the resume.
    // A hint only: owners that need certainty wait on the handle.
    std::atomic<uint8_t> running{0};
    std::atomic<uint32_t> threadId{0};  // 0 when none
    platform::ThreadHandle handle;      // null when there is no thread
};

class ZRThread {
public:
    ZRThread(ZRThreadProc procedure, void* userData);
    // As Close: does not wait for the thread.
    ~ZRThread();
    ZRThread(const ZRThread&) = delete;
    ZRThread& operator=(const ZRThread&) = delete;

    // Creates the thread suspended, records handle and id, sets running and
    // resumes it. False without a procedure, when a thread was already
    // started and not closed, or when no thread can be created (then
    // handle, id and running are cleared).
    bool Start();
    // Drops the thread handle and clears id and running; does not wait.
    void Close();
    // Waits without a time limit until the thread has left its procedure,
    // then closes it. Nothing without a thread; a failed wait closes nothing.
    void Join();
    // Closes and frees the wrapper (and with it the state). Null does nothing.
    static void Destroy(ZRThread* thread);

    // The thread's entry: running = 1, the procedure inside a handler that
    // catches every exception, running = 0. Returns the exit code: 0, or 1
    // when the procedure threw.
    static uint32_t ThreadProc(const std::shared_ptr<ZRThreadState>& state);

    // The handle to wait on (null before Start and after Close).
    ZRWaitHandle Handle() const { return state_->handle; }
    // Waits for the thread to end; kZRWaitFailed without a thread.
    uint32_t Wait(uint32_t timeoutMs) const;
    bool IsRunning() const { return state_->running.load() != 0; }
    uint32_t ThreadId() const { return state_->threadId.load(); }
    // platform::kStillActive while running; false without a thread.
    bool GetExitCode(uint32_t& code) const;
    ZRThreadState& State() { return *state_; }

private:
    std::shared_ptr<ZRThreadState> state_;
};

}  // namespace Korvane
