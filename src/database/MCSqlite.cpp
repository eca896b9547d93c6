#include "database/MCSqlite.h"

#include <sqlite3.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/core/Text.h"

namespace Korvane {

namespace {

std::string ToUtf8(const std::wstring& text) {
    return platform::WideToUtf8(text);
}

std::wstring ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    if (!text) return std::wstring();
    const int size = sqlite3_column_bytes(stmt, column);
    return platform::Utf8ToWide(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)));
}

// Prepared statements not in use, by connection and SQL text. Every query
// of the program runs one of a few fixed texts, and compiling the SQL is a
// good part of a short query's cost.
class StatementCache {
public:
    static constexpr std::size_t kMaxIdle = 128;
    static constexpr std::size_t kMaxIdlePerText = 8;

    sqlite3_stmt* Take(sqlite3* db, const std::wstring& sql) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = idle_.find(Key{db, sql});
        if (it == idle_.end() || it->second.empty()) return nullptr;
        sqlite3_stmt* stmt = it->second.back();
        it->second.pop_back();
        --count_;
        return stmt;
    }

    // Keeps a finished statement (reset, without bindings); full: finalised.
    void Give(sqlite3* db, const std::wstring& sql, sqlite3_stmt* stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            auto& list = idle_[Key{db, sql}];
            if (count_ < kMaxIdle && list.size() < kMaxIdlePerText) {
                list.push_back(stmt);
                ++count_;
                return;
            }
        }
        sqlite3_finalize(stmt);
    }

    // Before a connection closes: its idle statements are finalised.
    void Forget(sqlite3* db) {
        std::vector<sqlite3_stmt*> gone;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            for (auto it = idle_.begin(); it != idle_.end();) {
                if (it->first.db == db) {
                    count_ -= it->second.size();
                    gone.insert(gone.end(), it->second.begin(), it->second.end());
                    it = idle_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (sqlite3_stmt* stmt : gone) sqlite3_finalize(stmt);
    }

private:
    struct Key {
        sqlite3* db;
        std::wstring sql;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::wstring>()(key.sql) ^ std::hash<sqlite3*>()(key.db);
        }
    };
    std::mutex mutex_;
    std::unordered_map<Key, std::vector<sqlite3_stmt*>, KeyHash> idle_;
    std::size_t count_ = 0;
};

StatementCache& Statements() {
    static StatementCache* cache = new StatementCache;  // connections may close during exit
    return *cache;
}

void CloseConnection(sqlite3* db) {
    if (!db) return;
    Statements().Forget(db);
    // close_v2 defers the close until statements still prepared on the
    // connection are finalised, instead of leaving the handle open for ever.
    sqlite3_close_v2(db);
}

}  // namespace

// ---------------------------------------------------------------- MCSqlite3Query

MCSqlite3Query::MCSqlite3Query() = default;

MCSqlite3Query::MCSqlite3Query(sqlite3* db, sqlite3_stmt* stmt, bool ownsStatement)
    : stmt_(stmt), db_(db), owns_(ownsStatement) {}

MCSqlite3Query::~MCSqlite3Query() {
    FinalizeOwned();
}

void MCSqlite3Query::FinalizeOwned() {
    if (owns_ && stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    owns_ = false;
}

void MCSqlite3Query::TakeStatement(MCSqlite3Query& other) {
    if (&other == this) return;
    FinalizeOwned();
    stmt_ = other.stmt_;
    db_ = other.db_;
    owns_ = other.owns_;
    other.stmt_ = nullptr;
    other.owns_ = false;
}

bool MCSqlite3Query::FetchAll() {
    if (!stmt_) return false;
    columns_.clear();
    rows_.clear();
    // The columns are read after the first step: a statement kept from
    // before a schema change ("select *" after a new column) is compiled
    // again by that step, and only then names the columns it returns.
    int rc = sqlite3_step(stmt_);
    const int count = sqlite3_column_count(stmt_);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt_, i);
        if (name) columns_.push_back(platform::Utf8ToWide(name));
    }
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) return false;
    while (rc == SQLITE_ROW) {
        std::vector<std::wstring> row;
        row.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) row.push_back(ColumnText(stmt_, i));
        rows_.push_back(std::move(row));
        rc = sqlite3_step(stmt_);
    }
    return true;
}

