#include "sites/MCSiteManager.h"

#include <algorithm>

#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/ZRSingleton.h"
#include "database/MCBookDataBase.h"
#include "sites/ZRStory.h"

namespace Korvane {

MCSiteManager::~MCSiteManager() {
    FreeSiteRules(rules_);
}

MCSiteManager& MCSiteManager::Instance() {
    return ZRSingleton<MCSiteManager>::Instance();
}

void MCSiteManager::LoadRules() {
    MCBookDataBase::Instance().LoadSiteRules(rules_);
}

const MCSiteRule* MCSiteManager::FindSite(const std::wstring& siteId) const {
    if (siteId.empty()) return nullptr;
    for (const MCSiteRule& rule : rules_) {
        const size_t n = std::max(rule.SiteID.size(), siteId.size());
        if (CompareNoCaseN(rule.SiteID.c_str(), siteId.c_str(), n) == 0) return &rule;
    }
    return nullptr;
}

std::wstring MCSiteManager::GetCodePage(const std::wstring& siteId) const {
    const MCSiteRule* rule = FindSite(siteId);
    return rule ? rule->CodePage : std::wstring();
}

std::wstring MCSiteManager::GetBookUrl(const std::wstring& siteId,
                                       const std::wstring& bookId) const {
    const MCSiteRule* rule = FindSite(siteId);
    if (!rule || bookId.empty()) return {};
    std::wstring url = rule->ArticleURL;
    ReplaceAllNoCase(url, L"{articleid}", bookId);
    return url;
}

namespace {

// The template with each needed placeholder filled; empty when a placeholder
// that the template holds has no value.
std::wstring FillRefusing(std::wstring url,
                          const std::vector<std::pair<const wchar_t*, std::wstring>>& values) {
    for (const auto& [tag, value] : values) {
        if (value.empty() && FindNoCase(url, tag) != kNotFound) return {};
    }
    for (const auto& [tag, value] : values) ReplaceAllNoCase(url, tag, value);
    return url;
}

}  // namespace

std::wstring MCSiteManager::GetVolumnUrl(const std::wstring& siteId, const std::wstring& bookId,
                                         const std::wstring& folderId) const {
    const MCSiteRule* rule = FindSite(siteId);
    if (!rule) return {};
    return FillRefusing(rule->ArticleVolumnURL,
                        {{L"{articleid}", bookId}, {L"{folderid}", folderId}});
}

std::wstring MCSiteManager::GetChapterUrl(const std::wstring& siteId, const std::wstring& bookId,
                                          const std::wstring& folderId,
                                          const std::wstring& chapterId) const {
    const MCSiteRule* rule = FindSite(siteId);
    if (!rule || chapterId.empty()) return {};
    return FillRefusing(
        rule->ArticleChapterURL,
        {{L"{articleid}", bookId}, {L"{folderid}", folderId}, {L"{chapterid}", chapterId}});
}

std::wstring MCSiteManager::ParseField(const std::wstring& siteId, const SitePage& page,
                                       std::wstring MCSiteRule::*field, bool oneLine) const {
    const MCSiteRule* rule = FindSite(siteId);
    if (!rule) return {};
    std::wstring value = AnsiToWide(ExtractByRules(page.Text(), rule->*field));
    return oneLine ? CleanOneLine(value) : CleanKeepLines(value);
}

std::wstring MCSiteManager::ParseIntro(const std::wstring& s, const SitePage& p) const {
    return ParseField(s, p, &MCSiteRule::ArticleIntro, false);
}
std::wstring MCSiteManager::ParseClass(const std::wstring& s, const SitePage& p) const {
    return ParseField(s, p, &MCSiteRule::ArticleClass, true);
}
std::wstring MCSiteManager::ParseState(const std::wstring& s, const SitePage& p) const {
    return ParseField(s, p, &MCSiteRule::ArticleState, true);
}
std::wstring MCSiteManager::ParseAuthor(const std::wstring& s, const SitePage& p) const {
    return ParseField(s, p, &MCSiteRule::ArticleAuthor, true);
}
std::wstring MCSiteManager::ParsePic(const std::wstring& s, const SitePage& p) const {
    return ParseField(s, p, &MCSiteRule::ArticlePic, true);
}
std::wstring MCSiteManager::ParseLastInfo(const std::wstring& s, const SitePage& p) const {
    return ParseField(s, p, &MCSiteRule::ArticleLastInfo2, true);
}
std::wstring MCSiteManager::ParseVolumnUrlFromHome(const std::wstring& s, const SitePage& p) const {
    return ParseField(s, p, &MCSiteRule::ArticleVolumnURLFromHome, true);
}

std::wstring MCSiteManager::ParseChapterContent(const std::wstring& siteId,
                                                const SitePage& page) const {
    return AnsiToWide(ParseChapterText(siteId, page));
}

std::string MCSiteManager::ParseChapterText(const std::wstring& siteId,
                                            const SitePage& page) const {
    const MCSiteRule* rule = FindSite(siteId);
    if (!rule) return {};
    std::string text = rule->ArticleChapterContent.empty()
                           ? std::string(page.Text())
                           : ExtractByRules(page.Text(), rule->ArticleChapterContent);
    // Lines end at each line feed; a carriage return before it stays part of the line.
    const std::wstring& filter = rule->ArticleChapterContentFilter;
    std::size_t pos = 0;
    std::vector<std::wstring> lines;
    for (std::size_t lf; (lf = filter.find(L'\n', pos)) != std::wstring::npos; pos = lf + 1) {
        lines.push_back(filter.substr(pos, lf - pos));
    }
    if (pos < filter.size()) lines.push_back(filter.substr(pos));
    for (const std::wstring& line : lines) {
        bool failed = false;
        std::string filtered = RegexReplace(text, "(?i)" + WideToAnsi(line), "", &failed);
        if (!failed) text = std::move(filtered);
    }
    return text;
}

}  // namespace Korvane
