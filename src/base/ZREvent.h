// Events, semaphores and waits on handles, as the program's workers use them:
// a stop event per request or worker, a counting semaphore per task list,
// and waits with a time-out on one handle or on the first of several.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/core/Sync.h"

namespace Korvane {

// A handle that a thread can wait on: an event, a semaphore or a thread.
// Null is the empty handle. Copies share the object.
using ZRWaitHandle = std::shared_ptr<platform::Waitable>;

inline constexpr uint32_t kZRInfinite = platform::kInfinite;
inline constexpr uint32_t kZRWaitObject0 = platform::kWaitObject0;
inline constexpr uint32_t kZRWaitTimeout = platform::kWaitTimeout;
inline constexpr uint32_t kZRWaitFailed = platform::kWaitFailed;

// A manual-reset event whose state can be read without the process-wide
// lock of the waitable objects: a flag that threads poll often (a request's
// stop, checked for every chunk it receives) and that others may still wait
// on. Set, reset and wait on it through the handle functions like any event.
class ZRFlagEvent final : public platform::Waitable {
public:
    explicit ZRFlagEvent(bool initialState) : set_(initialState) {}

    void Set();
    void Reset();
    // Current state, without a lock.
    bool IsSet() const { return set_.load(); }

protected:
    bool IsSignalledLocked() const override { return set_.load(); }

private:
    std::atomic<bool> set_;
};

// Handle-style functions. Those taking a handle of the wrong kind, or a null
// one, fail (false / kZRWaitFailed).
ZRWaitHandle CreateEventHandle(bool manualReset, bool initialState);
// A ZRFlagEvent.
ZRWaitHandle CreateFlagEventHandle(bool initialState);
bool SetEventHandle(const ZRWaitHandle& event);
bool ResetEventHandle(const ZRWaitHandle& event);
// Null when initial and maximum do not form a valid semaphore.
ZRWaitHandle CreateSemaphoreHandle(long initial, long maximum);
bool ReleaseSemaphoreHandle(const ZRWaitHandle& semaphore, long count = 1,
                            long* previous = nullptr);

// kZRWaitObject0 when signalled (the signal of an auto-reset event or one
// count of a semaphore is taken), kZRWaitTimeout, or kZRWaitFailed.
uint32_t WaitForObject(const ZRWaitHandle& handle, uint32_t timeoutMs);
// kZRWaitObject0 + index of the first signalled handle; only that one's
// signal is taken.
uint32_t WaitForAnyObject(const std::vector<ZRWaitHandle>& handles, uint32_t timeoutMs);
uint32_t WaitForAnyObject(std::initializer_list<ZRWaitHandle> handles, uint32_t timeoutMs);

void ZRSleep(uint32_t milliseconds);

// Owning wrapper of an event. Copies share the one event, as duplicated
// handles would.
class ZREvent {
public:
    ZREvent(bool manualReset, bool initialState)
        : event_(std::make_shared<platform::Event>(manualReset, initialState)) {}

    void Set() { event_->Set(); }
    void Reset() { event_->Reset(); }
    bool IsSet() const { return event_->IsSet(); }
    uint32_t Wait(uint32_t timeoutMs) { return platform::WaitForOne(*event_, timeoutMs); }
    ZRWaitHandle Handle() const { return event_; }

private:
    std::shared_ptr<platform::Event> event_;
};

// Owning wrapper of a counting semaphore; copies share it.
class ZRSemaphore {
public:
    ZRSemaphore(long initial, long maximum)
        : semaphore_(std::make_shared<platform::Semaphore>(initial, maximum)) {}

    bool Release(long count = 1, long* previous = nullptr) {
        return semaphore_->Release(count, previous);
    }
    long Count() const { return semaphore_->Count(); }
    uint32_t Wait(uint32_t timeoutMs) { return platform::WaitForOne(*semaphore_, timeoutMs); }
    ZRWaitHandle Handle() const { return semaphore_; }

private:
    std::shared_ptr<platform::Semaphore> semaphore_;
};

}  // namespace Korvane
