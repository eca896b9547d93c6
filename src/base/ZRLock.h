// Owned critical section (re-entrant), its scoped guard, and an owned handle
// to a waitable object (event, semaphore, thread).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ZREvent.h"
#include "platform/core/Sync.h"

namespace Korvane {

// A critical section that lives on the heap; null when absent. Every object
// that more than one thread touches owns one, created by its constructor.
class ZRLock {
public:
    // Allocates the section.
    ZRLock();
    // An absent lock (no section); Create() makes one later.
    explicit ZRLock(std::nullptr_t) {}
    ~ZRLock() { Destroy(); }
    ZRLock(const ZRLock&) = delete;
    ZRLock& operator=(const ZRLock&) = delete;

    // Allocates the section when there is none; true when one exists after.
    bool Create();
    // Frees the section; nothing when there is none.
    void Destroy();
    bool IsValid() const { return section_ != nullptr; }

    // Enter/Leave on an absent lock do nothing.
    void Enter();
    bool TryEnter();
    void Leave();

    platform::RecursiveMutex* Section() const { return section_; }

private:
    platform::RecursiveMutex* section_ = nullptr;
};

// Scoped guard: enters the owner's lock when it holds a section, leaves the
// same section on destruction. Scopes may nest on one lock in one thread.
class ZRAutoLock {
public:
    explicit ZRAutoLock(ZRLock* cell);
    explicit ZRAutoLock(ZRLock& cell) : ZRAutoLock(&cell) {}
    ~ZRAutoLock();
    ZRAutoLock(const ZRAutoLock&) = delete;
    ZRAutoLock& operator=(const ZRAutoLock&) = delete;

private:
    platform::RecursiveMutex* entered_ = nullptr;
};

// One owned handle of a waitable object; empty (null) when none.
class ZRHandle {
public:
    ZRHandle() = default;
    explicit ZRHandle(ZRWaitHandle handle) : handle_(std::move(handle)) {}
    ~ZRHandle() { Close(); }
    ZRHandle(const ZRHandle&) = delete;
    ZRHandle& operator=(const ZRHandle&) = delete;
    ZRHandle(ZRHandle&& other) noexcept : handle_(std::move(other.handle_)) {}
    ZRHandle& operator=(ZRHandle&& other) noexcept;

    // Closes the handle when the cell holds one and empties the cell. Returns
    // 0, or the system's error code when closing failed (the cell then keeps
    // the handle).
    uint32_t Close();

    // Signals / resets the owned event: 0, or an error code when the cell
    // holds no event.
    uint32_t SetEvent();
    uint32_t ResetEvent();

    // Stores a handle, closing the one held before.
    void Reset(ZRWaitHandle handle);
    const ZRWaitHandle& Get() const { return handle_; }
    bool IsEmpty() const { return handle_ == nullptr; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    ZRWaitHandle handle_;
};

}  // namespace Korvane
