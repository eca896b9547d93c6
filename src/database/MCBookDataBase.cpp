#include "database/MCBookDataBase.h"

#include <chrono>

#include "base/Strings.h"
#include "database/MCBookTransaction.h"
#include "database/RowReading.h"
#include "database/Schema.h"
#include "database/StatementHelpers.h"
#include "platform/core/FileSystem.h"

namespace Korvane {

using dbstmt::HasRow;
using dbstmt::PrepareForBook;
using dbstmt::SelectFirst;
using dbstmt::SelectRows;
using dbstmt::SelectValue;
using schema::BookRecordColumns;
using schema::InsertRowText;
using schema::UpdateBookText;

namespace {

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const wchar_t* const kSelectBook = L"select * from Book where SiteID=:SiteID and StoryID=:StoryID;";
const wchar_t* const kSelectHistory = L"select * from Book  where InHistory=1";

}  // namespace

MCBookDataBase::MCBookDataBase() = default;

MCBookDataBase::~MCBookDataBase() {
    chapterHold_.reset();
    db_.Close();
}

MCBookDataBase& MCBookDataBase::Instance() {
    static MCBookDataBase instance;
    return instance;
}

bool MakeDatabasePrivate(const std::wstring& path) {
    return platform::SetFileMode(path, 0600);
}

void MCBookDataBase::Open(const std::wstring& path) {
    if (!db_.Open(path)) return;
    path_ = path;
    MakeDatabasePrivate(path);
    semaphore_.BindToDatabase(path);
}

bool MCBookDataBase::OpenReadOnly(const std::wstring& path) {
    return db_.OpenReadOnly(path);
}

void MCBookDataBase::ExecSQL(const std::wstring& sql) {
    MCSemaphoreHold hold(&semaphore_);
    db_.ExecSQL(sql);
}

// ---------------------------------------------------------------- writers

bool MCBookDataBase::RunBookUpdate(const wchar_t* sql, const std::wstring& siteId,
                                   const std::wstring& storyId, const std::wstring& valueName,
                                   const std::wstring* text, const int* intValue,
                                   const std::int64_t* int64Value) {
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    if (!PrepareForBook(stmt, db_, sql, siteId, storyId)) return false;
    bool bound = false;
    if (text) {
        bound = stmt.bind_text(valueName, *text);
    } else if (intValue) {
        bound = stmt.bind_int(valueName, *intValue);
    } else if (int64Value) {
        bound = stmt.bind_int64(valueName, *int64Value);
    }
    if (!bound) return false;
    return stmt.step();
}

bool MCBookDataBase::SetStoryPic(const std::wstring& siteId, const std::wstring& storyId,
                                 const std::wstring& pic) {
    return RunBookUpdate(
        L"UPDATE Book SET StoryPic=:StoryPic WHERE SiteID=:SiteID AND StoryID=:StoryID;", siteId,
        storyId, L":StoryPic", &pic, nullptr, nullptr);
}

bool MCBookDataBase::SetStoryState(const std::wstring& siteId, const std::wstring& storyId,
                                   const std::wstring& stateText) {
    const int state = stateText.find(L'完') != std::wstring::npos ? 0 : 1;
    return RunBookUpdate(
        L"update Book Set StoryState=:StoryState where SiteID=:SiteID and StoryID=:StoryID;",
        siteId, storyId, L":StoryState", nullptr, &state, nullptr);
}

bool MCBookDataBase::SetStoryVolumnURLFromHome(const std::wstring& siteId,
                                               const std::wstring& storyId,
                                               const std::wstring& url) {
    return RunBookUpdate(
        L"UPDATE Book SET StoryVolumnURLFromHome=:StoryVolumnURLFromHome WHERE SiteID=:SiteID AND "
        L"StoryID=:StoryID;",
        siteId, storyId, L":StoryVolumnURLFromHome", &url, nullptr, nullptr);
}

bool MCBookDataBase::SetDownState(const std::wstring& siteId, const std::wstring& storyId,
                                  int state) {
    return RunBookUpdate(
        L"update Book set DownState=:DownState where SiteID=:SiteID and StoryID=:StoryID;", siteId,
        storyId, L":DownState", nullptr, &state, nullptr);
}

bool MCBookDataBase::TouchUpdateTime(const std::wstring& siteId, const std::wstring& storyId) {
    const std::int64_t now = NowSeconds();
    return RunBookUpdate(
        L"update Book Set UpdateTime=:UpdateTime where SiteID=:SiteID and StoryID=:StoryID;",
        siteId, storyId, L":UpdateTime", nullptr, nullptr, &now);
}

bool MCBookDataBase::SetStoryLastInfo(const std::wstring& siteId, const std::wstring& storyId,
                                      const std::wstring& lastInfo) {
    return RunBookUpdate(
        L"update Book Set StoryLastInfo=:StoryLastInfo where SiteID=:SiteID and StoryID=:StoryID;",
        siteId, storyId, L":StoryLastInfo", &lastInfo, nullptr, nullptr);
}

bool MCBookDataBase::SetStoryCategory(const std::wstring& siteId, const std::wstring& storyId,
                                      const std::wstring& category) {
    return RunBookUpdate(
        L"update Book set StoryCategory=:StoryCategory where SiteID=:SiteID and StoryID=:StoryID;",
        siteId, storyId, L":StoryCategory", &category, nullptr, nullptr);
}

bool MCBookDataBase::TouchReadTime(const std::wstring& siteId, const std::wstring& storyId) {
    const std::wstring now = Int64ToWString(NowSeconds());
    return RunBookUpdate(
        L"update Book set ReadTime=:ReadTime where SiteID=:SiteID and StoryID=:StoryID;", siteId,
        storyId, L":ReadTime", &now, nullptr, nullptr);
}

bool MCBookDataBase::SetHaveUpdate(const std::wstring& siteId, const std::wstring& storyId,
                                   bool haveUpdate) {
    const int flag = haveUpdate ? 1 : 0;
    return RunBookUpdate(
        L"update Book Set HaveUpdate=:HaveUpdate where SiteID=:SiteID and StoryID=:StoryID;",
        siteId, storyId, L":HaveUpdate", nullptr, &flag, nullptr);
}

bool MCBookDataBase::SetBookID(const std::wstring& siteId, const std::wstring& storyId,
                               const std::wstring& id) {
    return RunBookUpdate(L"Update Book Set ID=:ID where SiteID=:SiteID and StoryID=:StoryID;",
                         siteId, storyId, L":ID", &id, nullptr, nullptr);
}

bool MCBookDataBase::RemoveFromShelf(const std::wstring& siteId, const std::wstring& storyId) {
    MCBookTransaction transaction(*this);
    MCSqliteStmt stmt;
    if (!PrepareForBook(stmt, db_,
                        L"update Book set InShelf=0 where SiteID=:SiteID and StoryID=:StoryID;",
                        siteId, storyId)) {
        return false;
    }
    if (!stmt.step()) return false;
    stmt.finalize();
    DeleteBookChapters(siteId, storyId);
    return transaction.Commit();
}

bool MCBookDataBase::RemoveFromHistory(const std::wstring& siteId, const std::wstring& storyId) {
    MCBookTransaction transaction(*this);
    if (!IsInShelfFlag(siteId, storyId)) DeleteBookChapters(siteId, storyId);
    MCSqliteStmt stmt;
    if (!siteId.empty() || !storyId.empty()) {
        if (!PrepareForBook(
                stmt, db_,
                L"UPDATE Book SET InHistory=0 WHERE SiteID=:SiteID AND StoryID=:StoryID;", siteId,
                storyId)) {
            return false;
        }
    } else if (!stmt.prepare(db_.DataBase(), L"UPDATE Book SET InHistory=0;")) {
        return false;
    }
    if (!stmt.step()) return false;
    stmt.finalize();
    return transaction.Commit();
}

bool MCBookDataBase::SaveBookInfo(const std::wstring& siteId, const std::wstring& storyId,
                                  const std::wstring& id, const std::wstring& siteName,
                                  const std::wstring& storyName, const std::wstring& storyAuthor,
                                  const std::wstring& storyIntro, const std::wstring& storyLastInfo,
                                  const std::wstring& storyClass) {
    MCSemaphoreHold hold(&semaphore_);
    // The columns written, each with its value. A stored book keeps its site
    // name and newest chapter, and its name when none is given.
    std::vector<std::pair<std::wstring, const std::wstring*>> values = {{L"ID", &id}};
    const bool exists = BookExists(siteId, storyId);
    if (!exists || !storyName.empty()) values.emplace_back(L"StoryName", &storyName);
    values.emplace_back(L"StoryAuthor", &storyAuthor);
    values.emplace_back(L"StoryIntro", &storyIntro);
    values.emplace_back(L"StoryClass", &storyClass);
    std::wstring name;
    if (!exists) {
        name = siteName.empty() ? GetSiteName(siteId) : siteName;
        if (name.empty()) return false;
        values.emplace_back(L"SiteID", &siteId);
        values.emplace_back(L"StoryID", &storyId);
        values.emplace_back(L"SiteName", &name);
        values.emplace_back(L"StoryLastInfo", &storyLastInfo);
    }
    std::vector<std::wstring> columns;
    for (const auto& value : values) columns.push_back(value.first);

    MCSqliteStmt stmt;
    const bool prepared =
        exists ? PrepareForBook(stmt, db_, UpdateBookText(columns).c_str(), siteId, storyId)
               : stmt.prepare(db_.DataBase(), InsertRowText(L"Book", columns));
    if (!prepared) return false;
    for (const auto& [column, value] : values) {
        if (!stmt.bind_text(L":" + column, *value)) return false;
    }
    return stmt.step();
}

bool MCBookDataBase::SaveBook(const MCBookRecord& book) {
    MCSemaphoreHold hold(&semaphore_);
    return SaveBookUnlocked(book);
}

bool MCBookDataBase::SaveBooks(const std::vector<MCBookRecord>& books) {
    // One transaction: a downloaded history of thousands of books is written
    // with one commit instead of one per book.
    MCBookTransaction transaction(*this);
    bool ok = true;
    for (const MCBookRecord& book : books) ok = SaveBookUnlocked(book) && ok;
    return transaction.Commit() && ok;
}

bool MCBookDataBase::SaveBookUnlocked(const MCBookRecord& book) {
    std::vector<std::wstring> columns = {L"ID"};
    const bool exists = BookExists(book.SiteID, book.StoryID);
    for (const std::wstring& column : BookRecordColumns()) {
        // An update finds the row by its keys and leaves them as they are.
        if (!exists || (column != L"SiteID" && column != L"StoryID")) columns.push_back(column);
    }
    MCSqliteStmt stmt;
    const std::wstring sql = exists ? UpdateBookText(columns) : InsertRowText(L"Book", columns);
    if (!stmt.prepare(db_.DataBase(), sql)) return false;
    const bool bound = stmt.bind_text(L":ID", book.ID) && dbstmt::BindBookColumns(stmt, book);
    if (!bound) return false;
    return stmt.step();
}

// ---------------------------------------------------------------- readers

std::wstring MCBookDataBase::ReadBookColumn(const wchar_t* sql, const std::wstring& column,
                                            const std::wstring& siteId,
                                            const std::wstring& storyId) {
    MCSemaphoreHold hold(&semaphore_);
    return SelectValue(db_, sql, {{L":SiteID", siteId}, {L":StoryID", storyId}}, column);
}

std::wstring MCBookDataBase::GetStoryPic(const std::wstring& siteId, const std::wstring& storyId) {
    return ReadBookColumn(L"select StoryPic from Book where SiteID=:SiteID and StoryID=:StoryID;",
                          L"StoryPic", siteId, storyId);
}

std::wstring MCBookDataBase::GetStoryVolumnURLFromHome(const std::wstring& siteId,
                                                       const std::wstring& storyId) {
    return ReadBookColumn(
        L"select StoryVolumnURLFromHome from Book where SiteID=:SiteID and StoryID=:StoryID;",
        L"StoryVolumnURLFromHome", siteId, storyId);
}

std::wstring MCBookDataBase::GetStoryAuthor(const std::wstring& siteId,
                                            const std::wstring& storyId) {
    return ReadBookColumn(kSelectBook, L"StoryAuthor", siteId, storyId);
}

std::wstring MCBookDataBase::GetStoryName(const std::wstring& siteId, const std::wstring& storyId) {
    return ReadBookColumn(kSelectBook, L"StoryName", siteId, storyId);
}

std::wstring MCBookDataBase::GetReadTime(const std::wstring& siteId, const std::wstring& storyId) {
    return ReadBookColumn(kSelectBook, L"ReadTime", siteId, storyId);
}

void MCBookDataBase::GetBookSummary(const std::wstring& siteId, const std::wstring& storyId,
                                    std::wstring& storyName, std::wstring& storyAuthor,
                                    std::wstring& storyLastInfo) {
    MCSemaphoreHold hold(&semaphore_);
    SelectFirst(db_, kSelectBook, {{L":SiteID", siteId}, {L":StoryID", storyId}},
                [&](const MCSqlite3Query& query) {
                    dbrow::Text(query, 0, L"StoryName", storyName);
                    dbrow::Text(query, 0, L"StoryAuthor", storyAuthor);
                    dbrow::Text(query, 0, L"StoryLastInfo", storyLastInfo);
                });
}

void MCBookDataBase::GetBookNameAuthorIntro(const std::wstring& siteId, const std::wstring& storyId,
                                            std::wstring& storyName, std::wstring& storyAuthor,
                                            std::wstring& storyIntro) {
    MCSemaphoreHold hold(&semaphore_);
    SelectFirst(db_, kSelectBook, {{L":SiteID", siteId}, {L":StoryID", storyId}},
                [&](const MCSqlite3Query& query) {
                    dbrow::Text(query, 0, L"StoryName", storyName);
                    dbrow::Text(query, 0, L"StoryAuthor", storyAuthor);
                    dbrow::Text(query, 0, L"StoryIntro", storyIntro);
                });
}

int MCBookDataBase::GetDownState(const std::wstring& siteId, const std::wstring& storyId) {
    return dbrow::ParseInt32(
        ReadBookColumn(L"select DownState from Book where SiteID=:SiteID and StoryID=:StoryID;",
                       L"DownState", siteId, storyId));
}

bool MCBookDataBase::GetHaveUpdate(const std::wstring& siteId, const std::wstring& storyId) {
    return dbrow::ParseInt64(ReadBookColumn(
               L"select HaveUpdate from Book where SiteID=:SiteID and StoryID=:StoryID;",
               L"HaveUpdate", siteId, storyId)) > 0;
}

bool MCBookDataBase::IsInShelf(const std::wstring& siteId, const std::wstring& storyId) {
    MCSemaphoreHold hold(&semaphore_);
    return IsInShelfUnlocked(siteId, storyId);
}

bool MCBookDataBase::GetBook(const std::wstring& siteId, const std::wstring& storyId,
                             MCBookRecord& book) {
    MCSemaphoreHold hold(&semaphore_);
    return SelectFirst(db_, L"Select * From Book where SiteID=:SiteID and StoryID=:StoryID;",
                       {{L":SiteID", siteId}, {L":StoryID", storyId}},
                       [&](const MCSqlite3Query& query) { dbrow::BookRecord(query, 0, book); });
}

void MCBookDataBase::GetHistoryBook(const std::wstring& siteId, const std::wstring& storyId,
                                    MCReadRecord& record) {
    MCSemaphoreHold hold(&semaphore_);
    SelectFirst(db_,
                L"select * from Book where SiteID=:SiteID and StoryID=:StoryID and InHistory=1;",
                {{L":SiteID", siteId}, {L":StoryID", storyId}}, [&](const MCSqlite3Query& query) {
                    dbrow::Text(query, 0, L"ID", record.ID);
                    dbrow::Text(query, 0, L"StoryAuthor", record.StoryAuthor);
                    dbrow::Text(query, 0, L"StoryName", record.StoryName);
                    dbrow::Text(query, 0, L"StoryID", record.StoryID);
                    dbrow::Text(query, 0, L"StoryLastInfo", record.StoryLastInfo);
                    dbrow::Text(query, 0, L"SiteName", record.SiteName);
                    dbrow::Text(query, 0, L"SiteID", record.SiteID);
                    dbrow::Text(query, 0, L"ReadTime", record.ReadTime);
                    dbrow::Text(query, 0, L"ReadChapterID", record.ReadChapterID);
                    dbrow::Text(query, 0, L"ReadChapterName", record.ReadChapterName);
                    dbrow::Int32(query, 0, L"VScrollBarPos", record.VScrollBarPos);
                });
}

// ---------------------------------------------------------------- lists

bool MCBookDataBase::GetShelfBooks(std::vector<MCShelfBookRecord>& books) {
    MCSemaphoreHold hold(&semaphore_);
    books.clear();
    return SelectRows(
        db_,
        L"select ID,SiteID,StoryID,StoryName,StoryAuthor,StoryLastInfo,StoryState,UpdateTime,"
        L"AddShelfTime,ReadTime,HaveUpdate,StoryCategory,SiteName from Book where InShelf=1 "
        L"order by "
        L"UpdateTime desc;",
        {}, books, [](const MCSqlite3Query& query, std::size_t row, MCShelfBookRecord& book) {
            dbrow::ListedBook(query, row, book);
            dbrow::Text(query, row, L"AddShelfTime", book.AddShelfTime);
            dbrow::Text(query, row, L"ReadTime", book.ReadTime);
            dbrow::Text(query, row, L"UpdateTime", book.UpdateTime);
            dbrow::Flag(query, row, L"HaveUpdate", book.HaveUpdate);
            dbrow::Text(query, row, L"StoryCategory", book.StoryCategory);
        });
}

void MCBookDataBase::GetShelfUpdateEntries(std::vector<MCBookUpdateEntry>& entries) {
    MCSemaphoreHold hold(&semaphore_);
    SelectRows(db_, L"select SiteID,StoryID,StoryLastInfo from Book where  InShelf=1;", {}, entries,
               [](const MCSqlite3Query& query, std::size_t row, MCBookUpdateEntry& entry) {
                   dbrow::Text(query, row, L"SiteID", entry.SiteID);
                   dbrow::Text(query, row, L"StoryID", entry.StoryID);
                   dbrow::Text(query, row, L"StoryLastInfo", entry.StoryLastInfo);
               });
}

void MCBookDataBase::GetHistoryBooks(std::vector<MCHistoryBookRecord>& books) {
    MCSemaphoreHold hold(&semaphore_);
    books.clear();
    SelectRows(db_, kSelectHistory, {}, books,
               [](const MCSqlite3Query& query, std::size_t row, MCHistoryBookRecord& book) {
                   dbrow::ListedBook(query, row, book);
                   dbrow::Text(query, row, L"ReadTime", book.ReadTime);
                   dbrow::Text(query, row, L"StoryClass", book.StoryClass);
                   dbrow::Text(query, row, L"ReadChapterID", book.ReadChapterID);
                   dbrow::Text(query, row, L"ReadChapterName", book.ReadChapterName);
               });
}

void MCBookDataBase::GetHistoryBookRecords(std::vector<MCBookRecord>& books) {
    MCSemaphoreHold hold(&semaphore_);
    books.clear();
    SelectRows(db_, kSelectHistory, {}, books, dbrow::BookRecord);
}

bool MCBookDataBase::GetBooksInCategory(const std::wstring& category,
                                        std::vector<MCBookRecord>& books) {
    MCSemaphoreHold hold(&semaphore_);
    return SelectRows(db_, L"Select * From Book where StoryCategory=:StoryCategory;",
                      {{L":StoryCategory", category}}, books, dbrow::BookRecord);
}

// ---------------------------------------------------------------- unlocked

bool MCBookDataBase::BookExists(const std::wstring& siteId, const std::wstring& storyId) {
    return HasRow(db_, kSelectBook, {{L":SiteID", siteId}, {L":StoryID", storyId}});
}

bool MCBookDataBase::IsInShelfFlag(const std::wstring& siteId, const std::wstring& storyId) {
    bool inShelf = false;
    SelectFirst(db_, kSelectBook, {{L":SiteID", siteId}, {L":StoryID", storyId}},
                [&](const MCSqlite3Query& query) { dbrow::Flag(query, 0, L"InShelf", inShelf); });
    return inShelf;
}

bool MCBookDataBase::IsInShelfUnlocked(std::wstring siteId, std::wstring storyId) {
    return HasRow(db_,
                  L"select * from Book where SiteID=:SiteID and StoryID=:StoryID and InShelf=1;",
                  {{L":SiteID", siteId}, {L":StoryID", storyId}});
}

void MCBookDataBase::DeleteBookChapters(const std::wstring& siteId, const std::wstring& storyId) {
    MCSqliteStmt update;
    if (!PrepareForBook(update, db_,
                        L"update Book set InShelf=0 where SiteID=:SiteID and StoryID=:StoryID",
                        siteId, storyId) ||
        !update.step()) {
        return;
    }
    update.finalize();
    MCSqliteStmt remove;
    if (!PrepareForBook(remove, db_,
                        L"delete from Chapter where SiteID=:SiteID and ArticleID=:ArticleID;",
                        siteId, storyId, L":ArticleID")) {
        return;
    }
    remove.step();
}

}  // namespace Korvane
