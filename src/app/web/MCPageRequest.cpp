#include "app/web/MCPageRequest.h"

#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "service/ServiceRequests.h"
#include "sites/PendingRequest.h"

namespace Korvane {

MCPageRequest::~MCPageRequest() {
    Retire();
}

void MCPageRequest::Retire() {
    DetachPendingRequest(lock_, PendingPageRequest);
}

bool MCPageRequest::IsRunning() {
    ZRAutoLock guard(lock_);
    return PendingPageRequest != nullptr;
}

void MCPageRequest::Send(const std::wstring& path) {
    Retire();
    if (path.empty()) return;
    MCWinHttp* request = NewServiceRequest(this, kRequestType);
    {
        ZRAutoLock guard(lock_);
        PendingPageRequest = request;
    }
    ZRSingleton<MCWinHttpManager>::Instance().Start(request, StartPageRequestUrl(path));
}

std::wstring MCPageRequest::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    const PendingRequestRelease release(lock_, PendingPageRequest, request);
    if (failed) return {};
    // The body's JSON in its compact form; the page parses it itself, and
    // leaves out the entries it cannot read.
    std::wstring text = AnsiToWide(JsonUtf8ToAnsi(request->GetBodyText()));
    ui_.Post([text = std::move(text)](MCPageRequest& page) {
        page.replyText_ = text;
        if (page.onReply_) page.onReply_(text);
    });
    return {};
}

}  // namespace Korvane
