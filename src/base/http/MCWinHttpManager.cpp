#include "base/http/MCWinHttpManager.h"

#include <algorithm>

namespace Korvane {

MCWinHttpManager::MCWinHttpManager() = default;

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
        SetEventHandle(request->StopEvent().Get());
    }
    // Outside the manager lock: this waits for a sink call in progress.
    request->SetSink(nullptr);
    ZRAutoLock guard(lock_);
    finished_.push_back(request);
    EnsureWorker();
    SignalTask();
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
    {
        ZRAutoLock guard(lock_);
        finished_.insert(finished_.end(), stopping.begin(), stopping.end());
        if (!finished_.empty()) {
            EnsureWorker();
            SignalTask();
        } else if (running_) {
            SignalStop();
        }
    }
    // The worker ends by itself once the finished list is empty.
    JoinWorker();
}

void MCWinHttpManager::ProcessOneTask() {
    MCWinHttp* request = nullptr;
    {
        ZRAutoLock guard(lock_);
        if (!finished_.empty()) {
            request = finished_.front();
            finished_.erase(finished_.begin());
        }
    }
    // Without the lock: the destructor waits for the request's thread, which
    // may still be inside its own Finish call.
    delete request;
    ZRAutoLock guard(lock_);
    if (!finished_.empty()) {
        SignalTask();
    } else {
        // Nothing left: the worker ends. Clearing the running flag here,
        // under the lock, makes a Finish that comes next start a new worker
        // instead of signalling one that is about to end.
        running_ = false;
        SignalStop();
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
