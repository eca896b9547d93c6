#include "sites/MCTaskListManager.h"

#include <algorithm>

namespace Korvane {

MCTask::~MCTask() {
    EndWorker();
}

void MCTask::EndWorker() {
    if (thread_) {
        if (thread_->Handle()) {
            thread_->Wait(kZRInfinite);
            thread_->Close();
        }
        ZRThread::Destroy(thread_);
        thread_ = nullptr;
    }
}

void MCTaskListManager::AddTask(MCTask* task) {
    ZRAutoLock lock(lock_);
    tasks_.push_back(task);
}

bool MCTaskListManager::Launch(MCTask* task) {
    // A task counts as running from the moment it is started, so that tasks
    // started in quick succession cannot exceed the limit before their
    // workers have marked themselves. The worker may then only move it on.
    if (task->HasWorker()) return task->Start();
    const int32_t before = task->GetState();
    task->SetState(kTaskRunning);
    if (task->Start()) return true;
    task->SetState(before);
    return false;
}

bool MCTaskListManager::StartTask(MCTask* task) {
    if (!task) return false;
    ZRAutoLock lock(lock_);
    if (RunningCount() < maxRunning_) return Launch(task);
    task->SetState(kTaskWaiting);
    return false;
}

bool MCTaskListManager::StartNextTask() {
    ZRAutoLock lock(lock_);
    if (RunningCount() >= maxRunning_) return false;
    for (MCTask* task : tasks_) {
        if (task->GetState() == kTaskWaiting) return Launch(task);
    }
    return false;
}

bool MCTaskListManager::HasPendingTasks() {
    ZRAutoLock lock(lock_);
    return std::any_of(tasks_.begin(), tasks_.end(), [](MCTask* t) {
        const int32_t s = t->GetState();
        return s == kTaskWaiting || s == kTaskRunning;
    });
}

void MCTaskListManager::StopAll() {
    ZRAutoLock lock(lock_);
    for (MCTask* task : tasks_) {
        if (task->GetState() != kTaskStopped) task->Stop();
    }
    for (MCTask* task : tasks_) task->Destroy();
    tasks_.clear();
}

int MCTaskListManager::RunningCount() const {
    return static_cast<int>(std::count_if(tasks_.begin(), tasks_.end(),
                                          [](MCTask* t) { return t->GetState() == kTaskRunning; }));
}

}  // namespace Korvane
