// Locks between processes that the kernel releases when a process dies:
// open-file-description locks on a lock file. FileLock is the bare lock,
// ProcessLock adds an in-process gate so that the threads of one process
// sharing the object also exclude each other (the database semaphore of
// count 1), and SingleInstance is the lock a program holds for its life.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Sync.h"

namespace Korvane::platform {

// An exclusive lock on a file, owned by the open file description: two
// FileLock objects conflict even inside one process, and the lock goes away
// when the holder closes it or dies.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Close(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens (creating with mode 0600) the lock file; refuses a path whose
    // last component is a symbolic link.
    bool Open(const std::wstring& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Waits up to timeoutMs (kInfinite: without limit, 0: only tries).
    bool Lock(uint32_t timeoutMs);
    bool Unlock();
    void Close();

private:
    int fd_ = -1;
};

// The cross-process semaphore of count 1: one holder at a time among all
// threads of all processes that open the same lock file. Acquire and Release
// may happen on different threads of the holding process.
class ProcessLock {
public:
    ProcessLock() = default;
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    bool Open(const std::wstring& lockFilePath);
    bool IsOpen() const { return file_.IsOpen(); }
    // kWaitObject0, kWaitTimeout, or kWaitFailed when not open.
    uint32_t Acquire(uint32_t timeoutMs);
    // False when it was not held.
    bool Release();

private:
    // The in-process part: a lock word taken by one thread and given back by
    // any, in the manner of a futex mutex (0 free, 1 held, 2 held with
    // sleepers). A running thread takes a free gate at once and a release
    // wakes at most one sleeper, so threads queueing for a lock held for
    // microseconds do not each pay for a sleep and a wake-up.
    class Gate {
    public:
        bool Take(uint32_t timeoutMs);
        bool Give();  // false when it was not held
        bool Held() const { return state_.load() != 0; }

    private:
        std::atomic<int> state_{0};
    };

    Gate gate_;
    FileLock file_;
};

// Holds a non-blocking lock on "<runtime folder>/<name>.lock" for as long as
// the object lives (normally the life of the process).
class SingleInstance {
public:
    enum class Claim { Held, HeldElsewhere, Unusable };

    // True when this process is now the only holder; false when another
    // process holds it or the runtime folder is unusable.
    bool Acquire(const std::wstring& name);
    // As Acquire, telling another holder apart from a lock that cannot be
    // used; for the latter *why (may be null) names the file and the reason.
    Claim Take(const std::wstring& name, std::wstring* why = nullptr);
    bool Held() const { return held_; }
    void Release();

private:
    FileLock lock_;
    bool held_ = false;
};

}  // namespace Korvane::platform
