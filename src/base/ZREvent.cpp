#include "base/ZREvent.h"

#include <mutex>

#include "platform/core/Thread.h"

namespace Korvane {

ZRWaitHandle CreateEventHandle(bool manualReset, bool initialState) {
    return std::make_shared<platform::Event>(manualReset, initialState);
}

void ZRFlagEvent::Set() {
    // Under the wait lock, so that a waiter between its check and its sleep
    // cannot miss the change.
    std::lock_guard lock(WaitMutex());
    set_.store(true);
    WakeWaitersLocked();
}

void ZRFlagEvent::Reset() {
    std::lock_guard lock(WaitMutex());
    set_.store(false);
}

ZRWaitHandle CreateFlagEventHandle(bool initialState) {
    return std::make_shared<ZRFlagEvent>(initialState);
}

bool SetEventHandle(const ZRWaitHandle& event) {
    if (auto* flag = dynamic_cast<ZRFlagEvent*>(event.get())) {
        flag->Set();
        return true;
    }
    auto* e = dynamic_cast<platform::Event*>(event.get());
    if (e == nullptr) {
        return false;
    }
    e->Set();
    return true;
}

bool ResetEventHandle(const ZRWaitHandle& event) {
    if (auto* flag = dynamic_cast<ZRFlagEvent*>(event.get())) {
        flag->Reset();
        return true;
    }
    auto* e = dynamic_cast<platform::Event*>(event.get());
    if (e == nullptr) {
        return false;
    }
    e->Reset();
    return true;
}

ZRWaitHandle CreateSemaphoreHandle(long initial, long maximum) {
    auto semaphore = std::make_shared<platform::Semaphore>(initial, maximum);
    if (!semaphore->Valid()) {
        return nullptr;
    }
    return semaphore;
}

bool ReleaseSemaphoreHandle(const ZRWaitHandle& semaphore, long count, long* previous) {
    auto* s = dynamic_cast<platform::Semaphore*>(semaphore.get());
    return s != nullptr && s->Release(count, previous);
}

uint32_t WaitForObject(const ZRWaitHandle& handle, uint32_t timeoutMs) {
    if (handle == nullptr) {
        return kZRWaitFailed;
    }
    return platform::WaitForOne(*handle, timeoutMs);
}

uint32_t WaitForAnyObject(const std::vector<ZRWaitHandle>& handles, uint32_t timeoutMs) {
    return platform::WaitForAny(handles, timeoutMs);
}

uint32_t WaitForAnyObject(std::initializer_list<ZRWaitHandle> handles, uint32_t timeoutMs) {
    return platform::WaitForAny(std::vector<ZRWaitHandle>(handles), timeoutMs);
}

void ZRSleep(uint32_t milliseconds) {
    platform::SleepMs(milliseconds);
}

}  // namespace Korvane
