#include "export/ExportChapters.h"

#include "base/Files.h"
#include "base/MarkupText.h"
#include "base/RegexHelpers.h"
#include "base/TemplateFill.h"
#include "base/zip/ZROrderedWork.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "export/HtmlToText.h"

namespace Korvane {

bool ShowsImage(std::wstring_view page) {
    for (size_t at = page.find(L'<'); at != std::wstring_view::npos; at = page.find(L'<', at + 1)) {
        if (page.size() - at < 4 || LowerAscii(page[at + 1]) != L'i' ||
            LowerAscii(page[at + 2]) != L'm' || LowerAscii(page[at + 3]) != L'g') {
            continue;
        }
        const size_t end = page.find_first_of(L"<>", at + 4);
        if (end != std::wstring_view::npos && page[end] == L'>') return true;
    }
    return false;
}

void LoadChapterTexts(const std::wstring& siteId, const std::wstring& storyId,
                      const std::atomic<int>* cancel, ImageChapters images,
                      std::vector<MCChapterRecord>& chapters) {
    MCBookDataBase::Instance().GetChapters(siteId, storyId, chapters);
    // The cache page paths, with the book's folder looked up once per book
    // (the lookup reads the settings file) rather than once per chapter.
    const size_t count = chapters.size();
    std::vector<std::wstring> paths(count);
    std::wstring site, story, folder;
    for (size_t i = 0; i < count; ++i) {
        const MCChapterRecord& chapter = chapters[i];
        if (i == 0 || chapter.SiteID != site || chapter.ArticleID != story) {
            site = chapter.SiteID;
            story = chapter.ArticleID;
            folder = BookFolderOf(MakeBookKey(site, story));
        }
        if (!folder.empty()) paths[i] = folder + ChapterFileName(chapter.ChapterID);
    }

    // Pages are read and decoded on worker threads, from the last chapter to
    // the first.
    struct Loaded {
        bool found = false;
        std::wstring text;
    };
    RunInOrder<Loaded>(
        count,
        [&](size_t k) {
            Loaded loaded;
            const std::wstring& path = paths[count - 1 - k];
            if (path.empty() || !FileExists(path)) return loaded;
            loaded.found = true;
            const std::wstring page = ReadTextFile(path);
            if (images == ImageChapters::Empty && ShowsImage(page)) return loaded;
            loaded.text = RemoveHtmlComments(page);
            return loaded;
        },
        [&](size_t k, Loaded& loaded) {
            MCChapterRecord& chapter = chapters[count - 1 - k];
            chapter.ContentFound = loaded.found;
            chapter.ChapterContent = std::move(loaded.text);
            return true;
        },
        [cancel] { return IsCancelled(cancel); });
}

std::wstring BookSiteName(const std::wstring& siteId, const std::wstring& storyId) {
    MCBookDataBase& db = MCBookDataBase::Instance();
    MCBookRecord book;
    if (db.GetBook(siteId, storyId, book) && !book.SiteName.empty()) return book.SiteName;
    return db.GetSiteName(siteId);
}

std::wstring ExportFolderWithSlash(const std::wstring& folder) {
    if (folder.empty()) return folder;
    if (folder.back() == L'/') return folder;
    return folder + L'/';
}

}  // namespace Korvane
