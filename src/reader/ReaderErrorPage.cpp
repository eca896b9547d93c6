#include "reader/ReaderErrorPage.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "base/TemplateFill.h"
#include "base/Utf8.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"
#include "reader/PageText.h"
#include "reader/ReaderPaths.h"
#include "sites/CachePage.h"

namespace Korvane {

namespace {

constexpr unsigned kErrorPageTemplate = 603;

}  // namespace

std::wstring WriteReaderErrorPage(const ReaderErrorBook& book, ReaderErrorCause cause) {
    MCBookDataBase& db = MCBookDataBase::Instance();
    const std::string templ = LoadResourceText(kErrorPageTemplate);
    std::wstring page;
    DecodeUtf8(templ.data(), templ.size(), page);
    // Every value is text on the page, never markup.
    page = FillTemplateFields(
        page, {{L"SearchStoryName", HtmlEscape(book.name)},
               {L"StoryName", HtmlEscape(book.name)},
               {L"SearchStoryAuthor", HtmlEscape(book.author)},
               {L"StoryAuthor", HtmlEscape(book.author)},
               {L"SiteName", HtmlEscape(db.GetSiteName(book.siteId))},
               {L"SiteID", HtmlEscape(book.siteId)},
               {L"StoryID", HtmlEscape(book.storyId)},
               {L"ColorType", HtmlEscape(db.GetColorType())},
               {L"BkColor", HtmlEscape(ArgbTextToCss(db.GetBkColor()))},
               {L"Cause", cause == ReaderErrorCause::PageNotShown ? L"page" : L"site"}});
    const std::wstring path = GetErrorPagePath();
    if (path.empty()) return {};
    CreateFolderTree(GetCacheFolder());
    if (!platform::WriteFileAtomic(path, platform::WideToUtf8(page))) return {};
    return path;
}

}  // namespace Korvane
