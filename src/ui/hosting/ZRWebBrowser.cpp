#include "ui/hosting/ZRWebBrowser.h"

#include <algorithm>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {

using namespace platform;

bool ZRLookupExternalName(const ZRExternalName* table, std::size_t count, ZRNameMatch rule,
                          const std::wstring& name, int* id) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring_view entry(table[i].name);
        std::size_t n = std::min(entry.size(), name.size());
        bool match;
        if (rule == ZRNameMatch::Exact) {
            match = entry == name;
        } else {
            if (rule == ZRNameMatch::NoCase && entry.size() != name.size()) continue;
            match = true;
            for (std::size_t k = 0; k < n && match; ++k) {
                match = FoldCase(entry[k]) == FoldCase(name[k]);
            }
        }
        if (match) {
            if (id) *id = table[i].id;
            return true;
        }
    }
    return false;
}

// Turns the view's events into the control's handlers and its bridge calls
// into calls of the window.external object.
class ZRWebBrowser::Sink final : public IWebViewEvents {
public:
    explicit Sink(ZRWebBrowser* owner) : owner_(owner) {}

    bool OnBeforeNavigate(const std::wstring& uri, const std::wstring& frameName,
                          bool mainFrame) override {
        bool cancel = false;
        owner_->OnBeforeNavigate2(mainFrame ? owner_->GetBrowserFrame() : nullptr, uri, 0,
                                  frameName, cancel);
        return cancel;
    }
    void OnNavigateComplete(const std::wstring& uri) override {
        owner_->SetLocationCache(uri);
        owner_->OnNavigateComplete2(owner_->GetBrowserFrame(), uri);
    }
    void OnDocumentComplete(const std::wstring& uri) override {
        owner_->OnDocumentComplete(owner_->GetBrowserFrame(), uri);
    }
    bool OnNavigateError(const std::wstring& uri, int statusCode) override {
        bool cancel = false;
        owner_->OnNavigateError(owner_->GetBrowserFrame(), uri, L"", statusCode, cancel);
        return cancel;
    }
    void OnLocationChange(const std::wstring& uri) override { owner_->SetLocationCache(uri); }
    void OnTitleChange(const std::wstring& title) override { owner_->OnTitleChange(title); }
    void OnProgressChange(int progress, int progressMax) override {
        owner_->OnProgressChange(progress, progressMax);
    }
    void OnStatusTextChange(const std::wstring& text) override { owner_->OnStatusTextChange(text); }
    void OnCommandStateChange(int command, bool enabled) override {
        owner_->OnCommandStateChange(command, enabled);
    }
    bool OnNewWindow(const std::wstring& uri, const std::wstring& referrer) override {
        bool cancel = false;
        owner_->OnNewWindow2(cancel);
        if (!cancel) owner_->OnNewWindow3(cancel, 0, referrer, uri);
        return cancel;
    }
    BridgeResult OnBridgeCall(const std::wstring& name, bool propertyGet,
                              const std::vector<ScriptValue>& arguments,
                              ScriptValue* result) override {
        IZRExternal* external = owner_->GetExternal();
        int id = 0;
        if (!external || !external->GetIdOfName(name, &id)) return BridgeResult::Unknown;
        const std::int32_t hr = external->Invoke(
            id, propertyGet ? UI_DISPATCH_PROPERTYGET : UI_DISPATCH_METHOD, arguments, result);
        return hr >= 0 ? BridgeResult::Handled : BridgeResult::Unknown;
    }
    void OnEngineEnded(EngineEnd reason) override { owner_->OnEngineEnded(reason); }
    void OnFocusLeaves(bool forward) override { owner_->OnFocusLeaves(forward); }

private:
    ZRWebBrowser* owner_;
};

ZRWebBrowser::ZRWebBrowser() : sink_(std::make_unique<Sink>(this)) {
    SetFlag(UIFLAG_TABSTOP, true);
}

ZRWebBrowser::~ZRWebBrowser() {
    if (webView_) webView_->SetEvents(nullptr);
    ReleaseControl();
}

int ZRWebBrowser::GetClass() const {
    return UICLASS_WEBBROWSER;
}

