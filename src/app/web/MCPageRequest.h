// A start page's request to the service (window.external.gotoUrl): a GET of
// the service's address followed by the page's path, with the host tag and
// request type 10. One at a time: a new path retires the request still
// running. The reply's JSON text travels from the request's thread to the
// UI thread inside the posted call (ZRUiLink); there it is kept (ReplyText)
// and handed to the reply handler, which hands it to the ranking page's
// "successCallback". A request that fails (no connection, an error status,
// the time ran out, a body that is no JSON) tells the failure handler its
// path instead, which the page hears through "failCallback"; so does a
// body past the bounds of every service reply (WithinReplyBounds), which is
// never parsed. Only the path asked for last is answered: what a retired
// request posted is dropped on the UI thread.
//
// Send, Retire, OnReply, OnFailure and ReplyText on the UI thread; the reply
// arrives on the request's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "ui/core/ZRUiLink.h"

namespace Korvane {

class MCPageRequest : public IWinHttp {
public:
    static constexpr std::int32_t kRequestType = 10;
    using ReplyHandler = std::function<void(const std::wstring& reply)>;
    using FailureHandler = std::function<void(const std::wstring& path)>;

    MCPageRequest() = default;
    // Retires the request still running.
    ~MCPageRequest() override;
    MCPageRequest(const MCPageRequest&) = delete;
    MCPageRequest& operator=(const MCPageRequest&) = delete;

    // Takes each reply on the UI thread, after the request's thread got it
    // (never once this object is gone); none: the reply is only kept.
    void OnReply(ReplyHandler handler) { onReply_ = std::move(handler); }
    // Takes the path of each request that failed, on the UI thread as above.
    void OnFailure(FailureHandler handler) { onFailure_ = std::move(handler); }
    // Retires the running request, then asks for the path (which begins
    // with "/"); an empty path asks nothing.
    void Send(const std::wstring& path);
    // The running request ends without its reply reaching the handler.
    void Retire();
    bool IsRunning();
    // The last reply that reached the UI thread: its JSON, compact, as wide
    // text.
    const std::wstring& ReplyText() const { return replyText_; }

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, std::int32_t, double) override {}

private:
    // What the request's thread hands to the UI thread.
    void Answer(std::uint64_t sent, bool failed, const std::wstring& text);

    ZRLock lock_;  // PendingPageRequest, pendingPath_, pendingSent_
    MCWinHttp* PendingPageRequest = nullptr;
    std::wstring pendingPath_;
    std::uint64_t pendingSent_ = 0;  // the number of the send that started it
    std::uint64_t sent_ = 0;         // UI thread: sends and retirements so far
    std::wstring replyText_;         // UI thread
    ReplyHandler onReply_;           // UI thread
    FailureHandler onFailure_;       // UI thread

    ZRUiLink<MCPageRequest> ui_{this};
};

}  // namespace Korvane
