// Chapters, categories and the settings of table HTMLParam.
#include <algorithm>

#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "database/RowReading.h"
#include "database/StatementHelpers.h"

namespace Korvane {

using dbstmt::SelectFirst;
using dbstmt::SelectRows;
using dbstmt::SelectValue;

namespace {
const wchar_t* const kSelectChapter =
    L"select * from Chapter where SiteID=:SiteID and ArticleID=:ArticleID and "
    L"ChapterID=:ChapterID;";
const wchar_t* const kUpdateChapter =
    L"UPDATE Chapter SET ID=:ID,SubVolumnsName=:SubVolumnsName,ChapterName=:ChapterName,"
    L"ChapterContent=:ChapterContent where SiteID=:SiteID and ArticleID=:ArticleID and "
    L"ChapterID=:ChapterID;";
const wchar_t* const kInsertChapter =
    L"INSERT INTO Chapter(ID,SiteID,ArticleID,ChapterID,SubVolumnsName,ChapterName,ChapterContent) "
    L"VALUES(:ID,:SiteID,:ArticleID,:ChapterID,:SubVolumnsName,:ChapterName,:ChapterContent);";
}  // namespace

// ---------------------------------------------------------------- chapter transaction

bool MCBookDataBase::BeginAddChapter() {
    auto hold = std::make_unique<MCSemaphoreHold>(&semaphore_);
    chapterHold_ = std::move(hold);
    return db_.ExecSQL(L"BEGIN TRANSACTION AddChapter") != -1;
}

bool MCBookDataBase::EndAddChapter() {
    bool ok = db_.ExecSQL(L"COMMIT TRANSACTION AddChapter") != -1;
    if (!ok && db_.InTransaction()) {
        // A refused commit (another connection still reading, for example)
        // leaves the transaction open; end it so the connection stays usable.
        db_.ExecSQL(L"ROLLBACK TRANSACTION AddChapter");
    }
    chapterHold_.reset();
    return ok;
}

void MCBookDataBase::SaveChapter(const std::wstring& siteId, const std::wstring& storyId,
                                 const std::wstring& chapterId, const std::wstring& subVolumnsName,
                                 const std::wstring& chapterName,
                                 const std::wstring& chapterContent, int position, bool* haveRead) {
    if (siteId.empty() || storyId.empty() || chapterId.empty()) return;
    const bool exists = ChapterExists(siteId, storyId, chapterId, haveRead);
    MCSqliteStmt stmt;
    if (!stmt.prepare(db_.DataBase(), exists ? kUpdateChapter : kInsertChapter)) return;
    stmt.bind_text(L":SubVolumnsName", subVolumnsName);
    stmt.bind_text(L":ChapterName", chapterName);
    stmt.bind_text(L":ChapterContent", chapterContent);
    stmt.bind_text(L":SiteID", siteId);
    stmt.bind_text(L":ArticleID", storyId);
    stmt.bind_text(L":ChapterID", chapterId);
    stmt.bind_int(L":ID", position);
    stmt.step();
}

bool MCBookDataBase::ChapterExists(const std::wstring& siteId, const std::wstring& storyId,
                                   const std::wstring& chapterId, bool* haveRead) {
    return SelectFirst(db_, kSelectChapter,
                       {{L":SiteID", siteId}, {L":ArticleID", storyId}, {L":ChapterID", chapterId}},
                       [&](const MCSqlite3Query& query) {
                           if (!haveRead) return;
                           std::wstring value;
                           query.FieldValueByName(L"HaveRead", 0, value);
                           *haveRead = dbrow::ParseInt64(value) == 1;
                       });
}

void MCBookDataBase::GetChapters(const std::wstring& siteId, const std::wstring& storyId,
                                 std::vector<MCChapterRecord>& chapters) {
    chapters.clear();
    SelectRows(db_,
               L"select * from Chapter where SiteID=:SiteID and ArticleID=:ArticleID order by id;",
               {{L":SiteID", siteId}, {L":ArticleID", storyId}}, chapters,
               [](const MCSqlite3Query& query, std::size_t row, MCChapterRecord& chapter) {
                   dbrow::Text(query, row, L"SiteID", chapter.SiteID);
                   dbrow::Text(query, row, L"ArticleID", chapter.ArticleID);
                   dbrow::Text(query, row, L"SubVolumnsName", chapter.SubVolumnsName);
                   dbrow::Text(query, row, L"ChapterID", chapter.ChapterID);
                   dbrow::Text(query, row, L"ChapterName", chapter.ChapterName);
                   dbrow::Text(query, row, L"ChapterContent", chapter.ChapterContent);
                   dbrow::Flag(query, row, L"HaveRead", chapter.HaveRead);
               });
}

std::size_t MCBookDataBase::CountChapters(const std::wstring& siteId, const std::wstring& storyId) {
    MCSemaphoreHold hold(&semaphore_);
    const std::int64_t count = dbrow::ParseInt64(SelectValue(
        db_,
        L"select count(*) as Chapters from Chapter where SiteID=:SiteID and ArticleID=:ArticleID;",
        {{L":SiteID", siteId}, {L":ArticleID", storyId}}, L"Chapters"));
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::wstring MCBookDataBase::GetChapterName(const std::wstring& siteId, const std::wstring& storyId,
                                            const std::wstring& chapterId) {
    MCSemaphoreHold hold(&semaphore_);
    return SelectValue(db_, kSelectChapter,
                       {{L":SiteID", siteId}, {L":ArticleID", storyId}, {L":ChapterID", chapterId}},
                       L"ChapterName");
}

MCBookDataBase::ChapterLookup MCBookDataBase::LookUpChapter(const std::wstring& siteId,
                                                            const std::wstring& storyId,
                                                            const std::wstring& chapterId) {
    // One row whether or not the book or the chapter exists: a missing value
    // reads as empty, as from the separate getters.
    static const wchar_t* const kLookUp =
        L"select (select StoryVolumnURLFromHome from Book where SiteID=:SiteID and "
        L"StoryID=:StoryID) as StoryVolumnURLFromHome, (select StoryAuthor from Book where "
        L"SiteID=:SiteID and StoryID=:StoryID) as StoryAuthor, (select ChapterName from Chapter "
        L"where SiteID=:SiteID and ArticleID=:StoryID and ChapterID=:ChapterID) as ChapterName;";
    MCSemaphoreHold hold(&semaphore_);
    ChapterLookup found;
    SelectFirst(db_, kLookUp,
                {{L":SiteID", siteId}, {L":StoryID", storyId}, {L":ChapterID", chapterId}},
                [&](const MCSqlite3Query& query) {
                    query.FieldValueByName(L"StoryVolumnURLFromHome", 0, found.folder);
                    query.FieldValueByName(L"StoryAuthor", 0, found.author);
                    query.FieldValueByName(L"ChapterName", 0, found.chapterName);
                });
    return found;
}

// ---------------------------------------------------------------- categories

bool MCBookDataBase::SaveCategoryName(const std::wstring& id, const std::wstring& categoryName) {
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    if (!stmt.prepare(db_.DataBase(),
                      L"REPLACE INTO Category(ID,CategoryName)VALUES(:ID,:CategoryName);")) {
        return false;
    }
    if (!stmt.bind_text(L":ID", id.empty() ? NewGuidString() : id) ||
        !stmt.bind_text(L":CategoryName", categoryName)) {
        return false;
    }
    return stmt.step();
}

MCBookDataBase::NewCategory MCBookDataBase::AddCategory(const std::wstring& categoryName,
                                                        MCCategoryRecord& category) {
    MCSemaphoreHold hold(&semaphore_);
    const std::wstring id = NewGuidString();
    // One statement: a category of that name made meanwhile by the other
    // program is kept, never replaced.
    MCSqliteStmt stmt;
    if (!stmt.prepare(
            db_.DataBase(),
            L"INSERT OR IGNORE INTO Category(ID,CategoryName)VALUES(:ID,:CategoryName);") ||
        !stmt.bind_text(L":ID", id) || !stmt.bind_text(L":CategoryName", categoryName) ||
        !stmt.step()) {
        return NewCategory::kFailed;
    }
    MCCategoryRecord stored;
    const bool found =
        SelectFirst(db_, L"select * from Category WHERE CategoryName=:CategoryName;",
                    {{L":CategoryName", categoryName}}, [&](const MCSqlite3Query& query) {
                        stored.CategoryName = categoryName;
                        dbrow::Text(query, 0, L"ID", stored.ID);
                        dbrow::Int32(query, 0, L"CategoryIndex", stored.CategoryIndex);
                    });
    if (!found) return NewCategory::kFailed;
    category = stored;
    return stored.ID == id ? NewCategory::kAdded : NewCategory::kExists;
}

bool MCBookDataBase::SaveCategory(const MCCategoryRecord& category) {
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    if (!stmt.prepare(db_.DataBase(),
                      L"REPLACE INTO Category(ID,CategoryName,CategoryIndex)VALUES(:ID,"
                      L":CategoryName,:CategoryIndex);")) {
        return false;
    }
    if (!stmt.bind_text(L":ID", category.ID) ||
        !stmt.bind_text(L":CategoryName", category.CategoryName) ||
        !stmt.bind_int(L":CategoryIndex", category.CategoryIndex)) {
        return false;
    }
    return stmt.step();
}

bool MCBookDataBase::GetCategory(const std::wstring& categoryName, MCCategoryRecord& category) {
    MCSemaphoreHold hold(&semaphore_);
    return SelectFirst(db_, L"select * from Category WHERE CategoryName=:CategoryName;",
                       {{L":CategoryName", categoryName}}, [&](const MCSqlite3Query& query) {
                           category.CategoryName = categoryName;
                           dbrow::Text(query, 0, L"ID", category.ID);
                           dbrow::Int32(query, 0, L"CategoryIndex", category.CategoryIndex);
                       });
}

bool MCBookDataBase::DeleteCategory(const std::wstring& categoryName) {
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    if (!stmt.prepare(db_.DataBase(), L"DELETE FROM Category WHERE CategoryName=:CategoryName;") ||
        !stmt.bind_text(L":CategoryName", categoryName)) {
        return false;
    }
    return stmt.step();
}

bool MCBookDataBase::GetCategories(std::vector<MCCategoryRecord>& categories) {
    MCSemaphoreHold hold(&semaphore_);
    categories.clear();
    const bool read =
        SelectRows(db_, L"SELECT * FROM Category;", {}, categories,
                   [](const MCSqlite3Query& query, std::size_t row, MCCategoryRecord& category) {
                       dbrow::Text(query, row, L"ID", category.ID);
                       dbrow::Text(query, row, L"CategoryName", category.CategoryName);
                       dbrow::Int32(query, row, L"CategoryIndex", category.CategoryIndex);
                   });
    if (!read) return false;
    std::stable_sort(categories.begin(), categories.end(),
                     [](const MCCategoryRecord& a, const MCCategoryRecord& b) {
                         return a.CategoryIndex > b.CategoryIndex;
                     });
    return true;
}

// ---------------------------------------------------------------- settings

std::wstring MCBookDataBase::GetHTMLParam(const std::wstring& key) {
    return SelectValue(db_, L"select * from HTMLParam where ParamName=:ParamName;",
                       {{L":ParamName", key}}, L"ParamValue");
}

void MCBookDataBase::SetHTMLParam(const std::wstring& key, const std::wstring& value) {
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    if (!stmt.prepare(
            db_.DataBase(),
            L"REPLACE INTO HTMLParam (ParamName,ParamValue) Values(:ParamName,:ParamValue);")) {
        return;
    }
    if (!stmt.bind_text(L":ParamName", key) || !stmt.bind_text(L":ParamValue", value)) return;
    stmt.step();
}

std::wstring MCBookDataBase::GetDataBaseVersion() {
    return GetHTMLParam(L"Version");
}
void MCBookDataBase::SetDataBaseVersion(const std::wstring& value) {
    SetHTMLParam(L"Version", value);
}
void MCBookDataBase::SetSpeed(const std::wstring& value) {
    SetHTMLParam(L"Speed", value);
}
void MCBookDataBase::SetScrollPageWaitTime(const std::wstring& value) {
    SetHTMLParam(L"ScrollPageWaitTime", value);
}
std::wstring MCBookDataBase::GetExportFolder() {
    return GetHTMLParam(L"ExportFolder");
}
void MCBookDataBase::SetExportFolder(const std::wstring& value) {
    SetHTMLParam(L"ExportFolder", value);
}
void MCBookDataBase::SetFontName(const std::wstring& value) {
    SetHTMLParam(L"FontName", value);
}
void MCBookDataBase::SetFontSize(const std::wstring& value) {
    SetHTMLParam(L"FontSize", value);
}
void MCBookDataBase::SetColorType(const std::wstring& value) {
    SetHTMLParam(L"ColorType", value);
}

// ---------------------------------------------------------------- guard

MCAddChapterTransaction::MCAddChapterTransaction(MCBookDataBase& db) : db_(db) {
    begun_ = db_.BeginAddChapter();
}

MCAddChapterTransaction::~MCAddChapterTransaction() {
    End();
}

bool MCAddChapterTransaction::End() {
    if (ended_) return false;
    ended_ = true;
    return db_.EndAddChapter();
}

}  // namespace Korvane
