// The web view of the main window's start pages: ranking, categories and
// the search index (pages of the resource pack in the data folder's
// "model" folder). Pages reach the program through six window.external
// names, forwarded to the owner's IBookWeb; once the category page has
// loaded, it is handed the service's static page address. A page whose
// engine ended comes back (MCPageRecovery).
//
// UI thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/web/IBookWeb.h"
#include "app/web/MCPageRecovery.h"
#include "ui/core/ZRUiLink.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace Korvane {

// window.external names of the start pages.
enum MCBookWebId {
    kBookWebSearch = 300,
    kBookWebBackPrevious = 301,
    kBookWebSearchEx = 302,
    kBookWebCategoryHtml = 303,
    kBookWebGotoUrl = 304,
    kBookWebGotoBook = 305,
};

class MCBookWeb : public ZRWebBrowser, public IZRExternal {
public:
    static constexpr int kClassId = UICLASS_BOOKWEB;

    MCBookWeb();
    ~MCBookWeb() override;

    int GetClass() const override;
    void* GetInterface(int id) override;
    void Init() override;
    void OnDocumentComplete(ZRBrowserFrame frame, const std::wstring& url) override;
    // The page engine ended: the page loads again, once; ended again soon
    // after, the page saying it could not be shown, whose "重试" loads it
    // again (MCPageRecovery).
    void OnEngineEnded(platform::EngineEnd reason) override;

    bool GetIdOfName(const std::wstring& name, int* id) override;
    std::int32_t Invoke(int id, std::uint16_t flags, const std::vector<ZRScriptValue>& arguments,
                        ZRScriptValue* result) override;

    // The owner; not owned. Calls before it is set do nothing.
    void SetSink(IBookWeb* sink) { owner_ = sink; }
    // The service's static page address, read when the category page has
    // loaded (the main window's, empty for none).
    void SetStaticDomain(std::function<std::wstring()> domain) {
        staticDomain_ = std::move(domain);
    }
    // Told when a page has loaded into the view (the top-level document,
    // with an owner set); none when empty.
    void SetPageLoaded(std::function<void(MCBookWeb&)> loaded) { pageLoaded_ = std::move(loaded); }

private:
    IBookWeb* owner_ = nullptr;
    std::function<std::wstring()> staticDomain_;
    std::function<void(MCBookWeb&)> pageLoaded_;
    MCPageRecovery recovery_;
    // Loads are started after the page's call in progress has returned.
    ZRUiLink<MCBookWeb> ui_{this};
};

}  // namespace Korvane
