#pragma once
// What consecutive transfers share, so that a request restarted on its
// thread, or a new request to the same server, finds an open connection.
//
// libcurl keeps idle connections in the multi handle that ran the transfer.
// A multi handle may pass between threads but serves one thread at a time,
// so finished transfers hand theirs back to a process-wide pool and the next
// transfer to the same origin takes it again, with its open connections. A
// connection whose transfer ended early (stopped, refused, timed out) is
// closed by libcurl when the transfer is removed, so it never comes back
// into use in a bad state. Idle handles are closed after a short time: the
// pool serves bursts (a chapter chain, ten readers), not an idle program.
//
// The DNS cache and TLS sessions sit in one share object locked per kind of
// data. Cookies are not shared: our own cookie store is the only one.

#include <curl/curl.h>

#include <chrono>
#include <string>

namespace Korvane::platform {

// The process-wide share (DNS cache, TLS sessions); null if libcurl cannot make one.
CURLSH* SharedTransferData();

// Idle multi handles are closed this long after their last transfer.
inline constexpr std::chrono::milliseconds kIdleTransferHandleLife{250};

// A multi handle held by one transfer from construction to destruction.
class PooledMultiHandle {
public:
    // `origin` ("http://host:port") picks an idle handle that last talked to it.
    explicit PooledMultiHandle(std::string origin);
    ~PooledMultiHandle();
    PooledMultiHandle(const PooledMultiHandle&) = delete;
    PooledMultiHandle& operator=(const PooledMultiHandle&) = delete;

    CURLM* Get() const { return multi_; }
    // The handle is closed instead of going back (after an engine failure).
    void Discard() { keep_ = false; }

private:
    std::string origin_;
    CURLM* multi_ = nullptr;
    bool keep_ = true;
};

}  // namespace Korvane::platform
