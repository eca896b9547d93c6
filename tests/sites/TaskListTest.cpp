#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "base/ZREvent.h"
#include "sites/MCTaskListManager.h"

namespace Korvane {
namespace {

// A task whose worker marks itself running and then waits until released
// or stopped.
class GateTask : public MCTask {
public:
    explicit GateTask(std::atomic<int>* destroyed, int* stops = nullptr)
        : destroyed_(destroyed), stops_(stops) {}
    ~GateTask() override {
        release_.Set();
        EndWorker();
    }

    bool Start() override {
        if (thread_) return true;
        thread_ = new ZRThread([this](void*) { Work(); }, nullptr);
        if (thread_->Start()) return true;
        ZRThread::Destroy(thread_);
        thread_ = nullptr;
        return false;
    }
    void Stop() override {
        if (stops_) ++*stops_;
        if (GetState() == kTaskWaiting) return;
        if (thread_) stop_ = true;
        SetState(kTaskStopped);
        release_.Set();
    }
    void Destroy() override {
        if (destroyed_) ++*destroyed_;
        delete this;
    }

    void Release() { release_.Set(); }
    void WaitBegun() { begun_.Wait(5000); }
    void WaitEnded() { ended_.Wait(5000); }

private:
    void Work() {
        if (!stop_) SetState(kTaskRunning);
        begun_.Set();
        release_.Wait(kZRInfinite);
        if (GetState() == kTaskRunning) SetState(stop_ ? kTaskStopped : kTaskFinished);
        ended_.Set();
    }

    std::atomic<int>* destroyed_;
    int* stops_;
    ZREvent release_{true, false};
    ZREvent begun_{true, false};
    ZREvent ended_{true, false};
};

TEST(TaskListManager, FourRunTheRestWaitAndStartInOrder) {
    std::atomic<int> destroyed{0};
    MCTaskListManager manager;
    std::vector<GateTask*> tasks;
    for (int i = 0; i < 6; ++i) {
        auto* task = new GateTask(&destroyed);
        tasks.push_back(task);
        manager.AddTask(task);
        bool started = manager.StartTask(task);
        EXPECT_EQ(started, i < 4) << i;
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tasks[i]->GetState(), kTaskRunning);
    EXPECT_EQ(tasks[4]->GetState(), kTaskWaiting);
    EXPECT_EQ(tasks[5]->GetState(), kTaskWaiting);

    // No free slot: the limit holds for the next one too.
    EXPECT_FALSE(manager.StartNextTask());
    EXPECT_EQ(tasks[4]->GetState(), kTaskWaiting);

    tasks[0]->Release();
    tasks[0]->WaitEnded();
    EXPECT_EQ(tasks[0]->GetState(), kTaskFinished);
    EXPECT_TRUE(manager.StartNextTask());
    EXPECT_EQ(tasks[4]->GetState(), kTaskRunning);  // the first waiting one first
    EXPECT_EQ(tasks[5]->GetState(), kTaskWaiting);
    EXPECT_TRUE(manager.HasPendingTasks());

    manager.StopAll();
    EXPECT_EQ(destroyed.load(), 6);
    EXPECT_FALSE(manager.HasPendingTasks());
}

TEST(TaskListManager, TasksStartedInQuickSuccessionCountBeforeTheirWorkersRun) {
    // Workers that have not marked themselves yet still take a slot.
    std::atomic<int> destroyed{0};
    MCTaskListManager manager;
    int started = 0;
    for (int i = 0; i < 8; ++i) {
        auto* task = new GateTask(&destroyed);
        manager.AddTask(task);
        started += manager.StartTask(task) ? 1 : 0;
    }
    EXPECT_EQ(started, 4);
    manager.StopAll();
    EXPECT_EQ(destroyed.load(), 8);
}

TEST(TaskListManager, NothingWaitingAndNothingPending) {
    MCTaskListManager manager;
    EXPECT_FALSE(manager.StartNextTask());
    EXPECT_FALSE(manager.HasPendingTasks());

    std::atomic<int> destroyed{0};
    auto* done = new GateTask(&destroyed);
    auto* stopped = new GateTask(&destroyed);
    manager.AddTask(done);
    manager.AddTask(stopped);
    ASSERT_TRUE(manager.StartTask(done));
    done->Release();
    done->WaitEnded();
    EXPECT_EQ(done->GetState(), kTaskFinished);
    EXPECT_EQ(stopped->GetState(), kTaskStopped);
    EXPECT_FALSE(manager.HasPendingTasks());
    EXPECT_FALSE(manager.StartNextTask());
    manager.StopAll();
}

TEST(TaskListManager, StopAllStopsOnlyTasksNotStoppedAndDestroysAll) {
    std::atomic<int> destroyed{0};
    int idleStops = 0, runningStops = 0;
    MCTaskListManager manager;
    auto* idle = new GateTask(&destroyed, &idleStops);  // state 4, never scheduled
    auto* running = new GateTask(&destroyed, &runningStops);
    manager.AddTask(idle);
    manager.AddTask(running);
    ASSERT_TRUE(manager.StartTask(running));
    running->WaitBegun();
    manager.StopAll();  // would hang if the running worker were not stopped
    EXPECT_EQ(idleStops, 0);
    EXPECT_EQ(runningStops, 1);
    EXPECT_EQ(destroyed.load(), 2);
    EXPECT_FALSE(manager.HasPendingTasks());
}

}  // namespace
}  // namespace Korvane
