#include "export/ExportChapters.h"

#include "base/Files.h"
#include "base/TemplateFill.h"
#include "base/zip/ZROrderedWork.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "export/HtmlToText.h"

namespace Korvane {

void LoadChapterTexts(const std::wstring& siteId, const std::wstring& storyId,
                      const std::atomic<int>* cancel, std::vector<MCChapterRecord>& chapters) {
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
            loaded.text = RemoveHtmlComments(ReadTextFile(path));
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
