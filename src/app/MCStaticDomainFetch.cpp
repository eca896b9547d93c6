#include "app/MCStaticDomainFetch.h"

#include "app/ZRTomelWnd.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "service/ServiceRequests.h"

namespace Korvane {

namespace {
// The request type of the static-address request (its row of the
// service's request table).
constexpr std::int32_t kStaticDomainRequest = 1;
}  // namespace

MCStaticDomainFetch::MCStaticDomainFetch(ZRTomelWnd* window) : window_(window) {}

MCStaticDomainFetch::~MCStaticDomainFetch() {
    MCWinHttp* request = nullptr;
    {
        ZRAutoLock guard(&lock_);
        request = request_;
    }
    if (request) ZRSingleton<MCWinHttpManager>::Instance().Finish(request);
}

void MCStaticDomainFetch::Start() {
    ZRAutoLock guard(&lock_);
    if (request_) return;
    request_ = NewServiceRequest(this, kStaticDomainRequest);
    ZRSingleton<MCWinHttpManager>::Instance().Start(request_, StaticDomainUrl());
}

std::wstring MCStaticDomainFetch::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    std::wstring address;
    if (!failed) address = StaticDomainFromBody(request->GetBodyTextView());
    window_.Post([address = std::move(address)](ZRTomelWnd& window) mutable {
        window.SetStaticDomain(std::move(address));
    });
    ZRAutoLock guard(&lock_);
    request_ = nullptr;
    return {};
}

}  // namespace Korvane
