#include "export/ExportChapters.h"

#include "base/Files.h"
#include "base/RegexHelpers.h"
#include "base/TemplateFill.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "export/HtmlToText.h"

namespace Korvane {

void LoadChapterTexts(const std::wstring& siteId, const std::wstring& storyId,
                      const std::atomic<int>* cancel, ImageChapters images,
                      std::vector<MCChapterRecord>& chapters) {
    MCBookDataBase::Instance().GetChapters(siteId, storyId, chapters);
    for (size_t n = chapters.size(); n > 0 && !IsCancelled(cancel); --n) {
        MCChapterRecord& chapter = chapters[n - 1];
        chapter.ContentFound = false;
        chapter.ChapterContent.clear();
        const std::wstring path =
            ChapterTextPath(chapter.SiteID, chapter.ArticleID, chapter.ChapterID);
        if (path.empty() || !FileExists(path)) continue;
        chapter.ContentFound = true;
        const std::wstring page = ReadTextFile(path);
        if (images == ImageChapters::Empty && IsImageChapter(page)) continue;
        chapter.ChapterContent = RemoveHtmlComments(page);
    }
}

std::wstring ExportFolderWithSlash(const std::wstring& folder) {
    if (folder.empty()) return folder;
    if (folder.back() == L'/') return folder;
    return folder + L'/';
}

}  // namespace Korvane
