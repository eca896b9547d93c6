// The resource-pack upgrade over the service, run once per start in the
// background: asks the service for a newer pack (stage 0), downloads it on
// the same request (stage 1) and installs it when its version is higher.
// Every failure leaves the installed pack as it was.
//
// The reply work, installation and extraction included, runs on the
// request's thread.
#pragma once

#include <string>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"

namespace Korvane {

class MCWinHttp;

class MCRunChecker : public IWinHttp {
public:
    // The installation's pack and data folder.
    MCRunChecker();
    MCRunChecker(std::wstring packPath, std::wstring dataFolder);
    // Detaches a request still running (no reply reaches the checker after).
    ~MCRunChecker() override;
    MCRunChecker(const MCRunChecker&) = delete;
    MCRunChecker& operator=(const MCRunChecker&) = delete;

    // Stage 0: asks the service with the installed pack's version. True.
    bool CheckResourcePack();
    // True while a request of the checker runs.
    bool IsRunning();

    // Stage 0: a reply holding "http" is the pack's address (an https one is
    // required), fetched next on the same request without the host tag.
    // Stage 1: a 302 answer is followed to its https Location, at most
    // kMaxRedirects times in one check (each of those requests follows at
    // most 10 redirections itself). Both addresses come from outside and are
    // fetched as GETs: a "|" in them never starts a form body. A downloaded archive
    // "TempResource.zip" is unpacked into a folder of its own (refused whole when it would unpack
    // to more than a pack may hold) and its first file installed as the pack when it is newer.
    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

private:
    std::wstring OnAddress(MCWinHttp* request);
    void OnDownload(MCWinHttp* request);

    static constexpr int kMaxRedirects = 5;

    const std::wstring packPath_;
    const std::wstring dataFolder_;
    ZRLock lock_;
    MCWinHttp* request_ = nullptr;
    int redirects_ = 0;  // 302 answers followed in the current check
};

}  // namespace Korvane
