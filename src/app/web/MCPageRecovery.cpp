#include "app/web/MCPageRecovery.h"

#include "app/web/ServiceDownPage.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace Korvane {

void MCPageRecovery::OnEngineEnded(ZRWebBrowser& view, platform::EngineEnd reason,
                                   const std::function<void()>& reload) {
    const std::wstring shown = view.GetLocationUrl();
    // The page to come back to; never the page that says it could not.
    if (!shown.empty() && !IsServiceDownPage(shown, MCDownPage::Page)) page_ = shown;
    switch (recovery_.OnEngineEnded(reason)) {
        case ZREngineRecovery::Step::Reload:
            if (reload) {
                reload();
            } else if (!shown.empty()) {
                view.Reload();
            }
            break;
        case ZREngineRecovery::Step::ShowError: {
            if (page_.empty()) break;
            const std::wstring down = WriteServiceDownPage(MCDownPage::Page);
            if (!down.empty()) view.Navigate(down);
            break;
        }
        case ZREngineRecovery::Step::Leave:
            break;
    }
}

std::wstring MCPageRecovery::Retry(const ZRWebBrowser& view) {
    if (!IsServiceDownPage(view.GetLocationUrl(), MCDownPage::Page)) return {};
    // Asked for by the user: an engine that ends again is answered anew.
    recovery_.Reset();
    return page_;
}

}  // namespace Korvane
