// Background tasks with at most four running at a time. A task owns one
// worker thread and a state; the manager lists tasks, starts them while a
// slot is free and destroys them all on StopAll.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>

#include "base/ZRLock.h"
#include "base/ZRThread.h"

namespace Korvane {

enum MCTaskState : int32_t {
    kTaskWaiting = 1,   // waiting for a free slot
    kTaskRunning = 2,   // its worker is at work
    kTaskFinished = 3,  // its worker is done
    kTaskStopped = 4,   // stopped, or made and not yet scheduled
};

class MCTask {
public:
    MCTask() = default;
    // Waits for the worker (no time limit) and frees it.
    virtual ~MCTask();
    MCTask(const MCTask&) = delete;
    MCTask& operator=(const MCTask&) = delete;

    // Starts the worker when there is none yet; true when the task is under way.
    virtual bool Start() = 0;
    // Asks the worker to stop: unless the task waits, sets the stop flag when
    // it has a worker, and state 4.
    virtual void Stop() = 0;
    // Deletes the task.
    virtual void Destroy() = 0;

    int32_t GetState() const { return state_.load(); }
    void SetState(int32_t state) { state_.store(state); }
    bool HasWorker() const { return thread_ != nullptr; }
    int32_t GetSequence() const { return sequence_; }
    void SetSequence(int32_t sequence) { sequence_ = sequence; }
    bool IsStopRequested() const { return stop_.load(); }

protected:
    // Waits for the worker (no time limit), closes and frees it. Subclasses
    // whose worker uses their own members call it in their destructor.
    void EndWorker();

    ZRThread* thread_ = nullptr;  // owned; null until started
    std::atomic<int32_t> state_{kTaskStopped};
    int32_t sequence_ = 0;
    std::atomic<bool> stop_{false};
    void* data_ = nullptr;  // the subclass's work record
};

class MCTaskListManager {
public:
    static constexpr int32_t kMaxRunning = 4;

    MCTaskListManager() = default;
    // Frees the list; the tasks are left alone.
    virtual ~MCTaskListManager() = default;
    MCTaskListManager(const MCTaskListManager&) = delete;
    MCTaskListManager& operator=(const MCTaskListManager&) = delete;

    void AddTask(MCTask* task);
    // Starts the task when fewer than four run; otherwise it waits (state 1)
    // and the result is false.
    bool StartTask(MCTask* task);
    // Starts the first waiting task when fewer than four run.
    bool StartNextTask();
    bool HasPendingTasks();
    // Stops every task not in state 4, then destroys every task and empties
    // the list. Blocks until every worker has ended.
    void StopAll();
    // Tasks in state 2; called with the lock held.
    int RunningCount() const;

private:
    // Starts a task, counting it as running from the moment it was started.
    bool Launch(MCTask* task);

    std::list<MCTask*> tasks_;
    int32_t maxRunning_ = kMaxRunning;
    ZRLock lock_;
};

}  // namespace Korvane
