#include "app/web/MCPageRequest.h"

#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "service/MCServiceReply.h"
#include "service/ServiceRequests.h"
#include "sites/PendingRequest.h"

namespace Korvane {

MCPageRequest::~MCPageRequest() {
    Retire();
}

void MCPageRequest::Retire() {
    ++sent_;  // what the request posted before it was detached is dropped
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
        pendingPath_ = path;
        pendingSent_ = sent_;
    }
    ZRSingleton<MCWinHttpManager>::Instance().Start(request, StartPageRequestUrl(path));
}

std::wstring MCPageRequest::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    const PendingRequestRelease release(lock_, PendingPageRequest, request);
    std::wstring text;
    if (!failed) {
        // The body's JSON in its compact form; the page parses it itself, and
        // leaves out the entries it cannot read. A body that is no JSON (a
        // login page put in the service's place, a cut reply) is a failure,
        // and so is one past the bounds of every service reply, unparsed.
        const std::string_view body = request->GetBodyTextView();
        if (WithinReplyBounds(body)) text = AnsiToWide(JsonUtf8ToAnsi(body));
        failed = text.empty();
    }
    ZRAutoLock guard(lock_);
    if (request == PendingPageRequest) {
        if (failed) text = pendingPath_;
        ui_.Post([sent = pendingSent_, failed, text = std::move(text)](MCPageRequest& page) {
            page.Answer(sent, failed, text);
        });
    }
    return {};
}

void MCPageRequest::Answer(std::uint64_t sent, bool failed, const std::wstring& text) {
    if (sent != sent_) return;  // a later path was asked for, or the request retired
    if (failed) {
        if (onFailure_) onFailure_(text);
        return;
    }
    replyText_ = text;
    if (onReply_) onReply_(text);
}

}  // namespace Korvane
