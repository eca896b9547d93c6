// A start page's request to the service (window.external.gotoUrl): a GET of
// the service's address followed by the page's path, with the host tag and
// request type 10. One at a time: a new path retires the request still
// running. The reply's JSON text is kept (ReplyText) and the window hears of
// it with 2025 (wParam 6), which hands it to the ranking page's
// "successCallback".
//
// Send and Retire on the UI thread; the reply arrives on the request's thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "platform/gui/Window.h"

namespace Korvane {

// 2025 with this wParam: a page request was answered.
inline constexpr platform::WParam kEnginePageReply = 6;

class MCPageRequest : public IWinHttp {
public:
    static constexpr std::int32_t kRequestType = 10;

    // `window` hears of each reply; none: the reply is only kept.
    explicit MCPageRequest(platform::HWindow window = nullptr) : window_(window) {}
    // Retires the request still running.
    ~MCPageRequest() override;
    MCPageRequest(const MCPageRequest&) = delete;
    MCPageRequest& operator=(const MCPageRequest&) = delete;

    void SetWindow(platform::HWindow window) { window_ = window; }
    // Retires the running request, then asks for the path (which begins
    // with "/"); an empty path asks nothing.
    void Send(const std::wstring& path);
    // The running request ends without its reply reaching the window.
    void Retire();
    bool IsRunning();
    // The last reply's JSON, compact, as wide text (empty when the body was
    // no JSON).
    std::wstring ReplyText();

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, std::int32_t, double) override {}

private:
    platform::HWindow window_;
    ZRLock lock_;
    MCWinHttp* PendingPageRequest = nullptr;
    std::wstring replyText_;
};

}  // namespace Korvane
