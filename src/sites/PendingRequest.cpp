#include "sites/PendingRequest.h"

#include <utility>

#include "base/ZRSingleton.h"
#include "base/http/MCWinHttpManager.h"

namespace Korvane {

MCWinHttpManager& RequestManager() {
    return ZRSingleton<MCWinHttpManager>::Instance();
}

void DetachPendingRequest(ZRLock& lock, MCWinHttp*& pending) {
    MCWinHttp* request = nullptr;
    {
        ZRAutoLock guard(lock);
        std::swap(request, pending);
    }
    if (request) RequestManager().Finish(request);
}

void ReleasePendingRequest(ZRLock& lock, MCWinHttp*& pending, MCWinHttp* request) {
    ZRAutoLock guard(lock);
    if (pending == request) pending = nullptr;
}

}  // namespace Korvane
