#include "app/search/MCMainSearch.h"

#include <optional>

#include "app/MCMainLayout.h"
#include "app/search/MCSearchResultList.h"
#include "app/web/MCBookWeb.h"
#include "base/Paths.h"
#include "base/UrlCoding.h"
#include "shared/MCSearchKeyword.h"
#include "shared/MCStrings.h"
#include "shared/MCTrace.h"
#include "ui/controls/TaggedText.h"
#include "ui/controls/ZROption.h"
#include "ui/controls/ZRTabCtrl.h"
#include "ui/controls/ZRTabItem.h"

namespace Korvane {

MCMainSearch::~MCMainSearch() {
    DestroyEngine();
}

void MCMainSearch::CreateEngine() {
    if (!manager_) manager_ = std::make_unique<MCSearchStoryManager>(&relay_);
}

void MCMainSearch::DestroyEngine() {
    Stop();
    manager_.reset();
}

void MCMainSearch::Stop() {
    if (manager_) manager_->Cancel();
    relay_.DropQueued();
}

void MCMainSearch::ReloadSites() {
    if (manager_) manager_->LoadSites();
}

void MCMainSearch::Notify(ZRNotifyMsg& msg) {
    if (!msg.sender) return;
    const bool box = msg.sender->GetId() == kIdSearchEdit;
    switch (msg.type) {
        case UINOTIFY_SELECTCHANGED:
            if (msg.sender->GetName() == L"searchbyname" ||
                msg.sender->GetName() == L"searchbyauthor") {
                UpdateSearchHint();
            }
            break;
        case UINOTIFY_TEXTCHANGED:
        case UINOTIFY_KILLFOCUS:
            if (box) UpdateSearchHint();
            break;
        case UINOTIFY_RETURN:
            if (box) StartSearch(msg.sender->GetText(), false);
            break;
        case UINOTIFY_CLICK:
            if (msg.sender->GetName() == L"searchbutton" || msg.sender->GetId() == kIdExactSearch) {
                // The exact search finds only books of exactly that name.
                if (ZRControl* edit = host_.FindControlById(kIdSearchEdit)) {
                    StartSearch(edit->GetText(), msg.sender->GetId() == kIdExactSearch);
                }
            }
            break;
        default:
            break;
    }
}

void MCMainSearch::UpdateSearchHint() {
    ZRControl* hint = host_.FindControlByName(L"searchhint");
    ZRControl* edit = host_.FindControlById(kIdSearchEdit);
    if (!hint || !edit) return;
    hint->SetText(LoadStringResource(GetSearchKind() == 1 ? kStrSearchByAuthor : kStrSearchByName));
    hint->SetVisible(edit->GetText().empty());
}

void MCMainSearch::SetSearchKind(int kind) {
    auto* option = host_.FindControl<ZROption>(kind == 1 ? L"searchbyauthor" : L"searchbyname");
    if (option) option->Selected(true);
    UpdateSearchHint();
}

int MCMainSearch::GetSearchKind() const {
    auto* byAuthor = host_.FindControl<ZROption>(L"searchbyauthor");
    return byAuthor && byAuthor->IsSelected() ? 1 : 0;
}

void MCMainSearch::SearchTitle(const std::wstring& title, bool exact) {
    SetSearchKind(0);
    StartSearch(title, exact);
}

void MCMainSearch::StartSearch(const std::wstring& text, bool exact) {
    ZRControl* edit = host_.FindControlById(kIdSearchEdit);
    if (edit && edit->GetText() != text) {
        rewritingSearchBox_ = true;
        edit->SetText(text);
        rewritingSearchBox_ = false;
    }
    UpdateSearchHint();
    const std::optional<std::wstring> keyword = CleanSearchKeyword(
        text, LoadStringResource(kStrSearchByName), LoadStringResource(kStrSearchByAuthor));
    if (!keyword) return;
    lastSearch_ = *keyword;
    const int32_t mode = GetSearchKind() == 1 ? kSearchByAuthor : kSearchByTitle;

    // The running search stops, and what it already sent never reaches the
    // new list.
    Stop();
    searchHits_ = 0;
    searchSitesDone_ = 0;
    searchSitesAnswered_ = 0;
    searchSitesFailed_ = 0;
    searchSitesCut_ = 0;
    searchStatusText_.clear();
    searchRunning_ = true;
    host_.Run(MCMainStep::SearchStarted);

    if (auto* list = host_.FindControl<MCSearchResultList>(kIdSearchResults)) {
        list->RemoveAll();
        list->SetVisible(false);
    }
    ShowResultPage();
    ShowSearchState(GetSearchLoadingPagePath());
    if (manager_ && manager_->SiteCount() == 0) manager_->LoadSites();
    if (!manager_ || manager_->SiteCount() == 0) {
        OnSearchFinished();
        return;
    }
    UpdateSearchProgress();
    manager_->Search(lastSearch_, mode, exact);
}

void MCMainSearch::ShowResultPage() {
    // The result page belongs to the store: its tab is the one underlined.
    auto* tabs = host_.FindControl<ZRTabCtrl>(kIdMainTabs);
    if (tabs && tabs->GetCount() > 0) {
        if (auto* store = tabs->GetItemAt(0)->As<ZRTabItem>()) store->Selected(true);
    }
    for (int i = 0; tabs && i < tabs->GetCount(); ++i) {
        auto* item = tabs->GetItemAt(i)->As<ZRTabItem>();
        if (!item) continue;
        if (ZRControl* page = host_.FindControlById(item->GetControlId())) {
            page->SetVisible(false);
        }
    }
    if (ZRControl* results = host_.FindControlById(kIdSearchPage)) {
        results->SetVisible(true);
    }
}

void MCMainSearch::ShowSearchState(const std::wstring& page) {
    ZRControl* control = host_.FindControlById(kIdSearchStatePage);
    if (!control) return;
    if (page.empty()) {
        control->SetVisible(false);
        return;
    }
    if (auto* view = control->As<MCBookWeb>()) {
        view->Navigate(page);
    }
    control->SetVisible(true);
}

void MCMainSearch::OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                                  const std::wstring& siteName, const std::wstring& bookName,
                                  const std::wstring& author, const std::wstring& lastChapter) {
    auto* results = host_.FindControl<MCSearchResultList>(kIdSearchResults);
    if (!results) return;
    results->AddResult({siteId, bookId, siteName, bookName, author, lastChapter}, lastSearch_);
    if (!results->IsVisible()) {
        ShowSearchState(std::wstring());
        results->SetVisible(true);
    }
    ++searchHits_;
    searchStatusText_ = siteName + L" " + bookName;
    UpdateSearchProgress();
}

