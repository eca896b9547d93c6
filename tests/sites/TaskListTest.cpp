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
        : m_destroyed(destroyed), m_stops(stops) {}
    ~GateTask() override {
        m_release.Set();
        EndWorker();
    }

    bool Start() override {
        if (m_thread) return true;
        m_thread = new ZRThread([this](void*) { Work(); }, nullptr);
        if (m_thread->Start()) return true;
        ZRThread::Destroy(m_thread);
        m_thread = nullptr;
        return false;
    }
    void Stop() override {
        if (m_stops) ++*m_stops;
        if (GetState() == kTaskWaiting) return;
        if (m_thread) m_stop = true;
        SetState(kTaskStopped);
        m_release.Set();
    }
    void Destroy() override {
        if (m_destroyed) ++*m_destroyed;
        delete this;
    }

    void Release() { m_release.Set(); }
    void WaitBegun() { m_begun.Wait(5000); }
    void WaitEnded() { m_ended.Wait(5000); }

private:
    void Work() {
        if (!m_stop) SetState(kTaskRunning);
        m_begun.Set();
        m_release.Wait(kZRInfinite);
        if (GetState() == kTaskRunning) SetState(m_stop ? kTaskStopped : kTaskFinished);
        m_ended.Set();
    }

    std::atomic<int>* m_destroyed;
    int* m_stops;
    ZREvent m_release{true, false};
    ZREvent m_begun{true, false};
    ZREvent m_ended{true, false};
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
