#include "sites/MCSearchStoryManager.h"

#include <boost/regex.hpp>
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

// ---------------------------------------------------------------- searcher

ZRSearchStory::ZRSearchStory(ISearchStory* manager, const MCSiteRule& rule)
    : m_rule(rule), m_manager(manager) {}

ZRSearchStory::~ZRSearchStory() {
    FinishPending();
}

void ZRSearchStory::FinishPending() {
    DetachPendingRequest(m_lock, m_pending);
}

std::wstring ZRSearchStory::BuildSearchUrl(const std::wstring& keyword, int32_t searchType) const {
    std::wstring url = m_rule.SiteSearchURL;
    const bool utf8 = CompareNoCase(m_rule.CodePage, L"utf-8") == 0;
    const std::wstring encoded = UrlEncodeText(keyword, utf8);
    if (searchType == kSearchByTitle)
        ReplaceAllNoCase(url, L"{searchtype}", m_rule.SearchTypeStoryValue);
    else if (searchType == kSearchByAuthor)
        ReplaceAllNoCase(url, L"{searchtype}", m_rule.SearchTypeAuthorValue);
    ReplaceAllNoCase(url, L"%s", encoded);
    const std::wstring domain = GetDefaultSiteDomain();
    if (!url.empty() && !domain.empty() && FindNoCase(url, domain) != kNotFound)
        url += L"&" + IntToWString(static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr))));
    return url;
}

void ZRSearchStory::Search(const std::wstring& keyword, int32_t searchType) {
    FinishPending();
    const std::wstring url = BuildSearchUrl(keyword, searchType);
    if (url.empty()) {
        // Nothing to ask: the site counts as answered, so the search can end.
        if (m_manager) m_manager->OnSiteSearchDone(m_rule.SiteName);
        return;
    }
    auto* request = new MCWinHttp(this);
    request->HostTag = HostTagForSite(m_rule.SiteID);
    request->Referer = m_rule.SiteURL;
    {
        ZRAutoLock lock(m_lock);
        m_pending = request;
    }
    RequestManager().Start(request, url);
}

std::wstring ZRSearchStory::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    Reply(request, failed);
    // The request's last reply is over: it finishes by itself afterwards.
    // Until here an owner that detaches it waits for this reply.
    ReleasePendingRequest(m_lock, m_pending, request);
    return {};
}

void ZRSearchStory::Reply(MCWinHttp* request, bool failed) {
    if (!failed) {
        const std::wstring page = DecodeByCharset(m_rule.CodePage, request->GetBodyText());
        const std::wstring url = request->GetUrl();
        const std::wstring finalUrl = CombineUrl(request->RequestPath, url);
        if (finalUrl != url) {
            ParseSingleBook(request, page);
        } else if (!m_rule.ArticleItemSection.empty()) {
            ParseItems(request, page);
            if (request->IsStopped()) return;
        }
    }
    if (m_manager) m_manager->OnSiteSearchDone(m_rule.SiteName);
}

void ZRSearchStory::ParseSingleBook(MCWinHttp* request, const std::wstring& page) {
    const std::wstring absolute = CombineUrl(request->RequestPath, m_rule.ArticleURL);
    std::wstring pattern = m_rule.ArticleURL;
    ReplaceAllNoCase(pattern, L"{articleid}", L"(.*)");
    std::wstring bookId =
        Trimmed(DecodeHtmlEntities(RegexSearchGroup1(absolute, L"(?i)" + pattern)));
    if (bookId.empty()) return;
    const std::wstring name = CleanKeepLines(ExtractByRules(page, m_rule.ArticleTitle));
    const std::wstring author = CleanKeepLines(ExtractByRules(page, m_rule.ArticleAuthor));
    const std::wstring last = Trimmed(StripBrTagsAndComments(
        DecodeHtmlEntities(StripFormatTags(ExtractByRules(page, m_rule.ArticleLastInfo2)))));
    if (!name.empty() && m_manager)
        m_manager->OnSearchResult(m_rule.SiteID, bookId, m_rule.SiteName, name, author, last);
}

void ZRSearchStory::ParseItems(MCWinHttp* request, const std::wstring& page) {
    const std::string ansi = WideToAnsi(page);
    try {
        const boost::regex section("(?i)" + WideToAnsi(m_rule.ArticleItemSection));
        for (boost::sregex_iterator it(ansi.begin(), ansi.end(), section), end; it != end; ++it) {
            if (request->IsStopped()) return;
            const std::wstring item = AnsiToWide((*it)[0].str());
            const std::wstring name = CleanKeepLines(ExtractByRules(item, m_rule.ArticleName));
            const std::wstring bookId = CleanKeepLines(ExtractByRules(item, m_rule.ArticleID));
            const std::wstring author = CleanKeepLines(ExtractByRules(item, m_rule.AuthorName));
            const std::wstring last = Trimmed(DecodeHtmlEntities(StripBrTagsAndComments(
                StripFormatTags(ExtractByRules(item, m_rule.LastArticleInfo)))));
            if (!bookId.empty() && !name.empty() && m_manager)
                m_manager->OnSearchResult(m_rule.SiteID, bookId, m_rule.SiteName, name, author,
                                          last);
        }
    } catch (const std::exception&) {
        // A broken section pattern or a page too complex for it: the items
        // found so far stand, the site still reports done.
    }
}

// ---------------------------------------------------------------- manager

MCSearchStoryManager::MCSearchStoryManager(ISearchStoryManager* listener) : m_listener(listener) {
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
    for (const MCSiteRule& rule : rules) m_searchers.push_back(new ZRSearchStory(this, rule));
}

void MCSearchStoryManager::ClearSites() {
    for (ZRSearchStory* searcher : m_searchers) delete searcher;
    m_searchers.clear();
}

void MCSearchStoryManager::Search(const std::wstring& keyword, int32_t searchType, bool exact) {
    Cancel();
    {
        ZRAutoLock lock(m_lock);
        m_exact = exact;
        m_searchType = searchType;
        m_keyword = keyword;
        m_pendingSites = static_cast<int32_t>(m_searchers.size());
    }
    if (m_searchers.empty()) return;
    for (ZRSearchStory* searcher : m_searchers) searcher->Search(keyword, searchType);
}

void MCSearchStoryManager::Cancel() {
    for (ZRSearchStory* searcher : m_searchers) searcher->FinishPending();
}

void MCSearchStoryManager::OnSearchResult(const std::wstring& siteId, const std::wstring& bookId,
                                          const std::wstring& siteName,
                                          const std::wstring& bookName, const std::wstring& author,
                                          const std::wstring& lastChapter) {
    ZRAutoLock lock(m_lock);
    if (m_exact && m_searchType == kSearchByTitle && CompareNoCase(bookName, m_keyword) != 0)
        return;
    if (m_listener)
        m_listener->OnSearchResult(siteId, bookId, siteName, bookName, author, lastChapter);
}

void MCSearchStoryManager::OnSiteSearchDone(const std::wstring& siteName) {
    ZRAutoLock lock(m_lock);
    if (m_listener) m_listener->OnSiteSearchDone(siteName);
    if (m_pendingSites-- == 1 && m_listener) m_listener->OnSearchFinished();
}

}  // namespace Korvane