void MCMainSearch::OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) {
    MCTrace(L"site searched: " + siteName + L" (" + std::to_wstring(static_cast<int32_t>(outcome)) +
            L")");
    ++searchSitesDone_;
    switch (outcome) {
        case MCSiteSearchOutcome::kAnswered:
            ++searchSitesAnswered_;
            break;
        case MCSiteSearchOutcome::kFailed:
            ++searchSitesFailed_;
            break;
        case MCSiteSearchOutcome::kCut:
            ++searchSitesCut_;
            break;
        case MCSiteSearchOutcome::kNotAsked:
            break;
    }
    searchStatusText_ = siteName;
    UpdateSearchProgress();
}

void MCMainSearch::OnSearchFinished() {
    searchRunning_ = false;
    auto* list = host_.FindControl<MCSearchResultList>(kIdSearchResults);
    if (list && list->GetCount() == 0) {
        // The no-result page tells a search that no site answered from one
        // that found nothing.
        ShowSearchState(NoSiteReached() ? FileUrlOf(GetSearchNonePagePath()) + L"#unreachable"
                                        : GetSearchNonePagePath());
    }
    MCTrace(L"search finished: " + std::to_wstring(list ? list->GetCount() : 0) + L" books, " +
            std::to_wstring(searchHits_) + L" rows");
    UpdateSearchProgress();
}

bool MCMainSearch::NoSiteReached() const {
    return searchSitesFailed_ > 0 && searchSitesAnswered_ == 0 && searchSitesCut_ == 0;
}

void MCMainSearch::UpdateSearchProgress() {
    ZRControl* title = host_.FindControlById(kIdSearchTitle);
    if (!title) return;
    const std::wstring keyword =
        L"\u201c{b bold12}{c #fe0000}" + EscapeTaggedText(lastSearch_) + L"{/c}{/b}\u201d";
    auto* list = host_.FindControl<MCSearchResultList>(kIdSearchResults);
    const std::wstring books =
        L"{b bold12}{c #fe0000} " + std::to_wstring(list ? list->GetCount() : 0) + L" {/c}{/b}";
    if (searchRunning_ && searchStatusText_.empty()) {
        title->SetText(L"正在搜索 " + keyword + L"...");
    } else if (searchRunning_) {
        title->SetText(L"搜索" + keyword + L"，已搜索完" + EscapeTaggedText(searchStatusText_) +
                       L"，当前找到小说" + books + L"本，搜索中...");
    } else if (NoSiteReached() && (!list || list->GetCount() == 0)) {
        // Not one site answered: that is no finding that the book is not there.
        title->SetText(L"搜索" + keyword + L"失败：无法连接任何小说网站，请检查网络后再试。");
    } else if (searchSitesCut_ > 0) {
        title->SetText(L"搜索" + keyword + L"完成，共找到小说" + books + L"本！有 " +
                       std::to_wstring(searchSitesCut_) +
                       L" 个网站的结果页过大，未能读完，找到的书可能不全。");
    } else {
        title->SetText(L"搜索" + keyword + L"完成，共找到小说" + books + L"本！");
    }
}

void MCMainSearch::SetReturnOption(int optionId) {
    const bool page = optionId == kIdTodayOption || optionId == kIdCategoryOption;
    returnOption_ = page ? optionId : kIdSearchIndexOption;
}

void MCMainSearch::BackToSearchIndex() {
    Stop();
    searchRunning_ = false;
    ShowSearchState(std::wstring());
    // The store shows the option the search came from; selecting it shows
    // its page.
    if (auto* option = host_.FindControl<ZROption>(returnOption_)) option->Selected(true);
    returnOption_ = kIdSearchIndexOption;
    host_.ShowCurrentPage();
    host_.Invalidate();
}

}  // namespace Korvane