int MCSqlite3Query::FieldIndex(const std::wstring& name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (platform::EqualsNoCase(columns_[i], name)) return static_cast<int>(i);
    }
    return -1;
}

bool MCSqlite3Query::FieldValue(std::size_t row, int column, std::wstring& out) const {
    if (row >= rows_.size() || column < 0) return false;
    const auto& cells = rows_[row];
    if (static_cast<std::size_t>(column) >= cells.size()) return false;
    out = cells[static_cast<std::size_t>(column)];
    return true;
}

bool MCSqlite3Query::FieldValueByName(const std::wstring& name, std::size_t row,
                                      std::wstring& out) const {
    const int column = FieldIndex(name);
    if (column < 0) return false;
    return FieldValue(row, column, out);
}

// ---------------------------------------------------------------- MCSqlite

MCSqlite::MCSqlite() = default;

MCSqlite::MCSqlite(const std::wstring& name) {
    Open(name);
}

MCSqlite::MCSqlite(const MCSqlite& other) = default;

MCSqlite& MCSqlite::operator=(const MCSqlite& other) = default;

MCSqlite::~MCSqlite() {
    Close();
}

const char* MCSqlite::Version() const {
    return "3.7.6.3";
}

bool MCSqlite::Open(const std::wstring& name) {
    return OpenWithFlags(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool MCSqlite::OpenReadOnly(const std::wstring& name) {
    return OpenWithFlags(name, SQLITE_OPEN_READONLY);
}

bool MCSqlite::OpenWithFlags(const std::wstring& name, int flags) {
    Close();
    if (name.empty()) return false;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(ToUtf8(name).c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        CloseConnection(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    db_ = std::shared_ptr<sqlite3>(db, CloseConnection);
    name_ = name;
    return true;
}

void MCSqlite::Close() {
    db_.reset();
    name_.clear();
}

int MCSqlite::ExecSQL(const std::wstring& sql) {
    if (!db_ || sql.empty()) return -1;
    char* error = nullptr;
    const int rc = sqlite3_exec(db_.get(), ToUtf8(sql).c_str(), nullptr, nullptr, &error);
    if (error) sqlite3_free(error);
    return rc == SQLITE_OK ? 0 : -1;
}

bool MCSqlite::ExecQuerySQL(const std::wstring& sql, MCSqlite3Query& query) {
    if (!db_) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_.get(), ToUtf8(sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK ||
        !stmt) {
        if (stmt) sqlite3_finalize(stmt);
        return false;
    }
    MCSqlite3Query owner(db_.get(), stmt, true);
    query.TakeStatement(owner);
    return query.FetchAll();
}

bool MCSqlite::RunTransactionCommand(const char* sql, const char* failureFormat) {
    if (!db_) {
        std::printf(failureFormat, SQLITE_MISUSE, "not connected");
        return false;
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &error);
    if (rc == SQLITE_OK) return true;
    std::printf(failureFormat, rc, error ? error : sqlite3_errmsg(db_.get()));
    if (error) sqlite3_free(error);
    return false;
}

bool MCSqlite::BeginTransAction() {
    return RunTransactionCommand("begin transaction;",
                                 "开始事务记录失败，错误码:%d ，错误原因:%s\n");
}

bool MCSqlite::EndTransaction() {
    if (RunTransactionCommand("commit transaction;",
                              "提交事务记录失败，错误码:%d ，错误原因:%s\n")) {
        return true;
    }
    // A commit refused with SQLITE_BUSY leaves the transaction open; end it.
    if (InTransaction()) RollbackTransaction();
    return false;
}

bool MCSqlite::RollbackTransaction() {
    return RunTransactionCommand("rollback transaction;",
                                 "回滚事务记录失败，错误码:%d ，错误原因:%s\n");
}

bool MCSqlite::InTransaction() const {
    return db_ && sqlite3_get_autocommit(db_.get()) == 0;
}

bool MCSqlite::AddColumn(const std::wstring& table, const std::wstring& column,
                         const std::wstring& definition) {
    MCSqliteStmt stmt;
    if (!stmt.prepare(DataBase(), L"select * from " + table + L" limit 1")) return false;
    MCSqlite3Query query(DataBase(), stmt.Stmt(), false);
    if (!query.FetchAll()) return false;
    if (query.FieldIndex(column) != -1) return true;
    stmt.finalize();
    return ExecSQL(L"ALTER TABLE " + table + L" ADD COLUMN " + definition) != -1;
}

std::vector<std::wstring> MCSqlite::GetAllTables() {
    std::vector<std::wstring> tables;
    MCSqlite3Query query;
    if (!ExecQuerySQL(L"select * from sqlite_master where type = 'table';", query)) return tables;
    const auto& names = query.ColumnNames();
    int column = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == L"name") {
            column = static_cast<int>(i);
            break;
        }
    }
    if (column < 0) return tables;
    for (std::size_t row = 0; row < query.RowCount(); ++row) {
        std::wstring value;
        if (query.FieldValue(row, column, value)) tables.push_back(value);
    }
    return tables;
}

bool MCSqlite::WriteRows(const std::wstring& table,
                         const std::vector<std::vector<std::wstring>>& rows) {
    if (ExecSQL(L"delete from " + table) == -1) return false;
    if (rows.empty()) return true;
    const std::size_t width = rows.front().size();
    if (width == 0) return false;
    std::wstring sql = L"insert into " + table + L" values(";
    for (std::size_t i = 0; i < width; ++i) sql += i == 0 ? L"?" : L", ?";
    sql += L");";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(DataBase(), ToUtf8(sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK ||
        !stmt) {
        if (stmt) sqlite3_finalize(stmt);
        return false;
    }
    bool ok = true;
    for (const auto& row : rows) {
        if (row.size() < width) {
            ok = false;
            break;
        }
        for (std::size_t i = 0; i < width && ok; ++i) {
            const std::string value = ToUtf8(row[i]);
            ok = sqlite3_bind_text(stmt, static_cast<int>(i + 1), value.c_str(),
                                   static_cast<int>(value.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        }
        if (!ok || sqlite3_step(stmt) != SQLITE_DONE) {
            ok = false;
            break;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_finalize(stmt);
    return ok;
}

bool MCSqlite::AddData(const std::wstring& table,
                       const std::vector<std::vector<std::wstring>>& rows) {
    if (!BeginTransAction()) return false;
    if (!WriteRows(table, rows)) {
        RollbackTransaction();
        return false;
    }
    return EndTransaction();
}

bool MCSqlite::AddRowData(const std::wstring& table, int index,
                          const std::vector<std::wstring>& row) {
    MCSqliteStmt stmt;
    if (!stmt.prepare(DataBase(), L"select * from " + table)) return false;
    MCSqlite3Query query(DataBase(), stmt.Stmt(), false);
    if (!query.FetchAll()) return false;
    if (row.size() != query.ColumnNames().size()) return false;
    if (index < 0 || static_cast<std::size_t>(index) > query.RowCount()) return false;
    std::vector<std::vector<std::wstring>> rows;
    rows.reserve(query.RowCount() + 1);
    for (std::size_t r = 0; r < query.RowCount(); ++r) {
        std::vector<std::wstring> cells;
        std::wstring value;
        for (int c = 0; query.FieldValue(r, c, value); ++c) cells.push_back(value);
        rows.push_back(std::move(cells));
    }
    stmt.finalize();
    rows.insert(rows.begin() + index, row);
    return AddData(table, rows);
}

bool MCSqlite::MoveRowData(const std::wstring& table, int first, int second) {
    MCSqlite3Query query;
    if (!ExecQuerySQL(L"select * from " + table, query)) return false;
    const int count = static_cast<int>(query.RowCount());
    if (first < 0 || second < 0 || first >= count || second >= count) return false;
    std::vector<std::vector<std::wstring>> rows;
    rows.reserve(query.RowCount());
    for (std::size_t r = 0; r < query.RowCount(); ++r) {
        std::vector<std::wstring> cells;
        std::wstring value;
        for (int c = 0; query.FieldValue(r, c, value); ++c) cells.push_back(value);
        rows.push_back(std::move(cells));
    }
    std::swap(rows[static_cast<std::size_t>(first)], rows[static_cast<std::size_t>(second)]);
    MCSqlite3Query released;
    query.TakeStatement(released);  // finalise the select before rewriting
    return AddData(table, rows);
}

// ---------------------------------------------------------------- MCSqliteStmt

MCSqliteStmt::MCSqliteStmt() = default;

MCSqliteStmt::MCSqliteStmt(sqlite3* db, sqlite3_stmt* stmt) : stmt_(stmt), db_(db) {}

MCSqliteStmt::MCSqliteStmt(const MCSqliteStmt& other)
    : stmt_(other.stmt_), db_(other.db_), sql_(std::move(other.sql_)) {
    other.stmt_ = nullptr;
    other.sql_.clear();
}

MCSqliteStmt& MCSqliteStmt::operator=(const MCSqliteStmt& other) {
    if (&other == this) return *this;
    finalize();
    stmt_ = other.stmt_;
    db_ = other.db_;
    sql_ = std::move(other.sql_);
    other.stmt_ = nullptr;
    other.sql_.clear();
    return *this;
}

MCSqliteStmt::~MCSqliteStmt() {
    finalize();
}

bool MCSqliteStmt::prepare(sqlite3* db, const std::wstring& sql) {
    if (stmt_ || !db) return false;
    db_ = db;
    sqlite3_stmt* stmt = Statements().Take(db, sql);
    if (!stmt) {
        const std::string text = ToUtf8(sql);
        const char* rest = nullptr;
        if (sqlite3_prepare_v3(db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, &rest) !=
            SQLITE_OK) {
            if (stmt) sqlite3_finalize(stmt);
            return false;
        }
        if (!stmt) return false;
        // Only a text of one statement is kept for later: compiling runs the
        // first statement of a text alone, and the rest is compiled anew each time.
        while (rest &&
               (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n' || *rest == ';')) {
            ++rest;
        }
        if (rest && *rest) {
            stmt_ = stmt;
            return true;
        }
    }
    stmt_ = stmt;
    sql_ = sql;
    return true;
}

int MCSqliteStmt::ParameterIndex(const std::wstring& name) const {
    if (!stmt_) return 0;
    return sqlite3_bind_parameter_index(stmt_, ToUtf8(name).c_str());
}

bool MCSqliteStmt::bind_text(const std::wstring& name, const std::wstring& value) {
    const int index = ParameterIndex(name);
    if (index == 0) return false;
    const std::string text = ToUtf8(value);
    return sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

bool MCSqliteStmt::bind_int(const std::wstring& name, int value) {
    const int index = ParameterIndex(name);
    if (index == 0) return false;
    return sqlite3_bind_int(stmt_, index, value) == SQLITE_OK;
}

bool MCSqliteStmt::bind_int64(const std::wstring& name, std::int64_t value) {
    const int index = ParameterIndex(name);
    if (index == 0) return false;
    return sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(value)) == SQLITE_OK;
}

bool MCSqliteStmt::bind_double(const std::wstring& name, double value) {
    const int index = ParameterIndex(name);
    if (index == 0) return false;
    return sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
}

bool MCSqliteStmt::bind_blob(const std::wstring& name, const unsigned char* data, int size) {
    const int index = ParameterIndex(name);
    if (index == 0) return false;
    if (!data) return sqlite3_bind_null(stmt_, index) == SQLITE_OK;
    return sqlite3_bind_blob(stmt_, index, data, size, SQLITE_TRANSIENT) == SQLITE_OK;
}

bool MCSqliteStmt::bind_null(const std::wstring& name) {
    const int index = ParameterIndex(name);
    if (index == 0) return false;
    return sqlite3_bind_null(stmt_, index) == SQLITE_OK;
}

bool MCSqliteStmt::step() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool MCSqliteStmt::reset() {
    if (!stmt_) return true;
    sqlite3_clear_bindings(stmt_);
    return sqlite3_reset(stmt_) == SQLITE_OK;
}

void MCSqliteStmt::finalize() {
    if (stmt_) {
        if (!sql_.empty() && db_) {
            Statements().Give(db_, sql_, stmt_);
        } else {
            sqlite3_finalize(stmt_);
        }
    }
    stmt_ = nullptr;
    sql_.clear();
}

}  // namespace Korvane
