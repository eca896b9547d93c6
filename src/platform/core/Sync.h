// Synchronisation objects with the semantics the program's code expects of
// kernel objects: a re-entrant mutex, manual- and auto-reset events, a
// counting semaphore, and waits on one or on any of several objects with a
// time-out. Every waitable object is shared through std::shared_ptr so that a
// handle stays valid for as long as anyone holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace Korvane::platform {

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;
inline constexpr uint32_t kWaitObject0 = 0;
inline constexpr uint32_t kWaitTimeout = 258;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

// Re-entrant mutex: the owning thread may lock it again; each Lock needs one
// Unlock.
class RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void Lock() { mutex_.lock(); }
    bool TryLock() { return mutex_.try_lock(); }
    void Unlock() { mutex_.unlock(); }

    // For std::lock_guard / std::unique_lock.
    void lock() { Lock(); }
    bool try_lock() { return TryLock(); }
    void unlock() { Unlock(); }

private:
    std::recursive_mutex mutex_;
};

namespace detail {
struct Waiter;
}

// Base of everything a thread can wait on. The state of all waitable objects
// is guarded by one process-wide mutex, which makes waiting on several
// objects at once simple and free of lock-order problems.
class Waitable {
public:
    Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
    virtual ~Waitable() = default;

protected:
    // Both called with the process-wide wait mutex held.
    virtual bool IsSignalledLocked() const = 0;
    // Takes the signal for one waiter (auto-reset events and semaphores).
    virtual void ConsumeLocked() {}

    // Wakes the threads waiting on this object; call with the wait mutex
    // held, after the state changed.
    void WakeWaitersLocked();
    static std::mutex& WaitMutex();

private:
    friend uint32_t WaitForAny(std::span<Waitable* const> objects, uint32_t timeoutMs);
    std::vector<detail::Waiter*> waiters_;
};

using WaitHandle = std::shared_ptr<Waitable>;

class Event final : public Waitable {
public:
    Event(bool manualReset, bool initialState);

    void Set();
    void Reset();
    // Current state, without taking the signal.
    bool IsSet() const;
    bool IsManualReset() const { return manualReset_; }

protected:
    bool IsSignalledLocked() const override { return signalled_; }
    void ConsumeLocked() override;

private:
    const bool manualReset_;
    bool signalled_;
};

class Semaphore final : public Waitable {
public:
    // initial must lie in [0, maximum] and maximum must be positive; an
    // invalid pair gives a semaphore that counts 0 with maximum 1, and Valid()
    // reports false.
    Semaphore(long initial, long maximum);

    bool Valid() const { return valid_; }
    // Adds count (> 0). Fails without a change when the count would pass the
    // maximum. previous receives the count before the call.
    bool Release(long count = 1, long* previous = nullptr);
    long Count() const;

protected:
    bool IsSignalledLocked() const override { return count_ > 0; }
    void ConsumeLocked() override { --count_; }

private:
    long count_;
    long maximum_;
    bool valid_;
};

// Waits until one of objects is signalled and takes its signal. Returns
// kWaitObject0 + index of the first signalled object (lowest index when
// several are), kWaitTimeout, or kWaitFailed for an empty list or a null
// entry. A zero time-out only tests (and still takes an auto-reset signal).
uint32_t WaitForAny(std::span<Waitable* const> objects, uint32_t timeoutMs);
uint32_t WaitForOne(Waitable& object, uint32_t timeoutMs);
uint32_t WaitForAny(const std::vector<WaitHandle>& objects, uint32_t timeoutMs);

}  // namespace Korvane::platform
