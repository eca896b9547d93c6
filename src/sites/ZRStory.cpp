#include "sites/ZRStory.h"

#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"

namespace Korvane {

std::string ExtractOrThrow(std::string_view ansiText, const std::wstring& rule) {
    bool failed = false;
    std::string value = ExtractByRules(ansiText, rule, &failed);
    if (failed) throw SiteRuleError("site rule expression failed");
    return value;
}

std::wstring ExtractOrThrow(const SitePage& page, const std::wstring& rule) {
    return AnsiToWide(ExtractOrThrow(page.Text(), rule));
}

std::wstring CleanOneLine(const std::wstring& value) {
    return Trimmed(RemoveLineBreaks(DecodeHtmlEntities(StripFormatTags(value))));
}

std::wstring CleanKeepLines(const std::wstring& value) {
    return Trimmed(DecodeHtmlEntities(StripFormatTags(value)));
}

std::vector<std::wstring> SplitAtCrLf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t pos = 0;
    for (;;) {
        size_t br = text.find(L"\r\n", pos);
        if (br == std::wstring::npos) break;
        lines.push_back(text.substr(pos, br - pos));
        pos = br + 2;
    }
    if (pos < text.size()) lines.push_back(text.substr(pos));
    return lines;
}

bool RemoveRegexMatches(const std::wstring& pattern, std::string& text) {
    const std::wstring full = pattern.compare(0, 4, L"(?i)") == 0 ? pattern : L"(?i)" + pattern;
    bool failed = false;
    std::string out = RegexReplace(text, WideToAnsi(full), "", &failed);
    if (failed) return false;
    text = std::move(out);
    return true;
}

std::wstring GetBookKey(const std::wstring& siteId, const std::wstring& bookId) {
    return MakeBookKey(siteId, bookId);
}

ZRStory::ZRStory() = default;

void ZRStory::LoadSite(const std::wstring& siteId) {
    MCSiteRule rule = MCBookDataBase::Instance().GetSiteRule(siteId);
    if (!rule.SiteID.empty()) SetRule(rule);
}

void ZRStory::UseSite(const std::wstring& siteId) {
    SetRule(MCBookDataBase::Instance().GetSiteRule(siteId));
}

void ZRStory::SetRule(const MCSiteRule& rule) {
    rule_ = rule;
    siteId_ = rule.SiteID;
    siteName_ = rule.SiteName;
    siteUrl_ = rule.SiteURL;
}

const std::wstring& ZRStory::GetRuleField(const wchar_t* column) const {
    static const std::wstring empty;
    const std::wstring* field = rule_.Field(column);
    return field ? *field : empty;
}

std::wstring ZRStory::FillAddress(const std::wstring& templ, const std::wstring& chapterId) const {
    std::wstring url = templ;
    ReplaceAllNoCase(url, articleTag_, articleId_);
    ReplaceAllNoCase(url, chapterTag_, chapterId);
    ReplaceAllNoCase(url, folderTag_, folderId_);
    return url;
}

std::wstring ZRStory::GetArticleUrl() const {
    return FillAddress(rule_.ArticleURL, L"");
}
std::wstring ZRStory::GetVolumnUrl() const {
    return FillAddress(rule_.ArticleVolumnURL, L"");
}
std::wstring ZRStory::GetChapterUrl(const std::wstring& chapterId) const {
    return FillAddress(rule_.ArticleChapterURL, chapterId);
}

std::wstring ZRStory::ParseTitle(const SitePage& page) const {
    return CleanOneLine(ExtractOrThrow(page, rule_.ArticleTitle));
}
std::wstring ZRStory::ParseAuthor(const SitePage& page) const {
    return CleanKeepLines(ExtractOrThrow(page, rule_.ArticleAuthor));
}
std::wstring ZRStory::ParseClass(const SitePage& page) const {
    return CleanOneLine(ExtractOrThrow(page, rule_.ArticleClass));
}
std::wstring ZRStory::ParseIntro(const SitePage& page) const {
    return CleanKeepLines(ExtractOrThrow(page, rule_.ArticleIntro));
}
std::wstring ZRStory::ParsePic(const SitePage& page) const {
    return CleanKeepLines(ExtractOrThrow(page, rule_.ArticlePic));
}
std::wstring ZRStory::ParseState(const SitePage& page) const {
    return CleanOneLine(ExtractOrThrow(page, rule_.ArticleState));
}
std::wstring ZRStory::ParseLastInfo(const SitePage& page) const {
    return CleanOneLine(ExtractOrThrow(page, rule_.ArticleLastInfo2));
}

std::wstring ZRStory::ParseVolumnUrlFromHome(const SitePage& page) {
    folderId_ = CleanKeepLines(ExtractOrThrow(page, rule_.ArticleVolumnURLFromHome));
    return folderId_;
}

std::string ZRStory::ParseChapterText(const SitePage& page) const {
    std::string text = rule_.ArticleChapterContent.empty()
                           ? std::string(page.Text())
                           : ExtractOrThrow(page.Text(), rule_.ArticleChapterContent);
    for (const std::wstring& line : SplitAtCrLf(rule_.ArticleChapterContentFilter)) {
        RemoveRegexMatches(line, text);
    }
    return text;
}

std::wstring ZRStory::ParseChapterContent(const SitePage& page) const {
    return AnsiToWide(ParseChapterText(page));
}

void ForEachChapterItem(const MCSiteRule& rule, const SitePage& page,
                        const std::function<void(std::wstring name, std::wstring id)>& each,
                        const std::function<bool()>& stopped) {
    if (rule.ArticleChapterNameID.empty()) return;
    const bool ok = ForEachMatch(
        page.Text(), "(?i)" + WideToAnsi(rule.ArticleChapterNameID), [&](std::string_view item) {
            if (stopped && stopped()) return false;
            std::wstring name =
                CleanOneLine(AnsiToWide(ExtractOrThrow(item, rule.ArticleChapterName)));
            std::wstring id = AnsiToWide(ExtractOrThrow(item, rule.ArticleChapterID));
            if (!name.empty() && !id.empty()) each(std::move(name), std::move(id));
            return true;
        });
    if (!ok) throw SiteRuleError("site rule section expression failed");
}

void ParseChapterItems(const MCSiteRule& rule, const SitePage& page, std::wstring& lastName,
                       std::vector<MCChapterItem>& list, const std::function<bool()>& stopped) {
    ForEachChapterItem(
        rule, page,
        [&](std::wstring name, std::wstring id) {
            MCChapterItem& entry = list.emplace_back();
            entry.ChapterName = name;
            entry.ChapterID = std::move(id);
            lastName = std::move(name);
        },
        stopped);
}

void ZRStory::ParseChapterList(const SitePage& page, std::wstring& lastName,
                               std::vector<MCChapterItem>& list) const {
    ParseChapterItems(rule_, page, lastName, list);
}

std::wstring ZRStory::GetLastChapterName(const SitePage& page) const {
    std::vector<MCChapterItem> scratch;
    std::wstring last;
    ParseChapterList(page, last, scratch);
    return last;
}

}  // namespace Korvane
