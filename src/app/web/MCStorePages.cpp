#include "app/web/MCStorePages.h"

#include <algorithm>

#include "app/MCFeatureHost.h"
#include "app/ZRTomelWnd.h"
#include "app/web/MCBookWeb.h"
#include "base/Paths.h"
#include "ui/controls/ZROption.h"

namespace Korvane {

namespace {

// The store's tabs: the option, the page it shows and the web view on it.
struct StoreTab {
    const wchar_t* option;
    const wchar_t* page;
    int viewId;
};
constexpr StoreTab kStoreTabs[] = {
    {L"todayoption", L"todayview", kIdStartWeb},
    {L"rankoption", L"rankview", kIdRankWeb},
    {L"categoryoption", L"categoryview", kIdCategoryWeb},
};

std::wstring StorePagePath(int viewId) {
    switch (viewId) {
        case kIdStartWeb:
            return GetSearchIndexPagePath();
        case kIdRankWeb:
            return GetRankPagePath();
        case kIdCategoryWeb:
            return GetCategoryPagePath();
        default:
            return {};
    }
}

}  // namespace

void MCStorePages::Attach(MCFeatureHost& host) {
    window_ = &host.Window();
    host.OnStep(MCMainStep::LayoutReady, [this] { InitViews(); });
    host.OnNotify([this](ZRNotifyMsg& msg) {
        if (msg.type != UINOTIFY_SELECTCHANGED || msg.wParam == 0 || !msg.sender) return;
        for (const StoreTab& tab : kStoreTabs) {
            if (msg.sender->GetName() == tab.option) ShowStoreView(tab.viewId);
        }
    });
}

MCBookWeb* MCStorePages::View(int id) const {
    ZRControl* control = window_->paintManager.FindControlById(id);
    return control ? static_cast<MCBookWeb*>(control->GetInterface(UICLASS_BOOKWEB)) : nullptr;
}

void MCStorePages::InitViews() {
    for (const StoreTab& tab : kStoreTabs) {
        MCBookWeb* view = View(tab.viewId);
        if (!view) continue;
        view->Sink = this;
        view->StaticDomain = [w = window_] { return w->GetStaticDomain(); };
    }
    // Only the page shown at start loads now, so that its view starts alone;
    // the others load when they are first shown.
    LoadView(kIdStartWeb);
}

void MCStorePages::LoadView(int viewId) {
    if (IsViewLoaded(viewId)) return;
    MCBookWeb* view = View(viewId);
    if (!view) return;
    loadedViews_.push_back(viewId);
    view->Navigate(StorePagePath(viewId));
}

bool MCStorePages::IsViewLoaded(int viewId) const {
    return std::find(loadedViews_.begin(), loadedViews_.end(), viewId) != loadedViews_.end();
}

void MCStorePages::ShowStoreView(int viewId) {
    for (const StoreTab& tab : kStoreTabs) {
        if (ZRControl* page = window_->paintManager.FindControlByName(tab.page)) {
            page->SetVisible(tab.viewId == viewId);
        }
    }
    LoadView(viewId);
    if (MCBookWeb* view = View(viewId)) view->SetFocus();
}

void MCStorePages::SelectOption(int id) {
    ZRControl* control = window_->paintManager.FindControlById(id);
    if (auto* option =
            control ? static_cast<ZROption*>(control->GetInterface(UICLASS_OPTION)) : nullptr) {
        option->Selected(true);
    }
}

void MCStorePages::BackPrevious(int viewId) {
    if (viewId == kIdStartWeb) SelectOption(kIdSearchIndexOption);
}

void MCStorePages::Search(const std::wstring& keyword, int searchType, int viewId) {
    if (viewId == kIdRankWeb) returnOption_ = kIdTodayOption;
    if (viewId == kIdCategoryWeb) returnOption_ = kIdCategoryOption;
    window_->StartSearch(keyword, searchType != 0);
}

void MCStorePages::CategoryHtml(int a, int b, int c) {
    categoryPageShown_ = true;
    SelectOption(kIdCategoryOption);
    if (MCBookWeb* view = View(kIdCategoryWeb)) {
        view->CallScriptFunction(L"link",
                                 {std::to_wstring(a), std::to_wstring(b), std::to_wstring(c)});
    }
}

void MCStorePages::GotoBook(const std::wstring& bookName, const std::wstring&, const std::wstring&,
                            int searchType, int viewId) {
    // Opening the book for reading belongs to the bookshelf's book actions;
    // until they are attached the book is searched for.
    Search(bookName, searchType, viewId);
}

}  // namespace Korvane