void* ZRWebBrowser::GetInterface(int id) {
    if (id == UICLASS_WEBBROWSER) return this;
    return ZRActiveX::GetInterface(id);
}

void ZRWebBrowser::Init() {
    if (delayCreate_) {
        if (!created_ && !clsid_.empty()) DoCreateControl();
        delayCreate_ = false;
    }
    // The paint manager runs Init again whenever a listener is added: a
    // browser that is already there keeps its page.
    if (!(webView_ && clsid_ == kWebBrowserClsid)) CreateControl(kWebBrowserClsid);
    if (webView_) webView_->SetEvents(sink_.get());
}

void ZRWebBrowser::SetFocus() {
    if (manager_) manager_->SetFocus(this, true);
    if (hostWindow_) platform::SetFocus(hostWindow_);
}

bool ZRWebBrowser::WantsTab() const {
    return hostWindow_ && platform::GetFocus() == hostWindow_;
}

void ZRWebBrowser::TabbedInto(bool forward) {
    if (!hostWindow_ || !webView_) return;
    platform::SetFocus(hostWindow_);
    if (platform::GetFocus() == hostWindow_) webView_->FocusByTab(forward);
}

// The page gave the keyboard back: Tab goes on from this control in the
// window's order (back into this page when it is the window's only stop).
void ZRWebBrowser::OnFocusLeaves(bool forward) {
    if (!manager_ || !IsVisible() || !IsEnabled()) return;
    manager_->SetFocus(this, false);
    manager_->MoveTabFocus(forward);
}

void ZRWebBrowser::OnStatusTextChange(const std::wstring&) {}
void ZRWebBrowser::OnProgressChange(long, long) {}
void ZRWebBrowser::OnCommandStateChange(long, bool) {}
void ZRWebBrowser::OnTitleChange(const std::wstring&) {}
void ZRWebBrowser::OnNavigateComplete2(ZRBrowserFrame, const std::wstring&) {}
void ZRWebBrowser::OnNavigateError(ZRBrowserFrame, const std::wstring&, const std::wstring&, long,
                                   bool&) {
    navigateError_ = 1;
}
void ZRWebBrowser::OnBeforeNavigate2(ZRBrowserFrame, const std::wstring&, long, const std::wstring&,
                                     bool&) {}
void ZRWebBrowser::OnDocumentComplete(ZRBrowserFrame, const std::wstring&) {}
void ZRWebBrowser::OnNewWindow2(bool&) {}
void ZRWebBrowser::OnNewWindow3(bool&, long, const std::wstring&, const std::wstring&) {}
void ZRWebBrowser::OnEngineEnded(platform::EngineEnd) {}

void ZRWebBrowser::NavigateUrl(const std::wstring& address) {
    navigateError_ = 0;
    if (webView_) webView_->LoadUri(AddressToUri(address));
}

void ZRWebBrowser::Reload() {
    navigateError_ = 0;
    if (webView_) webView_->Reload();
}

std::wstring ZRWebBrowser::GetLocationUrl() const {
    std::lock_guard<std::mutex> lock(locationLock_);
    return location_;
}

void ZRWebBrowser::SetLocationCache(const std::wstring& url) {
    std::lock_guard<std::mutex> lock(locationLock_);
    location_ = url;
}

bool ZRWebBrowser::HasDocument() const {
    return webView_ && webView_->HasDocument();
}

std::int32_t ZRWebBrowser::CallScriptFunction(const std::wstring& name,
                                              const std::vector<std::wstring>& texts,
                                              ScriptDone done) {
    if (!HasDocument()) return UI_E_NOTIMPL;
    // The texts are given last parameter first: this is the one place where
    // their order turns round.
    std::vector<std::wstring> parameters(texts.rbegin(), texts.rend());
    WebView::CallDone finished;
    if (done) {
        finished = [done = std::move(done)](bool ok, const ScriptValue& value) {
            done(ok ? UI_S_OK : UI_E_FAIL, value);
        };
    }
    return webView_->CallFunction(name, parameters, std::move(finished)) ? UI_S_OK : UI_E_NOTIMPL;
}

}  // namespace Korvane
