#include "platform/core/Sync.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

namespace Korvane::platform {

namespace detail {
struct Waiter {
    std::condition_variable wake;
};
}  // namespace detail

std::mutex& Waitable::WaitMutex() {
    // Never destroyed: worker threads may still signal objects while static
    // destructors run at process exit.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

void Waitable::WakeWaitersLocked() {
    for (detail::Waiter* waiter : waiters_) {
        waiter->wake.notify_one();
    }
}

Event::Event(bool manualReset, bool initialState)
    : manualReset_(manualReset), signalled_(initialState) {}

void Event::Set() {
    std::lock_guard lock(WaitMutex());
    signalled_ = true;
    WakeWaitersLocked();
}

void Event::Reset() {
    std::lock_guard lock(WaitMutex());
    signalled_ = false;
}

bool Event::IsSet() const {
    std::lock_guard lock(WaitMutex());
    return signalled_;
}

void Event::ConsumeLocked() {
    if (!manualReset_) {
        signalled_ = false;
    }
}

Semaphore::Semaphore(long initial, long maximum)
    : count_(initial),
      maximum_(maximum),
      valid_(maximum > 0 && initial >= 0 && initial <= maximum) {
    if (!valid_) {
        count_ = 0;
        maximum_ = 1;
    }
}

bool Semaphore::Release(long count, long* previous) {
    std::lock_guard lock(WaitMutex());
    if (count <= 0 || count > maximum_ - count_) {
        return false;
    }
    if (previous != nullptr) {
        *previous = count_;
    }
    count_ += count;
    WakeWaitersLocked();
    return true;
}

long Semaphore::Count() const {
    std::lock_guard lock(WaitMutex());
    return count_;
}

namespace {

// Registers one waiter with every object of a wait and removes it again,
// also when the wait ends by time-out.
class Registration {
public:
    Registration(std::span<Waitable* const> objects,
                 std::vector<detail::Waiter*>* (*listOf)(Waitable*), detail::Waiter* waiter)
        : objects_(objects), listOf_(listOf), waiter_(waiter) {}
    ~Registration() {
        if (!active_) {
            return;
        }
        for (Waitable* object : objects_) {
            auto& list = *listOf_(object);
            list.erase(std::remove(list.begin(), list.end(), waiter_), list.end());
        }
    }
    void Activate() {
        if (active_) {
            return;
        }
        for (Waitable* object : objects_) {
            listOf_(object)->push_back(waiter_);
        }
        active_ = true;
    }

private:
    std::span<Waitable* const> objects_;
    std::vector<detail::Waiter*>* (*listOf_)(Waitable*);
    detail::Waiter* waiter_;
    bool active_ = false;
};

}  // namespace

uint32_t WaitForAny(std::span<Waitable* const> objects, uint32_t timeoutMs) {
    if (objects.empty()) {
        return kWaitFailed;
    }
    for (Waitable* object : objects) {
        if (object == nullptr) {
            return kWaitFailed;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);

    std::unique_lock lock(Waitable::WaitMutex());
    detail::Waiter waiter;
    Registration registration(
        objects, [](Waitable* object) { return &object->waiters_; }, &waiter);
    for (;;) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->IsSignalledLocked()) {
                objects[i]->ConsumeLocked();
                return kWaitObject0 + static_cast<uint32_t>(i);
            }
        }
        if (timeoutMs == 0) {
            return kWaitTimeout;
        }
        if (timeoutMs != kInfinite && std::chrono::steady_clock::now() >= deadline) {
            return kWaitTimeout;
        }
        registration.Activate();
        if (timeoutMs == kInfinite) {
            waiter.wake.wait(lock);
        } else {
            waiter.wake.wait_until(lock, deadline);
        }
    }
}

uint32_t WaitForOne(Waitable& object, uint32_t timeoutMs) {
    Waitable* objects[] = {&object};
    return WaitForAny(std::span<Waitable* const>(objects), timeoutMs);
}

uint32_t WaitForAny(const std::vector<WaitHandle>& objects, uint32_t timeoutMs) {
    std::vector<Waitable*> raw;
    raw.reserve(objects.size());
    for (const WaitHandle& object : objects) {
        raw.push_back(object.get());
    }
    return WaitForAny(std::span<Waitable* const>(raw), timeoutMs);
}

}  // namespace Korvane::platform
