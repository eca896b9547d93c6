// What a web view of the main program does when the engine that showed its
// page ended (ZRWebBrowser::OnEngineEnded): it loads that page again, once;
// when the engine ends again soon after (ZREngineRecovery), the program's
// page saying the page could not be shown comes instead (ServiceDownPage.h,
// MCDownPage::Page), and its "重试" loads the page again. A view that showed
// nothing yet is left as it is.
//
//     MCPageRecovery recovery_;
//     void OnEngineEnded(platform::EngineEnd reason) override {
//         recovery_.OnEngineEnded(*this, reason);
//     }
//     void OnDocumentComplete(...) override { recovery_.OnPageLoaded(); ... }
//     BackPrevious: std::wstring again = recovery_.Retry(*this); (load it after the call)
//
// UI thread only.
#pragma once

#include <functional>
#include <string>

#include "ui/hosting/ZREngineRecovery.h"

namespace Korvane {

class ZRWebBrowser;

class MCPageRecovery {
public:
    // The engine of `view` ended (`reason`). `reload` loads the view's page
    // again (its own way of loading it); empty: the view's Reload.
    void OnEngineEnded(ZRWebBrowser& view, platform::EngineEnd reason,
                       const std::function<void()>& reload = {});
    // A page has finished loading in the view.
    void OnPageLoaded() { recovery_.OnPageLoaded(); }
    // "重试" of the page that says the page could not be shown: the address
    // to load again (the view loads it once the page's call has returned);
    // empty when the view does not show that page.
    std::wstring Retry(const ZRWebBrowser& view);

private:
    ZREngineRecovery recovery_;
    std::wstring page_;  // the page the view showed when its engine ended
};

}  // namespace Korvane
