// Worker base: one worker thread, an auto-reset stop event and a counting
// semaphore; the worker calls ProcessOneTask once per semaphore signal. A
// derived list may give its worker an idle life: after that long without a
// signal the worker asks OnWorkerIdle whether to end. It may also give it a
// gathering time: the worker then waits that long after a signal before it
// calls ProcessOneTask, so that one call can serve a burst of tasks.
#pragma once

#include <atomic>

#include "base/ZRLock.h"
#include "base/ZRThread.h"

namespace Korvane {

class ZRTaskList {
public:
    static constexpr long kMaxPendingSignals = 64;

    ZRTaskList();
    // Stops the worker if it still runs.
    virtual ~ZRTaskList();
    ZRTaskList(const ZRTaskList&) = delete;
    ZRTaskList& operator=(const ZRTaskList&) = delete;

    // One step of work, on the worker thread.
    virtual void ProcessOneTask() = 0;

    // Running: true at once. Otherwise waits for and destroys an old worker,
    // then starts a new one; true when it started.
    bool EnsureWorker();
    // Signals the stop event and waits for the worker to end; true without a worker.
    bool StopWorker();
    // Signals the task semaphore once (a signal beyond the maximum is lost).
    void SignalTask();
    // Signals the stop event (the worker ends at its next wait).
    void SignalStop();
    bool IsRunning() const { return running_.load(); }

    static void WorkerProc(void* taskList);

protected:
    // Waits for the worker thread, then destroys it.
    void JoinWorker();
    // After idleLifeMs_ without a signal: true ends the worker, which must
    // then have cleared running_ (under the lock that guards its list, so
    // that the next task starts a new worker instead of signalling this one).
    virtual bool OnWorkerIdle() { return false; }

    uint32_t idleLifeMs_ = kZRInfinite;
    uint32_t gatherMs_ = 0;
    std::atomic<bool> running_{false};
    ZRHandle stopEvent_;
    ZRHandle taskSemaphore_;
    ZRThread* worker_ = nullptr;
};

}  // namespace Korvane
