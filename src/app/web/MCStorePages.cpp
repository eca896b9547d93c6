#include "app/web/MCStorePages.h"

#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/MCMessages.h"
#include "app/search/MCSearchFeature.h"
#include "app/search/MCSearchOpenJoin.h"
#include "app/search/MCSearchResultList.h"
#include "app/web/MCBookWeb.h"
#include "base/Paths.h"
#include "database/MCBookDataBase.h"
#include "sites/SiteDefaults.h"
#include "ui/controls/ZROption.h"

namespace Korvane {

namespace {

struct StoreView {
    int option;
    int view;
    std::wstring (*path)();
};

const StoreView kStoreViews[] = {
    {kIdTodayOption, kIdRankWeb, GetRankPagePath},
    {kIdCategoryOption, kIdCategoryWeb, GetCategoryPagePath},
    {kIdSearchIndexOption, kIdStartWeb, GetSearchIndexPagePath},
};

}  // namespace

void MCStorePages::Attach(MCFeatureHost& host) {
    host_ = &host;
    // The first page starts loading as soon as its view has its web view, at
    // the window's creation: the engine starts its processes and reads the
    // page while the window is laid out, shown and painted, instead of
    // after its first paint. The other steps of the views follow the layout.
    host.OnStep(MCMainStep::Created, [this] {
        if (SelectedViewHasEngine()) InitViews();
    });
    host.OnStep(MCMainStep::LayoutReady, [this] { InitViews(); });
    host.OnNotify([this](ZRNotifyMsg& msg) {
        if (msg.type == UINOTIFY_SELECTCHANGED && msg.sender &&
            ViewOfOption(msg.sender->GetId()) != 0 && msg.wParam != 0) {
            ShowSelectedView();
        }
        // The category page's first paint: its first category shows.
        if (msg.type == UINOTIFY_SHOWACTIVEX && msg.sender &&
            msg.sender->GetId() == kIdCategoryWeb && !categoryPageShown_) {
            categoryPageShown_ = true;
            if (MCBookWeb* view = View(kIdCategoryWeb)) {
                view->CallScriptFunction(L"link", {L"0", L"0", L"1"});
            }
        }
    });
    pageRequest_.OnReply([this](const std::wstring& reply) { OnPageReply(reply); });
    pageRequest_.OnFailure([this](const std::wstring& path) { OnPageFailure(path); });
    // An address that arrives after the category page has loaded is handed
    // over then (an empty one too: the page stops waiting for it).
    host.OnStep(MCMainStep::StaticDomainKnown, [this] {
        if (!IsViewLoaded(kIdCategoryWeb)) return;
        MCBookWeb* view = View(kIdCategoryWeb);
        if (view && view->HasDocument()) {
            view->CallScriptFunction(L"setStaticDomain", {host_->StaticDomain()});
        }
    });
    // No reply reaches the window once its requests have ended.
    host.OnStep(MCMainStep::RequestsEnded, [this] { pageRequest_.Retire(); });
}

int MCStorePages::ViewOfOption(int optionId) {
    for (const StoreView& page : kStoreViews) {
        if (page.option == optionId) return page.view;
    }
    return 0;
}

bool MCStorePages::IsSelected(int optionId) const {
    ZRControl* control = host_->FindControlById(optionId);
    auto* option = control ? control->As<ZROption>() : nullptr;
    return option && option->IsSelected();
}

MCBookWeb* MCStorePages::View(int id) const {
    ZRControl* control = host_->FindControlById(id);
    return control ? control->As<MCBookWeb>() : nullptr;
}

void MCStorePages::InitViews() {
    for (const StoreView& page : kStoreViews) {
        MCBookWeb* view = View(page.view);
        if (!view) continue;
        view->SetSink(this);
        view->SetStaticDomain([h = host_] { return h->StaticDomain(); });
        // The category page gets the address from its view; the ranking and
        // the search index read their lists from it too.
        if (page.view != kIdCategoryWeb) {
            view->SetPageLoaded([h = host_](MCBookWeb& loaded) {
                const std::wstring& domain = h->StaticDomain();
                if (!domain.empty()) loaded.CallScriptFunction(L"setStaticDomain", {domain});
            });
        } else {
            // The category page reads all its lists from the address: when
            // there is none and none is awaited, it hears so and stops
            // waiting.
            view->SetPageLoaded([h = host_](MCBookWeb& loaded) {
                if (h->StaticDomain().empty() && !h->StaticDomainPending()) {
                    loaded.CallScriptFunction(L"setStaticDomain", {L""});
                }
            });
        }
    }
    ShowSelectedView();
}

bool MCStorePages::IsViewLoaded(int viewId) const {
    for (std::size_t i = 0; i < std::size(kStoreViews); ++i) {
        if (kStoreViews[i].view == viewId) return loaded_[i];
    }
    return false;
}

int MCStorePages::SelectedOption() const {
    // With no option selected (a layout without them), the first view shows.
    int shown = kStoreViews[0].option;
    for (const StoreView& page : kStoreViews) {
        if (IsSelected(page.option)) shown = page.option;
    }
    return shown;
}

bool MCStorePages::SelectedViewHasEngine() const {
    const MCBookWeb* view = View(ViewOfOption(SelectedOption()));
    return view && view->GetWebView();
}

void MCStorePages::ShowSelectedView() {
    const int shown = SelectedOption();
    for (std::size_t i = 0; i < std::size(kStoreViews); ++i) {
        const StoreView& page = kStoreViews[i];
        MCBookWeb* view = View(page.view);
        if (!view) continue;
        const bool show = page.option == shown;
        // The view sits in a layout of its own, which is what shows or hides.
        ZRControl* box = view->GetParent() ? view->GetParent() : view;
        box->SetVisible(show);
        if (show && !loaded_[i]) {
            loaded_[i] = true;
            view->Navigate(page.path());
        }
    }
}

void MCStorePages::SelectOption(int id) {
    ZRControl* control = host_->FindControlById(id);
    if (auto* option = control ? control->As<ZROption>() : nullptr) {
        option->Selected(true);
    }
}

void MCStorePages::BackPrevious(int viewId) {
    if (viewId == kIdStartWeb) SelectOption(kIdSearchIndexOption);
}

void MCStorePages::Search(const std::wstring& keyword, int searchType, int viewId) {
    // The way back from the results leads to the page that searched.
    auto* search = host_->Find<MCSearchFeature>();
    if (search && search->Search()) {
        if (viewId == kIdRankWeb) search->Search()->SetReturnOption(kIdTodayOption);
        if (viewId == kIdCategoryWeb) search->Search()->SetReturnOption(kIdCategoryOption);
    }
    host_->SearchTitle(keyword, searchType != 0);
}

void MCStorePages::CategoryHtml(int a, int b, int c) {
    categoryPageShown_ = true;
    SelectOption(kIdCategoryOption);
    if (MCBookWeb* view = View(kIdCategoryWeb)) {
        view->CallScriptFunction(L"link",
                                 {std::to_wstring(a), std::to_wstring(b), std::to_wstring(c)});
    }
}

void MCStorePages::GotoUrl(const std::wstring& path) {
    pageRequest_.Send(path);
}

void MCStorePages::OnPageReply(const std::wstring& reply) {
    if (MCBookWeb* view = View(kIdRankWeb)) {
        view->CallScriptFunction(L"successCallback", {reply});
    }
}

void MCStorePages::OnPageFailure(const std::wstring& path) {
    if (MCBookWeb* view = View(kIdRankWeb)) view->CallScriptFunction(L"failCallback", {path});
}

void MCStorePages::GotoBook(const std::wstring& bookName, const std::wstring& storyId,
                            const std::wstring& newestChapter, int searchType, int viewId) {
    Search(bookName, searchType, viewId);
    // The pages list the books of the default site.
    const std::wstring siteId = GetDefaultSiteId();
    if (siteId.empty() || storyId.empty()) return;
    MCSearchHit hit;
    hit.siteId = siteId;
    hit.storyId = storyId;
    hit.siteName = MCBookDataBase::Instance().GetSiteName(siteId);
    hit.storyName = bookName;
    hit.lastChapter = newestChapter;
    if (auto* open = host_->Find<MCSearchOpenJoin>()) open->OpenFoundBook(hit);
}

}  // namespace Korvane
