#include "platform/core/Thread.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Korvane::platform {

// State shared by the handle and the running thread.
struct ThreadObject::Private {
    std::mutex mutex;
    // A suspended thread's entry, handed to a system thread by Resume.
    bool waiting = false;
    std::function<uint32_t()> entry;
    uint32_t id = 0;        // set before the thread starts, never changed
    bool finished = false;  // guarded by the wait mutex
    uint32_t exitCode = kStillActive;
};

ThreadObject::ThreadObject(std::shared_ptr<Private> shared) : shared_(std::move(shared)) {}

ThreadObject::~ThreadObject() = default;

uint32_t ThreadObject::Id() const {
    return shared_->id;
}

bool ThreadObject::Resume() {
    std::function<uint32_t()> entry;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->waiting) return true;
        shared_->waiting = false;
        entry = std::move(shared_->entry);
        shared_->entry = nullptr;
    }
    return RunPooled(shared_from_this(), std::move(entry));
}

bool ThreadObject::Finished() const {
    std::lock_guard lock(WaitMutex());
    return shared_->finished;
}

uint32_t ThreadObject::ExitCode() const {
    std::lock_guard lock(WaitMutex());
    return shared_->finished ? shared_->exitCode : kStillActive;
}

bool ThreadObject::IsSignalledLocked() const {
    return shared_->finished;
}

namespace {

// Thread ids are our own numbers, handed out when a thread is created (or,
// for threads we did not create, when they first ask), so that creating a
// thread never waits for it to run.
std::atomic<uint32_t> g_nextThreadId{1};
thread_local uint32_t t_threadId = 0;

uint32_t NextThreadId() {
    uint32_t id;
    do {
        id = g_nextThreadId.fetch_add(1, std::memory_order_relaxed);
    } while (id == 0);
    return id;
}

// Threads are drawn from a pool of parked system threads: a request, a
// worker or a download each runs on "its own thread" as far as the program
// can tell (its own id, a handle that is signalled when its entry returns),
// but the system thread under it is reused. Creating and tearing down a
// system thread (stack mapping, scheduler set-up, memory-map shoot-downs
// when the stack goes) costs far more than a short request itself.
//
// A parked thread waits kParkedThreadLife for new work, then ends; at most
// kMaxParkedThreads wait at a time. Thread-local caches (iconv descriptors,
// fonts, body blocks) survive from one logical thread to the next, which
// they are made for.
constexpr auto kParkedThreadLife = std::chrono::seconds(10);
constexpr std::size_t kMaxParkedThreads = 64;

class ThreadPool {
public:
    // Runs job on a parked thread, or on a new one; false when none can be made.
    bool Run(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (!parked_.empty()) {
                Worker* worker = parked_.back();  // the most recently parked: warm caches
                parked_.pop_back();
                worker->job = std::move(job);
                worker->wake.notify_one();
                return true;
            }
        }
        try {
            std::thread([this, job = std::move(job)]() mutable { Serve(std::move(job)); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

private:
    struct Worker {
        std::condition_variable wake;
        std::function<void()> job;
    };

    void Serve(std::function<void()> job) {
        Worker self;
        for (;;) {
            job();
            job = nullptr;
            t_threadId = 0;
            std::unique_lock lock(mutex_);
            if (parked_.size() >= kMaxParkedThreads) return;
            parked_.push_back(&self);
            const bool woken =
                self.wake.wait_for(lock, kParkedThreadLife, [&] { return self.job != nullptr; });
            if (!woken) {
                // Nobody took this thread in time: leave the pool and end.
                parked_.erase(std::find(parked_.begin(), parked_.end(), &self));
                return;
            }
            job = std::move(self.job);
            self.job = nullptr;
        }
    }

    std::mutex mutex_;
    std::vector<Worker*> parked_;
};

// Lives until the process ends: parked threads still wait on it while
// static objects are destroyed.
ThreadPool& ThePool() {
    static ThreadPool* pool = new ThreadPool;
    return *pool;
}

}  // namespace

bool ThreadObject::RunPooled(ThreadHandle handle, std::function<uint32_t()> entry) {
    return ThePool().Run([handle = std::move(handle), entry = std::move(entry)]() mutable {
        ThreadObject::Private& state = *handle->shared_;
        t_threadId = state.id;
        uint32_t code = entry ? entry() : 0;
        entry = nullptr;  // release what the entry captured before waking waiters
        {
            std::lock_guard lock(ThreadObject::WaitMutex());
            state.exitCode = code;
            state.finished = true;
            handle->WakeWaitersLocked();
        }
        handle.reset();
    });
}

ThreadHandle CreateThread(std::function<uint32_t()> entry, bool suspended) {
    auto shared = std::make_shared<ThreadObject::Private>();
    shared->id = NextThreadId();
    auto handle = std::make_shared<ThreadObject>(shared);
    if (suspended) {
        // A suspended thread takes a system thread only when it is resumed,
        // so a parked thread is woken once, to run, and never twice.
        shared->waiting = true;
        shared->entry = std::move(entry);
        return handle;
    }
    if (!ThreadObject::RunPooled(handle, std::move(entry))) return nullptr;
    return handle;
}

uint32_t CurrentThreadId() {
    if (t_threadId == 0) t_threadId = NextThreadId();
    return t_threadId;
}

void SleepMs(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t TickCount64() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint32_t TickCount() {
    return static_cast<uint32_t>(TickCount64());
}

}  // namespace Korvane::platform
