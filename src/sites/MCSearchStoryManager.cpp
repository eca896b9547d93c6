#include "sites/MCSearchStoryManager.h"

#include <ctime>

#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/UrlCoding.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "sites/PendingRequest.h"
#include "sites/SiteDefaults.h"
#include "sites/ZRStory.h"

namespace Korvane {

namespace {

std::wstring Extract(std::string_view ansiText, const std::wstring& rule) {
    return AnsiToWide(ExtractByRules(ansiText, rule));
}

}  // namespace

// ---------------------------------------------------------------- searcher

ZRSearchStory::ZRSearchStory(ISearchStory* manager, const MCSiteRule& rule)
    : rule_(rule), manager_(manager) {}

ZRSearchStory::~ZRSearchStory() {
    FinishPending();
}

void ZRSearchStory::FinishPending() {
    DetachPendingRequest(lock_, pending_);
}

std::wstring ZRSearchStory::BuildSearchUrl(const std::wstring& keyword, int32_t searchType) const {
    std::wstring url = rule_.SiteSearchURL;
    const bool utf8 = CompareNoCase(rule_.CodePage, L"utf-8") == 0;
    const std::wstring encoded = UrlEncodeText(keyword, utf8);
    if (searchType == kSearchByTitle) {
        ReplaceAllNoCase(url, L"{searchtype}", rule_.SearchTypeStoryValue);
    } else if (searchType == kSearchByAuthor) {
        ReplaceAllNoCase(url, L"{searchtype}", rule_.SearchTypeAuthorValue);
    }
    ReplaceAllNoCase(url, L"%s", encoded);
    const std::wstring domain = GetDefaultSiteDomain();
    if (!url.empty() && !domain.empty() && FindNoCase(url, domain) != kNotFound) {
        url += L"&" + IntToWString(static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr))));
    }
    return url;
}

void ZRSearchStory::Search(const std::wstring& keyword, int32_t searchType) {
    FinishPending();
    const std::wstring url = BuildSearchUrl(keyword, searchType);
    if (url.empty()) {
        // Nothing to ask: the site counts as done, so the search can end.
        if (manager_) manager_->OnSiteSearchDone(rule_.SiteName, MCSiteSearchOutcome::kNotAsked);
        return;
    }
    auto* request = new MCWinHttp(this);
    request->SetHostTag(HostTagForSite(rule_.SiteID));
    request->SetReferer(rule_.SiteURL);
    {
        ZRAutoLock lock(lock_);
        pending_ = request;
    }
    RequestManager().Start(request, url);
}

std::wstring ZRSearchStory::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    Reply(request, failed);
    // The request's last reply is over: it finishes by itself afterwards.
    // Until here an owner that detaches it waits for this reply.
    ReleasePendingRequest(lock_, pending_, request);
    return {};
}

void ZRSearchStory::Reply(MCWinHttp* request, bool failed) {
    MCSiteSearchOutcome outcome = MCSiteSearchOutcome::kFailed;
    if (!failed) {
        ZRRegexBudget budget = PageParseBudget(request);
        const SitePage page(rule_.CodePage, request);
        const std::wstring url = request->GetUrl();
        const std::wstring finalUrl = CombineUrl(request->RequestPath(), url);
        if (finalUrl != url) {
            ParseSingleBook(request, page);
        } else if (!rule_.ArticleItemSection.empty()) {
            ParseItems(request, page);
        }
        if (request->IsStopped()) return;
        // A page the budget ended is not a page without hits.
        outcome =
            budget.WasFoundSpent() ? MCSiteSearchOutcome::kCut : MCSiteSearchOutcome::kAnswered;
    }
    if (manager_) manager_->OnSiteSearchDone(rule_.SiteName, outcome);
}

void ZRSearchStory::ParseSingleBook(MCWinHttp* request, const SitePage& page) {
    const std::wstring absolute = CombineUrl(request->RequestPath(), rule_.ArticleURL);
    std::wstring pattern = rule_.ArticleURL;
    ReplaceAllNoCase(pattern, L"{articleid}", L"(.*)");
    std::wstring bookId =
        Trimmed(DecodeHtmlEntities(RegexSearchGroup1(absolute, L"(?i)" + pattern)));
    if (bookId.empty()) return;
    const std::wstring name = CleanKeepLines(Extract(page.Text(), rule_.ArticleTitle));
    const std::wstring author = CleanKeepLines(Extract(page.Text(), rule_.ArticleAuthor));
    std::wstring last = Trimmed(StripBrTagsAndComments(
        DecodeHtmlEntities(StripFormatTags(Extract(page.Text(), rule_.ArticleLastInfo2)))));
    if (name.empty()) return;
    if (last.empty()) last = NewestFromChapterList(page, bookId);
    if (manager_) {
        manager_->OnSearchResult(rule_.SiteID, bookId, rule_.SiteName, name, author, last);
    }
}

