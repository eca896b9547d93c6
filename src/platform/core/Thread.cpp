#include "platform/core/Thread.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace Korvane::platform {

// State shared by the handle and the running thread.
struct ThreadObject::Private {
    std::mutex mutex;
    std::condition_variable changed;
    bool resumed = false;
    uint32_t id = 0;  // set before the thread starts, never changed
    bool finished = false;  // guarded by the wait mutex
    uint32_t exitCode = kStillActive;
};

ThreadObject::ThreadObject(std::shared_ptr<Private> shared) : shared_(std::move(shared)) {}

ThreadObject::~ThreadObject() = default;

uint32_t ThreadObject::Id() const
{
    return shared_->id;
}

bool ThreadObject::Resume()
{
    std::lock_guard lock(shared_->mutex);
    shared_->resumed = true;
    shared_->changed.notify_all();
    return true;
}

bool ThreadObject::Finished() const
{
    std::lock_guard lock(WaitMutex());
    return shared_->finished;
}

uint32_t ThreadObject::ExitCode() const
{
    std::lock_guard lock(WaitMutex());
    return shared_->finished ? shared_->exitCode : kStillActive;
}

bool ThreadObject::IsSignalledLocked() const
{
    return shared_->finished;
}

namespace {

// Thread ids are our own numbers, handed out when a thread is created (or,
// for threads we did not create, when they first ask), so that creating a
// thread never waits for it to run.
std::atomic<uint32_t> g_nextThreadId{1};
thread_local uint32_t t_threadId = 0;

uint32_t NextThreadId()
{
    uint32_t id;
    do {
        id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
    } while (id == 0);
    return id;
}

}  // namespace

ThreadHandle CreateThread(std::function<uint32_t()> entry, bool suspended)
{
    auto shared = std::make_shared<ThreadObject::Private>();
    shared->resumed = !suspended;
    shared->id = NextThreadId();
    auto handle = std::make_shared<ThreadObject>(shared);
    try {
        std::thread thread([handle, entry = std::move(entry)]() mutable {
            ThreadObject::Private& state = *handle->shared_;
            t_threadId = state.id;
            {
                std::unique_lock lock(state.mutex);
                state.changed.wait(lock, [&] { return state.resumed; });
            }
            uint32_t code = entry ? entry() : 0;
            entry = nullptr;  // release what the entry captured before waking waiters
            {
                std::lock_guard lock(ThreadObject::WaitMutex());
                state.exitCode = code;
                state.finished = true;
                handle->WakeWaitersLocked();
            }
        });
        thread.detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return handle;
}

uint32_t CurrentThreadId()
{
    if (t_threadId == 0) t_threadId = NextThreadId();
    return t_threadId;
}

void SleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t TickCount64()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint32_t TickCount()
{
    return static_cast<uint32_t>(TickCount64());
}

}  // namespace Korvane::platform
