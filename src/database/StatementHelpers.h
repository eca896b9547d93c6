// Small helpers for the statement pattern of the data-access operations:
// prepare, bind by name, then step or read the whole result.
#pragma once

#include <string>

#include "database/MCBookRecords.h"
#include "database/MCSqlite.h"

namespace Korvane::dbstmt {

// Prepares `sql` and binds ":SiteID" and the story id (to `storyParam`).
inline bool PrepareForBook(MCSqliteStmt& stmt, MCSqlite& db, const wchar_t* sql,
                           const std::wstring& siteId, const std::wstring& storyId,
                           const wchar_t* storyParam = L":StoryID") {
    return stmt.prepare(db.DataBase(), sql) && stmt.bind_text(L":SiteID", siteId) &&
           stmt.bind_text(storyParam, storyId);
}

// Binds the book columns that table Book and table SyncBook share, by their
// own names (":SiteID" ... ":VScrollBarPos"); the record's id and DownState
// are bound by the caller, under the name its statement uses.
inline bool BindBookColumns(MCSqliteStmt& stmt, const MCBookRecord& book) {
    return stmt.bind_text(L":SiteID", book.SiteID) && stmt.bind_text(L":StoryID", book.StoryID) &&
           stmt.bind_text(L":SiteName", book.SiteName) &&
           stmt.bind_text(L":StoryVolumnURLFromHome", book.StoryVolumnURLFromHome) &&
           stmt.bind_text(L":StoryName", book.StoryName) &&
           stmt.bind_text(L":StoryAuthor", book.StoryAuthor) &&
           stmt.bind_text(L":StoryIntro", book.StoryIntro) &&
           stmt.bind_text(L":StoryPic", book.StoryPic) &&
           stmt.bind_text(L":StoryLastInfo", book.StoryLastInfo) &&
           stmt.bind_text(L":StoryClass", book.StoryClass) &&
           stmt.bind_int(L":StoryState", book.StoryState) &&
           stmt.bind_int(L":HaveUpdate", book.HaveUpdate ? 1 : 0) &&
           stmt.bind_int(L":InShelf", book.InShelf ? 1 : 0) &&
           stmt.bind_int(L":InHistory", book.InHistory ? 1 : 0) &&
           stmt.bind_int64(L":UpdateTime", book.UpdateTime) &&
           stmt.bind_int64(L":ReadTime", book.ReadTime) &&
           stmt.bind_int64(L":AddShelfTime", book.AddShelfTime) &&
           stmt.bind_text(L":StoryCategory", book.StoryCategory) &&
           stmt.bind_text(L":ReadChapterID", book.ReadChapterID) &&
           stmt.bind_text(L":ReadChapterName", book.ReadChapterName) &&
           stmt.bind_int(L":VScrollBarPos", book.VScrollBarPos);
}

// Reads every row of a prepared and bound statement into `query`.
inline bool Fetch(MCSqlite& db, MCSqliteStmt& stmt, MCSqlite3Query& query) {
    MCSqlite3Query reader(db.DataBase(), stmt.Stmt(), false);
    query.TakeStatement(reader);
    return query.FetchAll();
}

}  // namespace Korvane::dbstmt
