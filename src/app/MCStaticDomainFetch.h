// The start-up's question for the service's static page address, asked on a
// request thread so that the main window shows at once; the answer reaches
// the window on the UI thread (ZRTomelWnd::SetStaticDomain). A window that is
// gone by then gets nothing.
//
// Lock: lock_ guards request_, which is cleared at the end of the request's
// last OnHttpComplete; the destructor hands a request it still holds to
// MCWinHttpManager::Finish, which waits for a callback in progress.
#pragma once

#include <string>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

class MCWinHttp;
class ZRTomelWnd;

class MCStaticDomainFetch : public IWinHttp {
public:
    explicit MCStaticDomainFetch(ZRTomelWnd* window);
    ~MCStaticDomainFetch() override;
    MCStaticDomainFetch(const MCStaticDomainFetch&) = delete;
    MCStaticDomainFetch& operator=(const MCStaticDomainFetch&) = delete;

    // UI thread. Starts the request through the process's request manager.
    void Start();

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

private:
    ZRLock lock_;
    MCWinHttp* request_ = nullptr;
    ZRUiLink<ZRTomelWnd> window_;
};

}  // namespace Korvane
