// Small helpers for the statement pattern of the data-access operations:
// prepare, bind by name, then step or read the whole result.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "database/MCSqlite.h"
#include "database/RowReading.h"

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

// A value for one named parameter: text or a whole number. The text is
// referred to, not copied, so a list of them lives only for the call it is
// written in.
class Param {
public:
    Param(const wchar_t* name, const std::wstring& text) : name_(name), text_(&text) {}
    Param(const wchar_t* name, int number) : name_(name), number_(number) {}

    bool BindTo(MCSqliteStmt& stmt) const {
        return text_ ? stmt.bind_text(name_, *text_) : stmt.bind_int(name_, number_);
    }

private:
    const wchar_t* name_;
    const std::wstring* text_ = nullptr;
    int number_ = 0;
};
using Params = std::initializer_list<Param>;

// Prepares `sql`, binds `params` in their order and reads every row into
// `query`. False when the statement does not prepare, a parameter does not
// bind (the statement lacks it) or the first step fails. The query keeps the
// rows only: the statement is done with when this returns.
inline bool Select(MCSqlite& db, const std::wstring& sql, Params params, MCSqlite3Query& query) {
    MCSqliteStmt stmt;
    if (!stmt.prepare(db.DataBase(), sql)) return false;
    for (const Param& param : params) {
        if (!param.BindTo(stmt)) return false;
    }
    const bool fetched = Fetch(db, stmt, query);
    MCSqlite3Query none;
    query.TakeStatement(none);
    return fetched;
}

// Appends one record per row of the result, each read by readRow(query, row,
// record); false, with nothing appended, when the select fails.
template <typename Record, typename ReadRow>
bool SelectRows(MCSqlite& db, const std::wstring& sql, Params params, std::vector<Record>& out,
                ReadRow readRow) {
    MCSqlite3Query query;
    if (!Select(db, sql, params, query)) return false;
    dbrow::AppendRows(query, out, readRow);
    return true;
}

// Hands the result to readFirst(query), which reads row 0, when there is a
// row; false, without calling it, when the select fails or finds no row.
template <typename ReadFirst>
bool SelectFirst(MCSqlite& db, const std::wstring& sql, Params params, ReadFirst readFirst) {
    MCSqlite3Query query;
    if (!Select(db, sql, params, query) || query.Empty()) return false;
    readFirst(query);
    return true;
}

// Whether the select succeeds and finds a row.
inline bool HasRow(MCSqlite& db, const std::wstring& sql, Params params) {
    return SelectFirst(db, sql, params, [](const MCSqlite3Query&) {});
}

// The value of `column` in the first row; empty when the select fails, finds
// no row or has no such column.
inline std::wstring SelectValue(MCSqlite& db, const std::wstring& sql, Params params,
                                const std::wstring& column) {
    std::wstring value;
    SelectFirst(db, sql, params,
                [&](const MCSqlite3Query& query) { query.FieldValueByName(column, 0, value); });
    return value;
}

}  // namespace Korvane::dbstmt
