// The main window of the main program (window class "TBookForm"), built from
// the window "Tomel" of the program's layout resource 129. It is published to
// the reader under its class, answers the private messages of the program and
// of the reader, keeps the category tabs of the bookshelf and owns the
// search manager.
//
// Lists, search results, tips, tray icon and hot key, the user and the sync
// queue are features (MCMainFeature) attached to its host: the window hands
// them the messages, timers, notifications and steps they took; until a
// feature takes one, that step of the window's start and end does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/MCFeatureHost.h"
#include "app/ZRDialogBuilderCallbackEx.h"
#include "base/ZRLock.h"
#include "database/MCBookRecords.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/WindowLink.h"
#include "shared/MCUiRelays.h"
#include "shared/link/MCSharedRing.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane {

class MCStaticDomainFetch;

// Controls of the layout the window refers to by id.
enum TomelControlId : int {
    kIdMaximizeButton = 103,
    kIdRestoreButton = 104,
    kIdVersionLabel = 108,
    kIdSearchEdit = 111,
    kIdCategoryTabs = 113,
    kIdBookShelf = 114,
    kIdSortByRead = 124,
    kIdRankWeb = 132,
    kIdCategoryWeb = 133,
    kIdHistoryList = 138,
    kIdBookPageWeb = 155,
    kIdNoticeBar = 157,
    kIdLogo = 158,
    kIdRootLayout = 216,
    kIdTodayOption = 217,
    kIdMainTabs = 247,
    kIdRecentStrip = 249,
    kIdExactSearch = 258,
    kIdStartWeb = 281,
    kIdHistoryPage = 302,
    kIdSearchTitle = 280,
    kIdSearchResults = 282,
    kIdSearchStatePage = 285,
    kIdSearchPage = 303,
    kIdBookPage = 304,
};

// Option group of the category tabs.
inline constexpr int kCategoryTabGroup = 113;
// Name of the leading category tab that shows every book.
inline constexpr const wchar_t* kAllCategories = L"全部";

class ZRTomelWnd : public ZRWindowImplBase, public ISearchStoryManager {
public:
    static constexpr unsigned kLayoutResource = 129;
    static constexpr const char* kLayoutWindow = "Tomel";
    static constexpr unsigned kLogoResource = 172;

    ZRTomelWnd();
    ~ZRTomelWnd() override;

    std::wstring GetWindowClassName() const override;
    std::uint32_t GetClassStyle() const override;
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override;
    void OnFinalMessage(HWindow window) override;
    void Notify(ZRNotifyMsg& msg) override;

