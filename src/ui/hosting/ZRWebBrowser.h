// The web browser control: an ActiveX host that always shows a web view. It
// navigates, reports the view's events through virtual handlers that web
// views of the programs override, calls the page's script functions, and
// hands pages the owner's object as window.external.
//
// A derived view sets its host settings (the enable flags) and its
// window.external object (SetExternal) before it calls this Init.
//
// UI thread only, except GetLocationUrl.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ui/hosting/ZRActiveX.h"

namespace Korvane {

// Identity of the frame an event is about: GetBrowserFrame() for the top
// frame, null for a sub-frame.
using ZRBrowserFrame = const void*;

// Command ids of OnCommandStateChange.
inline constexpr long CSC_NAVIGATEFORWARD = 1;
inline constexpr long CSC_NAVIGATEBACK = 2;

// How a window.external name is matched against an owner's table.
enum class ZRNameMatch {
    Exact,         // the same text
    NoCase,        // the same text, letter case aside
    NoCaseShorter  // letter case aside, over the length of the shorter of the two texts
};

struct ZRExternalName {
    const wchar_t* name;
    int id;
};

// The first entry of `table` (in its order) that `name` matches under the
// rule; false when none does.
bool ZRLookupExternalName(const ZRExternalName* table, std::size_t count, ZRNameMatch rule,
                          const std::wstring& name, int* id);

class ZRWebBrowser : public ZRActiveX, public ITabKeyTarget {
public:
    ZRWebBrowser();
    ~ZRWebBrowser() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override;
    // Gives the view the keyboard (the control becomes the window's focus).
    void SetFocus() override;
    // Tab is the page's while the view has the keyboard: it moves between
    // the page's own fields. Past the last one (Shift+Tab: the first) the
    // window's next (previous) control gets the focus; the control is a tab
    // stop, and Tab into it gives the view the keyboard on the page's first
    // field (Shift+Tab: its last).
    bool WantsTab() const override;
    void TabbedInto(bool forward) override;

    // --- events (base behaviour: nothing, except OnNavigateError) -----------
    virtual void OnStatusTextChange(const std::wstring& text);
    // progress of progressMax; the top frame's estimate.
    virtual void OnProgressChange(long progress, long progressMax);
    virtual void OnCommandStateChange(long command, bool enable);
    virtual void OnTitleChange(const std::wstring& title);
    virtual void OnNavigateComplete2(ZRBrowserFrame frame, const std::wstring& url);
    // statusCode: the HTTP status (404...) or a platform::kNavigateError code.
    // Sets the navigate-error flag. cancel = true: the server's error page is
    // not shown and the previous page stays (after a failure to connect it
    // stays anyway).
    virtual void OnNavigateError(ZRBrowserFrame frame, const std::wstring& url,
                                 const std::wstring& targetFrame, long statusCode, bool& cancel);
    // frame: GetBrowserFrame() for the view's own page, null for a
    // sub-frame (iframe, about:srcdoc). cancel = true stops the navigation.
    virtual void OnBeforeNavigate2(ZRBrowserFrame frame, const std::wstring& url, long flags,
                                   const std::wstring& targetFrame, bool& cancel);
    // Once per load of the top frame's document.
    virtual void OnDocumentComplete(ZRBrowserFrame frame, const std::wstring& url);
    // A page asks for a new window; cancel = true drops it, otherwise the
    // address opens in the desktop's browser.
    virtual void OnNewWindow2(bool& cancel);
    virtual void OnNewWindow3(bool& cancel, long flags, const std::wstring& contextUrl,
                              const std::wstring& url);
    // The engine's process that ran the page ended (it crashed, was killed
    // or went over its memory limit): the view has no document and shows
    // nothing new until it navigates again (Navigate or Reload start a new
    // process).
    virtual void OnEngineEnded(platform::EngineEnd reason);

    // --- operations ------------------------------------------------------------
    // Loads an address; an absolute file path is shown as that file.
    void NavigateUrl(const std::wstring& address);
    void Navigate(const std::wstring& address) { NavigateUrl(address); }
    // Loads the page shown (or being loaded) again.
    void Reload();
    // The address of the document shown; empty without one. Safe from any
    // thread (a copy kept by the UI thread).
    std::wstring GetLocationUrl() const;
    bool HasDocument() const;
    ZRBrowserFrame GetBrowserFrame() const { return webView_.get(); }
    // 1 when the last navigation started by NavigateUrl failed.
    int GetNavigateError() const { return navigateError_; }

    // Calls the page's global function `name` with the texts. As with the
    // browser this control was first written for, the texts are given last
    // parameter first: the function receives them in reverse order (called
    // with a, b, c, it sees c as its first parameter). UI_E_NOTIMPL without a
    // document; otherwise UI_S_OK once the call is on its way: the page runs
    // it after the current handler returns. `done` gets UI_S_OK and the
    // function's return value when it ran, UI_E_FAIL when the page has no
    // function of that name or it threw. This is also how a view reads its
    // document (scroll position, sizes): through a page function that
    // returns the value.
    using ScriptDone = std::function<void(std::int32_t result, const ZRScriptValue& value)>;
    std::int32_t CallScriptFunction(const std::wstring& name,
                                    const std::vector<std::wstring>& texts, ScriptDone done = {});

private:
    class Sink;
    void SetLocationCache(const std::wstring& url);
    void OnFocusLeaves(bool forward);

    std::unique_ptr<Sink> sink_;
    int navigateError_ = 0;
    mutable std::mutex locationLock_;
    std::wstring location_;
};

}  // namespace Korvane
