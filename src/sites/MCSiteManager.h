// The main program's holder of every site rule, filled once at start-up:
// answers by site id the code page, the addresses of a book and the values
// pulled out of its pages.
#pragma once

#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "sites/SitePage.h"

namespace Korvane {

class MCSiteManager {
public:
    MCSiteManager() = default;
    virtual ~MCSiteManager();
    MCSiteManager(const MCSiteManager&) = delete;
    MCSiteManager& operator=(const MCSiteManager&) = delete;

    // The process-wide manager (ZRSingleton<MCSiteManager>::Instance).
    static MCSiteManager& Instance();

    // The rule list; the start-up load fills it before any lookup.
    std::vector<MCSiteRule>& Rules() { return rules_; }
    // Reads every rule of table Site (start-up).
    void LoadRules();

    // The first rule whose id equals `siteId` ignoring case; null when none.
    const MCSiteRule* FindSite(const std::wstring& siteId) const;
    std::wstring GetCodePage(const std::wstring& siteId) const;
    std::wstring GetBookUrl(const std::wstring& siteId, const std::wstring& bookId) const;
    std::wstring GetVolumnUrl(const std::wstring& siteId, const std::wstring& bookId,
                              const std::wstring& folderId) const;
    std::wstring GetChapterUrl(const std::wstring& siteId, const std::wstring& bookId,
                               const std::wstring& folderId, const std::wstring& chapterId) const;

    std::wstring ParseIntro(const std::wstring& siteId, const SitePage& page) const;
    std::wstring ParseClass(const std::wstring& siteId, const SitePage& page) const;
    std::wstring ParseState(const std::wstring& siteId, const SitePage& page) const;
    std::wstring ParseAuthor(const std::wstring& siteId, const SitePage& page) const;
    std::wstring ParsePic(const std::wstring& siteId, const SitePage& page) const;
    std::wstring ParseLastInfo(const std::wstring& siteId, const SitePage& page) const;
    std::wstring ParseVolumnUrlFromHome(const std::wstring& siteId, const SitePage& page) const;
    // The content rule's value (the whole page without one), then every
    // filter line's matches removed, ignoring case; lines end at each line
    // feed. A filter line that fails leaves the text as it was.
    std::wstring ParseChapterContent(const std::wstring& siteId, const SitePage& page) const;
    // The same text in the ANSI code page, never made wide.
    std::string ParseChapterText(const std::wstring& siteId, const SitePage& page) const;

private:
    std::wstring ParseField(const std::wstring& siteId, const SitePage& page,
                            std::wstring MCSiteRule::*field, bool oneLine) const;

    std::vector<MCSiteRule> rules_;
};

}  // namespace Korvane