    LResult OnCreate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnDestroy(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcActivate(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcCalcSize(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnNcPaint(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnSysCommand(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnSize(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnMove(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnClose(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnKillFocus(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;
    LResult OnTimer(std::uint32_t msg, WParam wParam, LParam lParam, bool& handled) override;

    // The program's main window ends the program's requests when it closes.
    void SetEndsProgramRequests(bool on) { endsProgramRequests_ = on; }

    // "退出" of the tray and the main menu: the window closes for good, also
    // when closing would otherwise only hide it into the tray.
    void RequestExit();

    // The window's features. Attach them before the window is created.
    MCFeatureHost& Features() { return features_; }

    // Start-up's "-search" keyword, searched for once the layout is ready.
    void SetStartSearch(const std::wstring& keyword) { startSearch_ = keyword; }
    // The service's static page address.
    void SetStaticDomain(const std::wstring& address) { StaticDomain = address; }
    // Asks the service for the static page address on a request thread; the
    // answer arrives later through SetStaticDomain, on the UI thread.
    void RequestStaticDomain();
    const std::wstring& GetStaticDomain() const { return StaticDomain; }

    // Empties the category tab strip and fills it again from the database:
    // "全部" first, then every category; the shelf's category stays selected,
    // else "全部". Nothing happens without a bookshelf.
    void RebuildCategoryTabs();
    // The first category after "全部" with exactly that name; an empty record
    // when none has it.
    MCCategoryRecord FindCategory(const std::wstring& name) const;
    const std::vector<MCCategoryRecord>& GetCategories() const { return Categories; }
    // The category the bookshelf shows (empty: every book).
    void SetShelfCategory(const std::wstring& name) { shelfCategory_ = name; }

    // Puts the keyword into the search box and starts a search.
    void StartSearch(const std::wstring& keyword, bool exact);
    // A page's search: the search kind goes back to the title first.
    void SearchFromPage(const std::wstring& keyword, bool exact);
    // The search kind of the two options beside the search box: 0 the
    // title, 1 the author. The box's placeholder follows it.
    void SetSearchKind(int kind);
    int GetSearchKind() const;
    const std::wstring& GetLastSearch() const { return lastSearch_; }
    // While StartSearch puts the keyword into the search box: that change of
    // its text is the window's, not the user's.
    bool IsRewritingSearchBox() const { return rewritingSearchBox_; }

    // Search results arrive here on the UI thread (through the relay); the
    // search-result list shows them.
    void OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                        const std::wstring& siteName, const std::wstring& bookName,
                        const std::wstring& author, const std::wstring& lastChapter) override;
    void OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) override;
    void OnSearchFinished() override;
    // Leaves the result page for the store's page; the search stops.
    void BackToSearchIndex();
    int GetSearchHitCount() const { return searchHits_; }
    bool IsSearchRunning() const { return searchRunning_; }
    MCSearchStoryManager* GetSearchManager() const { return SearchManager.get(); }

    bool IsLayoutBuilt() const { return layoutBuilt_; }
    bool IsMaximizedState() const { return IsMaximized != 0; }
    platform::Rect GetNormalRect() const { return NormalRect; }

    // The last history sync state the features took (the reader's 2026, or
    // this program's own through the host).
    const std::wstring& GetLastHistorySyncId() const { return features_.LastHistorySyncId(); }
    int GetLastHistorySyncState() const { return features_.LastHistorySyncState(); }

    // The bookshelf reloads its books (first paint, 2036, 2044).
    void ReloadShelf() { features_.Run(MCMainStep::ShelfReload); }
    // The history list and the recent-reading strip reload (first paint,
    // 2045, 2053).
    void ReloadHistory() { features_.Run(MCMainStep::HistoryReload); }
    // Message 2035, the tray icon's mouse message: the tray feature's.
    LResult OnTrayNotify(LParam mouseMessage);

private:
    // The layout's initialisation, at the window's first paint.
    void OnWindowInit();
    void InitWindow();
    // A feature shows the tray icon: only then does closing hide the window
    // into the tray, else the program could not be reached again.
    bool HasTrayIcon() const { return features_.Ask(MCMainQuestion::TrayIconShown); }
    // The download manager or a feature has a book downloading.
    bool IsDownloadRunning() const;
    // The quit-while-downloading question; true to quit, with the choice
    // of not asking again.
    bool AskQuitWhileDownloading(bool* remember);
    LResult OnCopyData(WParam wParam, LParam lParam);
    void ShowHistoryPage();
    void RestoreFromReader();
    void AnswerListRequest();
    void ShowCurrentPage();
    void UpdateSearchHint();
    // The result page's title line: the search's progress or its outcome.
    void UpdateSearchProgress();
    // Every site that was asked gave no answer (none was read, whole or cut).
    bool NoSiteReached() const;
    // The result page's view shows the waiting or the no-result page;
    // empty: the view hides.
    void ShowSearchState(const std::wstring& page);
    void OnClick(ZRNotifyMsg& msg);

    std::wstring StaticDomain;
    std::unique_ptr<MCStaticDomainFetch> staticDomainFetch_;
    platform::Rect NormalRect;
    std::uint8_t IsMaximized = 0;
    std::uint8_t ExitRequested = 0;
    std::vector<MCCategoryRecord> Categories;

    ZRLock WindowLock;  // the ring view
    MCSharedRing ring_;

    // The relay outlives the manager that calls it.
    MCSearchStoryManagerRelay searchRelay_{this};
    std::unique_ptr<MCSearchStoryManager> SearchManager;

    ZRDialogBuilderCallbackEx builderCallback_;
    platform::WindowLinkServer link_;
    bool layoutBuilt_ = false;
    bool endsProgramRequests_ = false;
    std::wstring startSearch_;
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
    std::wstring shelfCategory_;

    // Last: the features go before anything they may use.
    MCFeatureHost features_{*this};
};

}  // namespace Korvane
