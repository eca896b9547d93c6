// The rule of one novel site together with the book being worked on: builds
// the book's addresses and pulls values, the chapter list and the chapter
// text out of downloaded pages. Its operations may throw the regular
// expression library's errors (a broken rule); callers catch them.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "sites/MCChapterItem.h"
#include "sites/SitePage.h"

namespace Korvane {

// A rule expression that cannot be compiled or run on a page.
class SiteRuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ExtractByRules that throws SiteRuleError when a pattern of the rule fails
// (a spent parse budget included).
std::wstring ExtractOrThrow(const SitePage& page, const std::wstring& rule);
std::string ExtractOrThrow(std::string_view ansiText, const std::wstring& rule);

// The chapters of a chapter-list page by a rule's section pattern
// (ArticleChapterNameID) and its name and id patterns: one entry per section
// match whose name and id are not empty, appended to `list`; lastName becomes
// the last name appended. `stopped`, when given, is asked before each match
// and ends the walk. A failing pattern throws SiteRuleError; the entries
// found before it stay in `list`.
void ParseChapterItems(const MCSiteRule& rule, const SitePage& page, std::wstring& lastName,
                       std::vector<MCChapterItem>& list,
                       const std::function<bool()>& stopped = nullptr);
// The same walk handing each entry's name and id to `each` instead.
void ForEachChapterItem(const MCSiteRule& rule, const SitePage& page,
                        const std::function<void(std::wstring name, std::wstring id)>& each,
                        const std::function<bool()>& stopped = nullptr);

class ZRStory {
public:
    ZRStory();
    virtual ~ZRStory() = default;

    // Loads the rule of a site from the database; keeps the previous rule
    // when the site is unknown. Article and folder id are not touched.
    void LoadSite(const std::wstring& siteId);
    // Loads the rule of the site a new book belongs to: with no rule for the
    // site, no rule is left at all (so no address can be built).
    void UseSite(const std::wstring& siteId);
    // Takes a rule directly (the same copy LoadSite makes).
    void SetRule(const MCSiteRule& rule);

    std::wstring GetArticleUrl() const;
    std::wstring GetVolumnUrl() const;
    std::wstring GetChapterUrl(const std::wstring& chapterId) const;

    std::wstring ParseTitle(const SitePage& page) const;
    std::wstring ParseAuthor(const SitePage& page) const;
    std::wstring ParseClass(const SitePage& page) const;
    std::wstring ParseIntro(const SitePage& page) const;
    std::wstring ParsePic(const SitePage& page) const;
    std::wstring ParseState(const SitePage& page) const;
    std::wstring ParseLastInfo(const SitePage& page) const;
    // The folder id; it also becomes the held folder id.
    std::wstring ParseVolumnUrlFromHome(const SitePage& page);

    // The chapter text: the content rule's value (the whole page without
    // one), then every filter line's matches removed. A filter line that
    // fails leaves the text as it was.
    std::wstring ParseChapterContent(const SitePage& page) const;
    // The same text in the ANSI code page, never made wide.
    std::string ParseChapterText(const SitePage& page) const;
    // Appends one entry per chapter found; lastName becomes the last name appended.
    void ParseChapterList(const SitePage& page, std::wstring& lastName,
                          std::vector<MCChapterItem>& list) const;
    std::wstring GetLastChapterName(const SitePage& page) const;

    const std::wstring& GetSiteID() const { return siteId_; }
    const std::wstring& GetSiteName() const { return siteName_; }
    const std::wstring& GetSiteURL() const { return siteUrl_; }
    const std::wstring& GetCodePage() const { return rule_.CodePage; }
    const std::wstring& GetArticleID() const { return articleId_; }
    void SetArticleID(const std::wstring& id) { articleId_ = id; }
    const std::wstring& GetFolderID() const { return folderId_; }
    void SetFolderID(const std::wstring& id) { folderId_ = id; }
    const std::wstring& GetRuleField(const wchar_t* column) const;

private:
    std::wstring FillAddress(const std::wstring& templ, const std::wstring& chapterId) const;

    std::wstring articleId_;
    std::wstring siteId_;
    std::wstring siteName_;
    std::wstring siteUrl_;
    MCSiteRule rule_;  // fields 12 to 29 are the ones used
    std::wstring folderId_;
    const std::wstring articleTag_ = L"{articleid}";
    const std::wstring chapterTag_ = L"{chapterid}";
    const std::wstring folderTag_ = L"{folderid}";
};

// Removes every match of the pattern from the ANSI text; "(?i)" is put in
// front unless the pattern begins with exactly "(?i)". A pattern that fails
// leaves the text as it was (false).
bool RemoveRegexMatches(const std::wstring& pattern, std::string& text);

// Name of a book's folder in the download folder.
std::wstring GetBookKey(const std::wstring& siteId, const std::wstring& bookId);

// Splits a filter at every "\r\n"; the rest after the last one counts when
// it is not empty.
std::vector<std::wstring> SplitAtCrLf(const std::wstring& text);

// Cleaning steps of extracted values.
std::wstring CleanOneLine(const std::wstring& value);    // tags, entities, line breaks, trim
std::wstring CleanKeepLines(const std::wstring& value);  // tags, entities, trim

}  // namespace Korvane
