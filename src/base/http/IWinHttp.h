// Reply sink of an HTTP request.
#pragma once

#include <cstdint>
#include <string>

namespace Korvane {

class MCWinHttp;
class ZRHandle;

class IWinHttp {
public:
    // Called on the request thread, with the request's lock held, at the end
    // of a run and again at the end of each restart. `failed` is true when
    // the last attempt failed. The sink may wait on or signal the request's
    // stop event through `stopEvent`. A non-empty result is an address the
    // same request fetches next by GET (a restart); an empty result ends the
    // run. After its last OnHttpComplete the owner must not touch a request
    // that finishes by itself (auto-finish): the manager may delete it.
    //
    // An owner that may be destroyed while its request runs keeps the
    // request pointer until the very end of the last OnHttpComplete (clearing
    // it there, under its own lock) and calls MCWinHttpManager::Finish on a
    // pointer it still holds in its destructor: Finish waits for a sink call
    // in progress, so the owner never goes away under its own callback.
    virtual std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) = 0;
    // Called on the request thread, with the request's lock held, for each
    // chunk of the body: percent of Content-Length (0 without one) and the
    // average rate in kilobytes per second.
    virtual void OnHttpProgress(MCWinHttp* request, int32_t percent, double kbPerSecond) = 0;
    virtual ~IWinHttp() = default;
};

}  // namespace Korvane