std::wstring ZRSearchStory::NewestFromChapterList(const SitePage& page,
                                                  const std::wstring& bookId) const {
    try {
        ZRStory story;
        story.SetRule(rule_);
        story.SetArticleID(bookId);
        story.ParseVolumnUrlFromHome(page);
        const std::wstring listUrl = story.GetVolumnUrl();
        if (listUrl.empty() || listUrl != story.GetArticleUrl()) return {};
        return story.GetLastChapterName(page);
    } catch (const std::exception&) {
        // A broken list rule of the site: the row goes without it.
        return {};
    }
}

void ZRSearchStory::ParseItems(MCWinHttp* request, const SitePage& page) {
    // A broken section pattern, a page too complex for it or a spent budget
    // end the walk: the items found so far stand, the site still reports done.
    ForEachMatch(
        page.Text(), "(?i)" + WideToAnsi(rule_.ArticleItemSection), [&](std::string_view item) {
            if (request->IsStopped()) return false;
            const std::wstring name = CleanKeepLines(Extract(item, rule_.ArticleName));
            const std::wstring bookId = CleanKeepLines(Extract(item, rule_.ArticleID));
            const std::wstring author = CleanKeepLines(Extract(item, rule_.AuthorName));
            const std::wstring last = Trimmed(DecodeHtmlEntities(
                StripBrTagsAndComments(StripFormatTags(Extract(item, rule_.LastArticleInfo)))));
            if (!bookId.empty() && !name.empty() && manager_) {
                manager_->OnSearchResult(rule_.SiteID, bookId, rule_.SiteName, name, author, last);
            }
            return true;
        });
}

// ---------------------------------------------------------------- manager

MCSearchStoryManager::MCSearchStoryManager(ISearchStoryManager* listener) : listener_(listener) {
    LoadSites();
}

MCSearchStoryManager::~MCSearchStoryManager() {
    Cancel();
    ClearSites();
}

void MCSearchStoryManager::LoadSites() {
    ClearSites();
    std::vector<MCSiteRule> rules;
    MCBookDataBase::Instance().LoadSiteRules(rules);
    for (const MCSiteRule& rule : rules) searchers_.push_back(new ZRSearchStory(this, rule));
}

void MCSearchStoryManager::ClearSites() {
    for (ZRSearchStory* searcher : searchers_) delete searcher;
    searchers_.clear();
}

void MCSearchStoryManager::Search(const std::wstring& keyword, int32_t searchType, bool exact) {
    Cancel();
    {
        ZRAutoLock lock(lock_);
        exact_ = exact;
        searchType_ = searchType;
        keyword_ = keyword;
        pendingSites_ = static_cast<int32_t>(searchers_.size());
    }
    if (searchers_.empty()) return;
    for (ZRSearchStory* searcher : searchers_) searcher->Search(keyword, searchType);
}

void MCSearchStoryManager::Cancel() {
    for (ZRSearchStory* searcher : searchers_) searcher->FinishPending();
}

void MCSearchStoryManager::OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                                          const std::wstring& siteName,
                                          const std::wstring& bookName, const std::wstring& author,
                                          const std::wstring& lastChapter) {
    ZRAutoLock lock(lock_);
    if (exact_ && searchType_ == kSearchByTitle && CompareNoCase(bookName, keyword_) != 0) {
        return;
    }
    if (listener_) {
        listener_->OnSearchResult(siteId, bookId, siteName, bookName, author, lastChapter);
    }
}

void MCSearchStoryManager::OnSiteSearchDone(const std::wstring& siteName,
                                            MCSiteSearchOutcome outcome) {
    ZRAutoLock lock(lock_);
    if (listener_) listener_->OnSiteSearchDone(siteName, outcome);
    if (pendingSites_-- == 1 && listener_) listener_->OnSearchFinished();
}

}  // namespace Korvane
