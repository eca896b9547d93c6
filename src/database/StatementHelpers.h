// Small helpers for the statement pattern of the data-access operations:
// prepare, bind by name, then step or read the whole result.
#pragma once

#include <string>

#include "database/MCSqlite.h"

namespace Korvane::dbstmt {

// Prepares `sql` and binds ":SiteID" and the story id (to `storyParam`).
inline bool PrepareForBook(MCSqliteStmt& stmt, MCSqlite& db, const wchar_t* sql, const std::wstring& siteId,
                           const std::wstring& storyId, const wchar_t* storyParam = L":StoryID")
{
    return stmt.prepare(db.DataBase(), sql) && stmt.bind_text(L":SiteID", siteId) &&
           stmt.bind_text(storyParam, storyId);
}

// Reads every row of a prepared and bound statement into `query`.
inline bool Fetch(MCSqlite& db, MCSqliteStmt& stmt, MCSqlite3Query& query)
{
    MCSqlite3Query reader(db.DataBase(), stmt.Stmt(), false);
    query.TakeStatement(reader);
    return query.FetchAll();
}

}  // namespace Korvane::dbstmt
