#include "app/web/MCStorePages.h"

#include "app/MCFeatureHost.h"
#include "app/ZRTomelWnd.h"
#include "app/web/MCBookWeb.h"
#include "base/Paths.h"
#include "ui/controls/ZROption.h"

namespace Korvane {

void MCStorePages::Attach(MCFeatureHost& host) {
    window_ = &host.Window();
    host.OnStep(MCMainStep::LayoutReady, [this] { InitViews(); });
}

MCBookWeb* MCStorePages::View(int id) const {
    ZRControl* control = window_->paintManager.FindControlById(id);
    return control ? static_cast<MCBookWeb*>(control->GetInterface(UICLASS_BOOKWEB)) : nullptr;
}

void MCStorePages::InitViews() {
    struct Page {
        int id;
        std::wstring path;
    };
    const Page pages[] = {
        {kIdStartWeb, GetSearchIndexPagePath()},
        {kIdRankWeb, GetRankPagePath()},
        {kIdCategoryWeb, GetCategoryPagePath()},
    };
    for (const Page& page : pages) {
        MCBookWeb* view = View(page.id);
        if (!view) continue;
        view->Sink = this;
        view->StaticDomain = [w = window_] { return w->GetStaticDomain(); };
        view->Navigate(page.path);
    }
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
