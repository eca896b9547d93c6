// The database semaphore "qelvo@TomelSemaphore" (count 1, maximum 1), shared
// by every thread of both programs. It is an in-process binary semaphore plus
// a lock on a lock file beside the database, which the kernel releases when
// the process that holds it dies. Like a semaphore, it may be released by a
// thread other than the one that took it, and it is not re-entrant, except
// for the thread that keeps it for a transaction (SetKeeper).
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/core/ProcessLock.h"
#include "platform/core/Sync.h"

namespace Korvane {

class MCDataBaseSemaphore {
public:
    static constexpr const wchar_t* kName = L"qelvo@TomelSemaphore";

    MCDataBaseSemaphore();
    ~MCDataBaseSemaphore();
    MCDataBaseSemaphore(const MCDataBaseSemaphore&) = delete;
    MCDataBaseSemaphore& operator=(const MCDataBaseSemaphore&) = delete;

    // Ties the cross-process part to the lock file for the database at
    // `databasePath` (in the same folder). Done once, when the database is
    // first opened and before any other use; later calls change nothing.
    // Until then, and when the lock file cannot be opened, the semaphore
    // excludes the threads of this process only.
    bool BindToDatabase(const std::wstring& databasePath);
    bool CrossProcess() const { return bound_.load(); }
    // The lock file for a database file.
    static std::wstring LockFilePath(const std::wstring& databasePath);

    // Waits without a time limit; true once the semaphore is held.
    bool Wait();
    // Gives the semaphore back; false when it was not held.
    bool Release();

    // The thread that holds the semaphore across many operations (a
    // transaction) marks itself as its keeper while it does: the holds that
    // thread takes meanwhile neither wait nor release. An empty id ends it.
    void SetKeeper(std::thread::id keeper) { keeper_.store(keeper); }
    bool IsKeptByThisThread() const { return keeper_.load() == std::this_thread::get_id(); }

private:
    platform::ProcessLock processLock_;
    platform::Semaphore localGate_{1, 1};
    std::atomic<bool> bound_{false};
    std::atomic<std::thread::id> keeper_{};
};

// Scoped holder: waits on construction, releases on destruction.
class MCSemaphoreHold {
public:
    explicit MCSemaphoreHold(MCDataBaseSemaphore* semaphore) : semaphore_(semaphore) {
        held_ = semaphore_ && !semaphore_->IsKeptByThisThread() && semaphore_->Wait();
    }
    ~MCSemaphoreHold() {
        if (held_) semaphore_->Release();
    }
    MCSemaphoreHold(const MCSemaphoreHold&) = delete;
    MCSemaphoreHold& operator=(const MCSemaphoreHold&) = delete;

private:
    MCDataBaseSemaphore* semaphore_;
    bool held_ = false;
};

}  // namespace Korvane
