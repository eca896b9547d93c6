#include "platform/core/Thread.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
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
//
// A hand-over costs one system call on each side: the job is passed through
// the worker's own word, and the thread sleeps on that word alone. (With a
// condition variable the woken thread first had to take the lock that its
// waker still held, and parking and waking cost twice as many calls.)
constexpr auto kParkedThreadLife = std::chrono::seconds(10);
constexpr std::size_t kMaxParkedThreads = 64;

// The kernel sleeps and wakes on the word itself.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

// Sleeps while *word is `expected`, at most `timeout`; it may also return early.
void SleepOnWord(std::atomic<uint32_t>& word, uint32_t expected, std::chrono::nanoseconds timeout) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    timespec relative{};
    relative.tv_sec = static_cast<time_t>(seconds.count());
    relative.tv_nsec = static_cast<long>((timeout - seconds).count());
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
              &relative, nullptr, 0);
}

void WakeOnWord(std::atomic<uint32_t>& word) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr,
              nullptr, 0);
}

class ThreadPool {
public:
    // Runs job on a parked thread, or on a new one; false when none can be made.
    bool Run(std::function<void()> job) {
        Worker* worker = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!parked_.empty()) {
                worker = parked_.back();  // the most recently parked: warm caches
                parked_.pop_back();
                worker->job = std::move(job);
                worker->state.store(kHasJob, std::memory_order_release);
            }
        }
        if (worker) {
            // Outside the lock. The worker's record outlives its thread, so
            // a late wake-up at most wakes it once too often.
            WakeOnWord(worker->state);
            return true;
        }
        try {
            std::thread([this, job = std::move(job)]() mutable { Serve(std::move(job)); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

private:
    static constexpr uint32_t kParked = 0;
    static constexpr uint32_t kHasJob = 1;

    // One per thread of the pool; kept for the next thread when its thread ends.
    struct Worker {
        std::atomic<uint32_t> state{kParked};
        std::function<void()> job;  // set under the pool's lock before state turns kHasJob
    };

    void Serve(std::function<void()> job) {
        Worker* self = TakeRecord();
        for (;;) {
            job();
            job = nullptr;
            t_threadId = 0;
            if (!Park(*self)) break;
            job = std::move(self->job);
            self->job = nullptr;
        }
        std::lock_guard lock(mutex_);
        spareRecords_.push_back(self);
    }

    // True when a job came; false when the thread is to end (the pool has
    // enough parked threads, or nobody took this one within its life).
    bool Park(Worker& self) {
        {
            std::lock_guard lock(mutex_);
            if (parked_.size() >= kMaxParkedThreads) return false;
            self.state.store(kParked, std::memory_order_relaxed);
            parked_.push_back(&self);
        }
        const auto until = std::chrono::steady_clock::now() + kParkedThreadLife;
        for (;;) {
            if (self.state.load(std::memory_order_acquire) == kHasJob) return true;
            const auto left = until - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds::zero()) break;
            SleepOnWord(self.state, kParked, left);
        }
        std::lock_guard lock(mutex_);
        // A job may have come after the last look.
        if (self.state.load(std::memory_order_acquire) == kHasJob) return true;
        parked_.erase(std::find(parked_.begin(), parked_.end(), &self));
        return false;
    }

    Worker* TakeRecord() {
        std::lock_guard lock(mutex_);
        if (spareRecords_.empty()) return &records_.emplace_back();
        Worker* record = spareRecords_.back();
        spareRecords_.pop_back();
        return record;
    }

    std::mutex mutex_;
    std::vector<Worker*> parked_;
    std::deque<Worker> records_;         // never shrinks: at most one per thread ever alive at once
    std::vector<Worker*> spareRecords_;  // records of threads that ended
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

uint64_t ThreadCpuTimeNs() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<uint64_t>(used.tv_sec) * 1000000000u + static_cast<uint64_t>(used.tv_nsec);
}

}  // namespace Korvane::platform
