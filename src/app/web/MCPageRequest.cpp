#include "app/web/MCPageRequest.h"

#include "app/web/JsonLoneSurrogates.h"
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

std::wstring MCPageRequest::ReplyText() {
    ZRAutoLock guard(lock_);
    return replyText_;
}

std::wstring MCPageRequest::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    if (!failed) {
        // The body's JSON in its compact form; the page parses it itself.
        // Half a surrogate pair in one entry leaves the others readable.
        std::wstring text =
            AnsiToWide(JsonUtf8ToAnsi(MendLoneSurrogateEscapes(request->GetBodyText())));
        {
            ZRAutoLock guard(lock_);
            replyText_ = text;
        }
        ui_.Post([text = std::move(text)](MCPageRequest& page) {
            if (page.onReply_) page.onReply_(text);
        });
    }
    ReleasePendingRequest(lock_, PendingPageRequest, request);
    return {};
}

}  // namespace Korvane
