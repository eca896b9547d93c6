#include "app/shelf/MCShelfActions.h"

#include "app/MCReaderHandOff.h"
#include "app/shelf/IShelfSync.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCBookTransaction.h"
#include "platform/core/Process.h"

namespace Korvane {

void PrepareBookForReading(const std::wstring& siteId, const std::wstring& storyId,
                           const MCFoundBook* found, std::wstring* name, std::wstring* author) {
    MCBookDataBase& db = MCBookDataBase::Instance();
    MCFoundBook info = found ? *found : MCFoundBook{};
    if (info.name.empty()) info.name = db.GetStoryName(siteId, storyId);
    if (info.author.empty()) info.author = db.GetStoryAuthor(siteId, storyId);
    MCBookRecord row;
    const bool hasRow = db.GetBook(siteId, storyId, row);
    const std::wstring id = hasRow && !row.ID.empty() ? row.ID : NewGuidString();
    if (hasRow) {
        if (info.intro.empty()) info.intro = row.StoryIntro;
        if (info.lastInfo.empty()) info.lastInfo = row.StoryLastInfo;
        if (info.storyClass.empty()) info.storyClass = row.StoryClass;
        if (info.siteName.empty()) info.siteName = row.SiteName;
    }
    db.SaveBookInfo(siteId, storyId, id, info.siteName, info.name, info.author, info.intro,
                    info.lastInfo, info.storyClass);
    db.SetHaveUpdate(siteId, storyId, false);
    db.TouchReadTime(siteId, storyId);
    if (name) *name = info.name;
    if (author) *author = info.author;
}

bool HandBookToReader(const std::wstring& siteId, const std::wstring& storyId,
                      const std::wstring& name, const std::wstring& author) {
    MCReaderHandOff book;
    book.siteId = siteId;
    book.storyId = storyId;
    book.storyName = name;
    book.author = author;
    book.startOption = L"-readlist";
    return HandBookToReader(book);
}

bool StartReaderForLocalFile() {
    return platform::StartProcess(GetReaderProgramPath(), {L"-localread"});
}

MCBookSyncResult RemoveBookFromShelf(const std::wstring& siteId, const std::wstring& storyId,
                                     IShelfSync& sync) {
    return RemoveBookFromShelf(MCBookDataBase::Instance(), siteId, storyId, sync);
}

MCBookSyncResult RemoveBookFromShelf(MCBookDataBase& db, const std::wstring& siteId,
                                     const std::wstring& storyId, IShelfSync& sync) {
    // The removal and the queue row that carries it commit together: a kill
    // in between must not leave a book off the shelf that the next merge
    // brings back.
    MCBookTransaction transaction(db);
    db.RemoveFromShelf(siteId, storyId);
    MCBookRecord row;
    db.GetBook(siteId, storyId, row);
    const std::wstring previousId = row.ID;
    MCBookSyncResult result;
    int op = kSyncDelHistory;
    if (row.InHistory) {
        row.ID = NewGuidString();
        db.SetBookID(siteId, storyId, row.ID);
        op = kSyncModifyHistory;
        result.newId = row.ID;
        result.reportState = true;
    }
    result.sent = sync.SyncBook(previousId, op, row);
    if (!transaction.Commit()) result = MCBookSyncResult();
    return result;
}

void DeleteBookFolder(const std::wstring& siteId, const std::wstring& storyId) {
    if (siteId.empty() || storyId.empty()) return;
    std::wstring folder = BookFolderPath(siteId, storyId);
    if (folder.empty()) return;
    // Without the trailing separator the folder itself is looked at, not
    // what a link in its place points to.
    DeleteFolder(StripTrailingSeparators(folder));
}

MCBookSyncResult MoveBookToCategory(const std::wstring& siteId, const std::wstring& storyId,
                                    const std::wstring& category, IShelfSync& sync) {
    MCBookDataBase& db = MCBookDataBase::Instance();
    MCBookTransaction transaction(db);
    db.SetStoryCategory(siteId, storyId, category);
    MCBookRecord row;
    db.GetBook(siteId, storyId, row);
    const std::wstring previousId = row.ID;
    row.ID = NewGuidString();
    db.SetBookID(siteId, storyId, row.ID);
    MCBookSyncResult result;
    result.newId = row.ID;
    result.reportState = true;
    result.sent = sync.SyncBook(previousId, kSyncModifyHistory, row);
    if (!transaction.Commit()) result = MCBookSyncResult();
    return result;
}

}  // namespace Korvane
