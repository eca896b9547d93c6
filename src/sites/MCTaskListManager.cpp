#include "sites/MCTaskListManager.h"

#include <algorithm>

namespace Korvane {

MCTask::~MCTask() {
    EndWorker();
}

void MCTask::EndWorker() {
    if (m_thread) {
        if (m_thread->Handle()) {
            m_thread->Wait(kZRInfinite);
            m_thread->Close();
        }
        ZRThread::Destroy(m_thread);
        m_thread = nullptr;
    }
}

void MCTaskListManager::AddTask(MCTask* task) {
    ZRAutoLock lock(m_lock);
    m_tasks.push_back(task);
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
    ZRAutoLock lock(m_lock);
    if (RunningCount() < m_maxRunning) return Launch(task);
    task->SetState(kTaskWaiting);
    return false;
}

bool MCTaskListManager::StartNextTask() {
    ZRAutoLock lock(m_lock);
    if (RunningCount() >= m_maxRunning) return false;
    for (MCTask* task : m_tasks) {
        if (task->GetState() == kTaskWaiting) return Launch(task);
    }
    return false;
}

bool MCTaskListManager::HasPendingTasks() {
    ZRAutoLock lock(m_lock);
    return std::any_of(m_tasks.begin(), m_tasks.end(), [](MCTask* t) {
        const int32_t s = t->GetState();
        return s == kTaskWaiting || s == kTaskRunning;
    });
}

void MCTaskListManager::StopAll() {
    ZRAutoLock lock(m_lock);
    for (MCTask* task : m_tasks) {
        if (task->GetState() != kTaskStopped) task->Stop();
    }
    for (MCTask* task : m_tasks) task->Destroy();
    m_tasks.clear();
}

int MCTaskListManager::RunningCount() const {
    return static_cast<int>(std::count_if(m_tasks.begin(), m_tasks.end(),
                                          [](MCTask* t) { return t->GetState() == kTaskRunning; }));
}

}  // namespace Korvane
