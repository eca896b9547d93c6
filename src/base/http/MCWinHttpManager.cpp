#include "base/http/MCWinHttpManager.h"

#include <algorithm>

#include "base/ZREvent.h"

namespace Korvane {

namespace {
// The worker stays this long after its list has run empty, so a stream of
// finishing requests wakes one kept thread instead of starting a new one.
constexpr uint32_t kWorkerIdleLifeMs = 1000;
// Woken, the worker waits this long before it deletes: requests that finish
// meanwhile join the batch without waking it again. Their threads have
// usually ended by then, so deleting them waits for nothing.
constexpr uint32_t kWorkerGatherMs = 5;
}  // namespace

MCWinHttpManager::MCWinHttpManager() {
    idleLifeMs_ = kWorkerIdleLifeMs;
    gatherMs_ = kWorkerGatherMs;
}

MCWinHttpManager::~MCWinHttpManager() {
    // At process exit without a Shutdown, requests still running would call
    // Finish on a destroyed manager: stop and delete them first.
    bool closing = false;
    {
        ZRAutoLock guard(lock_);
        closing = closing_ && active_.empty() && finished_.empty();
    }
    if (!closing) Shutdown();
    StopWorker();
}

void MCWinHttpManager::Start(MCWinHttp* request, const std::wstring& url) {
    if (!request) return;
    bool closing = false;
    {
        ZRAutoLock guard(lock_);
        closing = closing_;
        if (!closing) {
            if (std::find(active_.begin(), active_.end(), request) != active_.end()) return;
            // Listed before its thread can reach Finish.
            active_.push_back(request);
            request->manager_ = this;
        }
    }
    if (closing) {
        delete request;
        return;
    }
    // A request whose thread cannot start would never finish by itself.
    if (!request->Start(url, std::wstring())) Finish(request);
}

void MCWinHttpManager::Cancel(MCWinHttp* request) {
    if (!request) return;
    ZRAutoLock guard(lock_);
    if (std::find(active_.begin(), active_.end(), request) != active_.end()) {
        SetEventHandle(request->StopEvent().Get());
    }
}

void MCWinHttpManager::Finish(MCWinHttp* request) {
    if (!request) return;
    {
        ZRAutoLock guard(lock_);
        auto it = std::find(active_.begin(), active_.end(), request);
        if (it == active_.end()) return;
        active_.erase(it);
        ++finishing_;
    }
    // Outside the manager lock, which Start and the other requests' Finish
    // take: the stop event goes through the lock that all waitable objects
    // share, and clearing the sink waits for a sink call in progress. Off the
    // active list and not yet queued, the request is ours alone: nobody else
    // cancels or deletes it meanwhile (Shutdown waits for finishing_).
    SetEventHandle(request->StopEvent().Get());
    request->SetSink(nullptr);
    ZRAutoLock guard(lock_);
    --finishing_;
    finished_.push_back(request);
    // The worker empties the whole list at each signal, so only the request
    // that finds the list empty needs to wake it. The signal stays under the
    // lock: once finishing_ is back to zero, Shutdown may stop the worker and
    // the manager may go.
    const bool wasEmpty = finished_.size() == 1;
    if (!running_) {
        EnsureWorker();
        SignalTask();
    } else if (wasEmpty) {
        SignalTask();
    }
}

bool MCWinHttpManager::IsActive(MCWinHttp* request) {
    ZRAutoLock guard(lock_);
    return std::find(active_.begin(), active_.end(), request) != active_.end();
}

void MCWinHttpManager::Shutdown() {
    std::vector<MCWinHttp*> stopping;
    {
        ZRAutoLock guard(lock_);
        closing_ = true;
        stopping.swap(active_);
        for (MCWinHttp* r : stopping) SetEventHandle(r->StopEvent().Get());
    }
    for (MCWinHttp* r : stopping) r->SetSink(nullptr);
    // A Finish that took its request off the active list before closing
    // queues it and may start the worker: let it, so that nothing is queued
    // or started once the worker is stopped below.
    for (;;) {
        {
            ZRAutoLock guard(lock_);
            if (finishing_ == 0) {
                finished_.insert(finished_.end(), stopping.begin(), stopping.end());
                break;
            }
        }
        ZRSleep(1);
    }
    // The worker ends after the requests in its hands; what it leaves is
    // deleted here.
    StopWorker();
    DeleteFinished();
}

void MCWinHttpManager::ProcessOneTask() {
    DeleteFinished();
}

bool MCWinHttpManager::OnWorkerIdle() {
    ZRAutoLock guard(lock_);
    if (!finished_.empty()) return false;
    // Clearing the running flag under the lock makes a Finish that comes
    // next start a new worker instead of signalling one that is ending.
    running_ = false;
    return true;
}

void MCWinHttpManager::DeleteFinished() {
    for (;;) {
        std::vector<MCWinHttp*> batch;
        {
            ZRAutoLock guard(lock_);
            batch.swap(finished_);
        }
        if (batch.empty()) return;
        // Without the lock: a destructor waits for the request's thread,
        // which may still be inside its own Finish call.
        for (MCWinHttp* request : batch) delete request;
    }
}

std::size_t MCWinHttpManager::ActiveCount() {
    ZRAutoLock guard(lock_);
    return active_.size();
}

std::size_t MCWinHttpManager::FinishedCount() {
    ZRAutoLock guard(lock_);
    return finished_.size();
}

}  // namespace Korvane
