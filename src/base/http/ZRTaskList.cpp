#include "base/http/ZRTaskList.h"

namespace Korvane {

ZRTaskList::ZRTaskList()
    : stopEvent_(CreateEventHandle(false, false)),
      taskSemaphore_(CreateSemaphoreHandle(0, kMaxPendingSignals)) {}

ZRTaskList::~ZRTaskList() {
    StopWorker();
}

bool ZRTaskList::EnsureWorker() {
    if (running_.load()) return true;
    JoinWorker();
    worker_ = new ZRThread(&ZRTaskList::WorkerProc, this);
    running_ = true;  // before the thread can end and clear it
    const bool started = worker_->Start();
    if (!started) running_ = false;
    return started;
}

bool ZRTaskList::StopWorker() {
    if (!worker_) return true;
    SignalStop();
    JoinWorker();
    return true;
}

void ZRTaskList::SignalTask() {
    ReleaseSemaphoreHandle(taskSemaphore_.Get(), 1);
}

void ZRTaskList::SignalStop() {
    SetEventHandle(stopEvent_.Get());
}

void ZRTaskList::JoinWorker() {
    if (!worker_) return;
    worker_->Wait(kZRInfinite);
    ZRThread::Destroy(worker_);
    worker_ = nullptr;
}

void ZRTaskList::WorkerProc(void* data) {
    auto* list = static_cast<ZRTaskList*>(data);
    for (;;) {
        // The stop event comes first and wins when both are signalled.
        const uint32_t which = WaitForAnyObject(
            {list->stopEvent_.Get(), list->taskSemaphore_.Get()}, list->idleLifeMs_);
        if (which == kZRWaitObject0 + 1) {
            // Lets a burst of tasks gather, so that one pass serves them all;
            // a stop ends the gathering and the worker.
            if (list->gatherMs_ != 0 &&
                WaitForObject(list->stopEvent_.Get(), list->gatherMs_) == kZRWaitObject0) {
                break;
            }
            list->ProcessOneTask();
            continue;
        }
        if (which == kZRWaitTimeout) {
            if (list->OnWorkerIdle()) return;
            continue;
        }
        break;
    }
    list->running_ = false;
}

}  // namespace Korvane
