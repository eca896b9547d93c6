// The stored user and the queue of unsent synchronisation operations.
#include <sqlite3.h>

#include <algorithm>

#include "database/MCBookDataBase.h"
#include "database/RowReading.h"
#include "database/Schema.h"
#include "database/StatementHelpers.h"

namespace Korvane {

using dbstmt::SelectFirst;
using dbstmt::SelectRows;

bool MCBookDataBase::SaveUser(const std::wstring& userName, const std::wstring& loginKey,
                              const std::wstring& userId, int registeredTime, int onlineTime,
                              int userType) {
    MCSemaphoreHold hold(&semaphore_);
    // Another user's row goes in the same transaction: a sign-in never
    // leaves the one before it to be loaded, and a kill leaves one or the
    // other.
    if (!db_.BeginTransAction()) return false;
    bool ok = false;
    {
        MCSqliteStmt others;
        MCSqliteStmt stmt;
        ok = others.prepare(db_.DataBase(), L"DELETE FROM User WHERE UserID<>:UserID;") &&
             others.bind_text(L":UserID", userId) && others.step() &&
             stmt.prepare(db_.DataBase(),
                          L"REPLACE INTO "
                          L"User(UserID,UserName,LoginKey,UserImage,RegisteredTime,OnlineTime,"
                          L"UserType)VALUES(:UserID,:UserName,:LoginKey,:UserImage,:RegisteredTime,"
                          L":OnlineTime,:UserType);") &&
             stmt.bind_text(L":UserID", userId) && stmt.bind_text(L":UserName", userName) &&
             stmt.bind_text(L":LoginKey", loginKey) &&
             stmt.bind_int(L":RegisteredTime", registeredTime) &&
             stmt.bind_int(L":OnlineTime", onlineTime) && stmt.bind_int(L":UserImage", 1) &&
             stmt.bind_int(L":UserType", userType) && stmt.step();
    }
    if (!ok) {
        db_.RollbackTransaction();
        return false;
    }
    return db_.EndTransaction();
}

bool MCBookDataBase::LoadUser(MCUserRecord& user) {
    MCSemaphoreHold hold(&semaphore_);
    return SelectFirst(db_, L"select * from User;", {}, [&](const MCSqlite3Query& query) {
        dbrow::Text(query, 0, L"UserID", user.UserID);
        dbrow::Text(query, 0, L"UserName", user.UserName);
        dbrow::Text(query, 0, L"LoginKey", user.LoginKey);
        dbrow::Int32(query, 0, L"RegisteredTime", user.RegisteredTime);
        dbrow::Int32(query, 0, L"OnlineTime", user.OnlineTime);
        dbrow::Int32(query, 0, L"UserType", user.UserType);
    });
}

bool MCBookDataBase::ClearTable(const std::wstring& table) {
    // The name goes into the SQL text, so only the program's own tables are
    // accepted, by their exact names.
    const auto& own = schema::OwnTableNames();
    if (std::find(own.begin(), own.end(), table) == own.end()) return false;
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    if (!stmt.prepare(db_.DataBase(), L"DELETE FROM " + table + L";")) return false;
    return stmt.step();
}

bool MCBookDataBase::AddSyncBook(const std::wstring& userId, const std::wstring& recordId,
                                 const std::wstring& syncType, const MCBookRecord& book,
                                 const std::wstring& sender, int* rowId) {
    if (rowId) *rowId = 0;
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    // The Sender column only when a sender is named: a queue table of an
    // older database that EnsureTables has not seen yet still takes a row.
    std::vector<std::wstring> columns = schema::BookRecordColumnsAmong(
        {L"SyncType", L"UserID", L"RecordID", L"Guid"}, {L"DownState"});
    if (!sender.empty()) columns.emplace_back(L"Sender");
    if (!stmt.prepare(db_.DataBase(), schema::InsertRowText(L"SyncBook", columns))) return false;
    const bool bound =
        stmt.bind_text(L":SyncType", syncType) && stmt.bind_text(L":UserID", userId) &&
        stmt.bind_text(L":RecordID", recordId) && stmt.bind_text(L":Guid", book.ID) &&
        stmt.bind_int(L":DownState", book.DownState) && dbstmt::BindBookColumns(stmt, book) &&
        (sender.empty() || stmt.bind_text(L":Sender", sender));
    if (!bound || !stmt.step()) return false;
    if (rowId) *rowId = static_cast<int>(sqlite3_last_insert_rowid(db_.DataBase()));
    return true;
}

bool MCBookDataBase::AddSyncCategory(const std::wstring& userId, const std::wstring& recordId,
                                     const std::wstring& syncType, const std::wstring& categoryName,
                                     int categoryIndex, const std::wstring& sender, int* rowId) {
    if (rowId) *rowId = 0;
    MCSemaphoreHold hold(&semaphore_);
    MCSqliteStmt stmt;
    const std::wstring senderColumn = sender.empty() ? L"" : L", Sender";
    const std::wstring senderValue = sender.empty() ? L"" : L", :Sender";
    if (!stmt.prepare(db_.DataBase(),
                      L"Insert INTO SyncCategory(SyncType, UserID, RecordID, "
                      L"CategoryName, CategoryIndex" +
                          senderColumn +
                          L")VALUES(:SyncType, :UserID, :RecordID, "
                          L":CategoryName, :CategoryIndex" +
                          senderValue + L");")) {
        return false;
    }
    const bool bound =
        stmt.bind_text(L":SyncType", syncType) && stmt.bind_text(L":UserID", userId) &&
        stmt.bind_text(L":RecordID", recordId) && stmt.bind_text(L":CategoryName", categoryName) &&
        stmt.bind_int(L":CategoryIndex", categoryIndex) &&
        (sender.empty() || stmt.bind_text(L":Sender", sender));
    if (!bound || !stmt.step()) return false;
    if (rowId) *rowId = static_cast<int>(sqlite3_last_insert_rowid(db_.DataBase()));
    return true;
}

namespace {

bool DeleteQueueEntry(MCSqlite& db, const wchar_t* sql, int id) {
    MCSqliteStmt stmt;
    if (!stmt.prepare(db.DataBase(), sql) || !stmt.bind_int(L":ID", id)) return false;
    return stmt.step();
}

}  // namespace

bool MCBookDataBase::DeleteSyncBook(int id) {
    MCSemaphoreHold hold(&semaphore_);
    return DeleteQueueEntry(db_, L"DELETE FROM SyncBook WHERE ID=:ID;", id);
}

bool MCBookDataBase::DeleteSyncCategory(int id) {
    MCSemaphoreHold hold(&semaphore_);
    return DeleteQueueEntry(db_, L"DELETE FROM SyncCategory WHERE ID=:ID;", id);
}

bool MCBookDataBase::GetSyncBooks(std::vector<MCSyncBookRecord>& records) {
    MCSemaphoreHold hold(&semaphore_);
    records.clear();
    return SelectRows(db_, L"SELECT * FROM SyncBook;", {}, records,
                      [](const MCSqlite3Query& query, std::size_t row, MCSyncBookRecord& record) {
                          dbrow::Int32(query, row, L"ID", record.ID);
                          dbrow::Text(query, row, L"SyncType", record.SyncType);
                          dbrow::Text(query, row, L"UserID", record.UserID);
                          dbrow::Text(query, row, L"RecordID", record.RecordID);
                          dbrow::BookRecord(query, row, record.Book);
                          record.Book.ID.clear();
                          dbrow::Text(query, row, L"Guid", record.Book.ID);
                          dbrow::Text(query, row, L"Sender", record.Sender);
                      });
}

bool MCBookDataBase::GetSyncCategories(std::vector<MCSyncCategoryRecord>& records) {
    MCSemaphoreHold hold(&semaphore_);
    records.clear();
    return SelectRows(
        db_, L"SELECT * FROM SyncCategory;", {}, records,
        [](const MCSqlite3Query& query, std::size_t row, MCSyncCategoryRecord& record) {
            dbrow::Int32(query, row, L"ID", record.ID);
            dbrow::Text(query, row, L"SyncType", record.SyncType);
            dbrow::Text(query, row, L"UserID", record.UserID);
            dbrow::Text(query, row, L"RecordID", record.RecordID);
            dbrow::Text(query, row, L"CategoryName", record.CategoryName);
            dbrow::Int32(query, row, L"CategoryIndex", record.CategoryIndex);
            dbrow::Text(query, row, L"Sender", record.Sender);
        });
}

}  // namespace Korvane
