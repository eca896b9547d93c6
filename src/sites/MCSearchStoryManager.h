// Keyword search on every site of the rule table at the same time: one
// searcher per site sends the site's search request and cuts the answer into
// found books; the manager filters and forwards the results and tells its
// listener when the last site has answered.
#pragma once

#include <string>
#include <vector>

#include "base/ZRLock.h"
#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"
#include "sites/SitePage.h"

namespace Korvane {

class MCWinHttp;

// How one site's part of a search ended.
enum class MCSiteSearchOutcome : int32_t {
    kAnswered = 0,  // the site's page was read whole (with hits or without)
    kFailed = 1,    // no answer: no connection, an error status, an unusable body
    kCut = 2,       // the page could not be read whole in its time: hits may be missing
    kNotAsked = 3,  // the site's rule has no search address
};

// Listener of one searcher (the manager).
class ISearchStory {
public:
    virtual void OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                                const std::wstring& siteName, const std::wstring& bookName,
                                const std::wstring& author, const std::wstring& lastChapter) = 0;
    virtual void OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) = 0;

protected:
    ~ISearchStory() = default;
};

// Listener of the manager (the main window). Called on request threads with
// the manager's lock held: it may only post messages or set fields.
class ISearchStoryManager {
public:
    virtual void OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                                const std::wstring& siteName, const std::wstring& bookName,
                                const std::wstring& author, const std::wstring& lastChapter) = 0;
    virtual void OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) = 0;
    virtual void OnSearchFinished() = 0;

protected:
    ~ISearchStoryManager() = default;
};

enum MCSearchType : int32_t {
    kSearchByTitle = 0,
    kSearchByAuthor = 1,
};

class ZRSearchStory : public IWinHttp {
public:
    ZRSearchStory(ISearchStory* manager, const MCSiteRule& rule);
    // Detaches a pending request: no reply reaches the searcher afterwards.
    ~ZRSearchStory() override;

    void Search(const std::wstring& keyword, int32_t searchType);
    // Detaches the pending request, if any (no reply follows).
    void FinishPending();
    // The address a search sends (empty: nothing is sent).
    std::wstring BuildSearchUrl(const std::wstring& keyword, int32_t searchType) const;

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

    const std::wstring& GetSiteID() const { return rule_.SiteID; }

private:
    void Reply(MCWinHttp* request, bool failed);
    void ParseSingleBook(MCWinHttp* request, const SitePage& page);
    // The newest chapter of a book page whose rule finds none there: the last
    // entry of the chapter list when the list is on the book page itself.
    std::wstring NewestFromChapterList(const SitePage& page, const std::wstring& bookId) const;
    void ParseItems(MCWinHttp* request, const SitePage& page);

    MCSiteRule rule_;
    MCWinHttp* pending_ = nullptr;  // guarded by lock_
    ZRLock lock_;
    ISearchStory* manager_;
};

class MCSearchStoryManager : public ISearchStory {
public:
    explicit MCSearchStoryManager(ISearchStoryManager* listener);
    virtual ~MCSearchStoryManager();
    MCSearchStoryManager(const MCSearchStoryManager&) = delete;
    MCSearchStoryManager& operator=(const MCSearchStoryManager&) = delete;

    // Rebuilds the searchers from table Site. UI thread only: never from a
    // reply (it deletes searchers whose request may be delivering).
    void LoadSites();
    void ClearSites();
    void Search(const std::wstring& keyword, int32_t searchType, bool exact);
    // Detaches every pending request; no callback of the old search follows.
    void Cancel();

    void OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                        const std::wstring& siteName, const std::wstring& bookName,
                        const std::wstring& author, const std::wstring& lastChapter) override;
    void OnSiteSearchDone(const std::wstring& siteName, MCSiteSearchOutcome outcome) override;

    size_t SiteCount() const { return searchers_.size(); }

private:
    bool exact_ = false;
    int32_t searchType_ = kSearchByTitle;
    std::wstring keyword_;
    ZRLock lock_;
    int32_t pendingSites_ = 0;
    std::vector<ZRSearchStory*> searchers_;
    ISearchStoryManager* listener_;
};

}  // namespace Korvane
