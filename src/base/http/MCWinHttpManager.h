// The process-wide owner of running HTTP requests: starts, cancels and
// finishes them, and deletes finished requests on its worker thread, so that
// no request thread and no UI thread ever blocks on deleting a request. The
// worker is woken by the first request queued on an empty list, lets more
// gather for a few milliseconds, deletes all that are queued, and ends after
// a second without work.
//
// Ownership: a request in the active list is owned by its owner but must not
// be deleted by it; once Finish (or Shutdown) has moved it to the finished
// list it belongs to the manager, which deletes it. A request never started
// through the manager, or run with auto-finish off, stays with its owner.
// Reach it through ZRSingleton<MCWinHttpManager>::Instance().
#pragma once

#include <vector>

#include "base/ZRLock.h"
#include "base/http/MCWinHttp.h"
#include "base/http/ZRTaskList.h"

namespace Korvane {

class MCWinHttpManager : public ZRTaskList {
public:
    MCWinHttpManager();
    // Runs Shutdown when it has not run (so that no request thread outlives
    // the manager), then stops the worker.
    ~MCWinHttpManager() override;

    // Lists the request and starts it on url (a POST by "url|a=1&b=2").
    // After Shutdown the request is deleted at once and never runs. Null or
    // already active: nothing.
    void Start(MCWinHttp* request, const std::wstring& url);
    // Signals the stop event of an active request. It stops at its next stop
    // check and delivers no completion; with auto-finish its thread then
    // hands it to Finish.
    void Cancel(MCWinHttp* request);
    // Detaches an active request: stops it, clears its sink (after this
    // returns no sink call starts) and queues it for deletion. A request
    // that is not active: nothing, so calling it twice is harmless.
    void Finish(MCWinHttp* request);
    bool IsActive(MCWinHttp* request);
    // Stops and detaches every active request, deletes every queued one, and
    // returns when all are deleted. Afterwards Start deletes what it is given.
    void Shutdown();

    // Deletes every queued request (on the worker).
    void ProcessOneTask() override;

    // For tests and diagnostics.
    std::size_t ActiveCount();
    std::size_t FinishedCount();

protected:
    bool OnWorkerIdle() override;

private:
    // Deletes queued requests until the finished list is empty.
    void DeleteFinished();

    std::vector<MCWinHttp*> active_;
    std::vector<MCWinHttp*> finished_;
    ZRLock lock_;
    bool closing_ = false;
    int finishing_ = 0;  // Finish calls between their two uses of the lock
};

}  // namespace Korvane
