// The main window's search for a keyword: the search box with its
// placeholder and its two kinds (title, author), the site engine's search
// (MCSearchStoryManager) and the result page with its title line, its
// list and its waiting and no-result pages. The engine's calls reach it on
// the UI thread through its relay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/MCFeatureHost.h"
#include "app/web/MCStorePages.h"
#include "shared/MCUiRelays.h"
#include "sites/MCSearchStoryManager.h"
#include "ui/core/ZRUIEvents.h"

namespace Korvane {

class MCMainSearch : public IMainSearch, public ISearchStoryManager {
public:
    explicit MCMainSearch(MCFeatureHost& host) : host_(host) {}
    ~MCMainSearch() override;
    MCMainSearch(const MCMainSearch&) = delete;
    MCMainSearch& operator=(const MCMainSearch&) = delete;

    // The engine is made (the window's creation) and goes (once the
    // program's requests have ended).
    void CreateEngine();
    void DestroyEngine();
    // The search stops, and what it already sent never arrives.
    void Stop();
    // Message 2043: the engine reads its sites again.
    void ReloadSites();
    // The search box's and its options' notifications: the placeholder
    // follows; Return, "searchbutton" and the exact search start a search.
    void Notify(ZRNotifyMsg& msg);
    // The placeholder of the box shows the search kind while the box is empty.
    void UpdateSearchHint();

    // IMainSearch
    void StartSearch(const std::wstring& keyword, bool exact) override;
    void SearchTitle(const std::wstring& title, bool exact) override;
    const std::wstring& GetLastSearch() const override { return lastSearch_; }

    // The search kind of the two options beside the search box: 0 the
    // title, 1 the author. The box's placeholder follows it.
    void SetSearchKind(int kind);
    int GetSearchKind() const;
    // While StartSearch puts the keyword into the search box: that change of
    // its text is the search's, not the user's.
    bool IsRewritingSearchBox() const { return rewritingSearchBox_; }
    // Leaves the result page for the store option a page's search came from
    // (SetReturnOption), else for the search index; then the next way back
    // leads to the search index again.
    void BackToSearchIndex() override;
    // The store option the way back from the result page selects: a start
    // page that searches names its own option (217, 251). Any other value
    // is taken as the search index's (161).
    void SetReturnOption(int optionId);
    int GetReturnOption() const { return returnOption_; }
    int GetSearchHitCount() const { return searchHits_; }
    bool IsSearchRunning() const { return searchRunning_; }
    MCSearchStoryManager* GetSearchManager() const { return manager_.get(); }

    // ISearchStoryManager, on the UI thread (through the relay).
    void OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                        const std::wstring& siteName, const std::wstring& bookName,
                        const std::wstring& author, const std::wstring& lastChapter) override;
    void OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) override;
    void OnSearchFinished() override;

private:
    // The result page's title line: the search's progress or its outcome.
    void UpdateSearchProgress();
    // Every site that was asked gave no answer (none was read, whole or cut).
    bool NoSiteReached() const;
    // The result page's view shows the waiting or the no-result page;
    // empty: the view hides.
    void ShowSearchState(const std::wstring& page);
    // The result page shows in place of the main tabs' pages.
    void ShowResultPage();

    MCFeatureHost& host_;
    std::wstring lastSearch_;
    int searchHits_ = 0;
    int searchSitesDone_ = 0;
    // Sites of the search whose page was read, that gave no answer, and
    // whose page could not be read whole in its time.
    int searchSitesAnswered_ = 0;
    int searchSitesFailed_ = 0;
    int searchSitesCut_ = 0;
    // The last step of the search: a site done, or a site and a book found.
    std::wstring searchStatusText_;
    bool rewritingSearchBox_ = false;
    bool searchRunning_ = false;
    int returnOption_ = kIdSearchIndexOption;

    // The relay outlives the engine that calls it.
    MCSearchStoryManagerRelay relay_{this};
    std::unique_ptr<MCSearchStoryManager> manager_;
};

}  // namespace Korvane
