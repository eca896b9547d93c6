#include "export/ZRExportText.h"

#include <algorithm>

#include "base/DeploySettings.h"
#include "base/Files.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/zip/ZROrderedWork.h"
#include "database/BookPaths.h"
#include "export/ExportChapters.h"
#include "export/ExportLeftovers.h"
#include "export/ExportTarget.h"
#include "export/HtmlToText.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"
#include "sites/CachePage.h"

namespace Korvane {

namespace {

constexpr unsigned kTextTemplateId = 604;
constexpr unsigned kGb18030CodePage = 54936;

bool IsBlockSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

}  // namespace

std::wstring ExtractBlock(const std::wstring& templ, const std::wstring& name) {
    // "{#" blanks name blanks "#}" blanks "begin" (text) "end;", all without
    // case; the first such block counts.
    const std::wstring lowered = Lowered(templ);
    const std::wstring key = Lowered(name);
    size_t pos = 0;
    for (;;) {
        const size_t open = lowered.find(L"{#", pos);
        if (open == std::wstring::npos) return {};
        pos = open + 2;
        size_t i = pos;
        while (i < lowered.size() && IsBlockSpace(lowered[i])) ++i;
        if (lowered.compare(i, key.size(), key) != 0) continue;
        i += key.size();
        while (i < lowered.size() && IsBlockSpace(lowered[i])) ++i;
        if (lowered.compare(i, 2, L"#}") != 0) continue;
        i += 2;
        while (i < lowered.size() && IsBlockSpace(lowered[i])) ++i;
        if (lowered.compare(i, 5, L"begin") != 0) continue;
        i += 5;
        const size_t end = lowered.find(L"end;", i);
        if (end == std::wstring::npos) return {};
        return templ.substr(i, end - i);
    }
}

std::wstring NoTextNotice() {
    return L"   提示：您下载的当前小说源上的本章节内容可能是图片，无法导出成TXT格式。"
           L"请在电脑上使用Vellora（官网：" +
           GetDeploySetting("TOMEL_PRODUCT_SITE", L"ProductSite") +
           L"）客户端阅读本章节或者将小说导出为EPUB格式！";
}

ZRExportText::ZRExportText() {
    Template = AnsiToWide(LoadResourceText(kTextTemplateId));
    HeaderBlock = ExtractBlock(Template, L"StoryHeader");
    ChapterBlock = ExtractBlock(Template, L"Chapter");
}

void ZRExportText::LoadChapters(const std::wstring& siteId, const std::wstring& storyId,
                                const std::atomic<int>* cancel) {
    bookFolder_ = BookFolderPath(siteId, storyId);
    siteName_ = BookSiteName(siteId, storyId);
    LoadChapterTexts(siteId, storyId, cancel, Chapters);
}

void ZRExportText::SetBook(const std::wstring& title, const std::wstring& author,
                           const std::wstring& intro) {
    Title = title;
    Author = author;
    Intro = intro;
}

std::wstring ZRExportText::Export(const std::wstring& folder, int start,
                                  const std::atomic<int>* cancel) {
    const std::wstring dir = ExportFolderWithSlash(folder);
    if (dir.empty()) return {};
    RemoveExportLeftovers(dir);
    const std::wstring intro = ConvertHtmlToText(Intro);
    std::wstring text =
        FillTemplateFields(HeaderBlock, {{L"Title", Title},
                                         {L"Author", Author},
                                         {L"Intro", intro.empty() ? intro : L"\r\n" + intro},
                                         {L"DateTime", GetNowText()}});
    const std::wstring notice = NoTextNotice();
    if (IsCancelled(cancel)) return {};

    // Written under a hidden name of our own, renamed into place when whole.
    // Chapters are converted on worker threads and written here in order.
    const std::wstring partial = dir + NewPartialName(L".txt");
    ExportClaim claim;
    platform::File file;
    if (!file.Open(partial, platform::File::Access::Write, platform::File::Creation::CreateNew)) {
        return {};
    }
    claim.Claim(partial);
    const std::string header = platform::WideToCodePage(kGb18030CodePage, text);
    const int total = static_cast<int>(Chapters.size());
    const size_t first = static_cast<size_t>(std::clamp(start, 0, total));
    const bool whole =
        file.WriteAll(header.data(), header.size()) &&
        RunInOrder<std::string>(
            static_cast<size_t>(total) - first,
            [&](size_t k) {
                const MCChapterRecord& chapter = Chapters[first + k];
                if (chapter.ChapterName.empty()) return std::string();
                const std::wstring content = ConvertHtmlToText(chapter.ChapterContent);
                return platform::WideToCodePage(
                    kGb18030CodePage,
                    FillTemplateFields(ChapterBlock,
                                       {{L"ChapterName", chapter.ChapterName},
                                        {L"ChapterContent", content.empty() ? notice : content}}));
            },
            [&](size_t k, std::string& bytes) {
                const int i = static_cast<int>(first + k);
                if (Listener)
                    Listener->OnExportProgress(this, i + 1, total, Chapters[first + k].ChapterName);
                return bytes.empty() || file.WriteAll(bytes.data(), bytes.size());
            },
            [cancel] { return IsCancelled(cancel); });
    ExportRecord record(bookFolder_);
    std::wstring path;
    if (whole && file.Close() && !IsCancelled(cancel)) {
        path = ChooseExportPath(dir, Title, siteName_, L".txt", record);
    }
    if (path.empty() || !RenameFile(partial, path)) {
        file.Close();
        platform::RemoveFile(partial);
        return {};
    }
    record.Add(path);
    return path;
}

}  // namespace Korvane
