#include "export/ZRExportText.h"

#include "base/DeploySettings.h"
#include "base/Files.h"
#include "base/RegexHelpers.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "export/ExportChapters.h"
#include "export/HtmlToText.h"
#include "sites/CachePage.h"

namespace Korvane {

namespace {

constexpr unsigned kTextTemplateId = 604;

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
    LoadChapterTexts(siteId, storyId, cancel, ImageChapters::Empty, Chapters);
}

std::wstring ZRExportText::Export(const std::wstring& folder, int start,
                                  const std::atomic<int>* cancel) {
    const std::wstring dir = ExportFolderWithSlash(folder);
    if (dir.empty()) return {};
    std::wstring text = FillTemplateFields(HeaderBlock, {{L"Title", Title},
                                                         {L"Author", Author},
                                                         {L"Intro", ConvertHtmlToText(Intro)},
                                                         {L"DateTime", GetNowText()}});
    const std::wstring path = dir + MakeSafeFileName(Title) + L".txt";
    const std::wstring notice = NoTextNotice();
    const int total = static_cast<int>(Chapters.size());
    for (int i = start < 0 ? 0 : start; i < total; ++i) {
        if (IsCancelled(cancel)) return {};
        const MCChapterRecord& chapter = Chapters[static_cast<size_t>(i)];
        const std::wstring& name = chapter.ChapterName;
        const std::wstring content = TrimAndIndent(chapter.ChapterContent);
        if (Listener) Listener->OnExportProgress(this, i + 1, total, name);
        if (name.empty()) continue;
        text += FillTemplateFields(
            ChapterBlock,
            {{L"ChapterName", name},
             {L"ChapterContent", content.empty() ? notice : ConvertHtmlToText(content)}});
    }
    if (IsCancelled(cancel)) return {};
    if (!WriteFileBytes(path, WideToAnsi(text))) return {};
    return path;
}

}  // namespace Korvane
