// The request an owner (reader, searcher, update check, downloader) keeps
// while it runs, held in one field guarded by the owner's lock.
#pragma once

#include "base/ZRLock.h"

namespace Korvane {

class MCWinHttp;
class MCWinHttpManager;

// The process-wide request manager that every request of the engine runs on.
MCWinHttpManager& RequestManager();

// Empties the field under the owner's lock and detaches the request outside
// it: detaching waits for a reply in progress, which may take that lock.
// No reply reaches the owner afterwards.
void DetachPendingRequest(ZRLock& lock, MCWinHttp*& pending);

// At a request's last reply, after which it finishes by itself: empties the
// field when it still holds that request.
void ReleasePendingRequest(ZRLock& lock, MCWinHttp*& pending, MCWinHttp* request);

// ReleasePendingRequest when the scope of a request's last reply is left,
// whichever way it is left.
class PendingRequestRelease {
public:
    PendingRequestRelease(ZRLock& lock, MCWinHttp*& pending, MCWinHttp* request)
        : lock_(lock), pending_(pending), request_(request) {}
    ~PendingRequestRelease() { ReleasePendingRequest(lock_, pending_, request_); }
    PendingRequestRelease(const PendingRequestRelease&) = delete;
    PendingRequestRelease& operator=(const PendingRequestRelease&) = delete;

private:
    ZRLock& lock_;
    MCWinHttp*& pending_;
    MCWinHttp* request_;
};

}  // namespace Korvane
