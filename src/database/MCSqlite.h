// The thin layer between the program and SQLite: one connection (MCSqlite),
// one prepared statement (MCSqliteStmt) and the text copy of a query's result
// (MCSqlite3Query). Every string at this interface is a wide string; towards
// SQLite everything is UTF-8.
//
// Both executables link with their symbols exported (ENABLE_EXPORTS), so the
// members below keep default visibility and modules loaded later can link them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

#define KORVANE_DB_EXPORT __attribute__((visibility("default")))

namespace Korvane {

// The complete result of one query, copied out as text so that the rows stay
// valid after the statement is gone.
class KORVANE_DB_EXPORT MCSqlite3Query {
public:
    MCSqlite3Query();
    MCSqlite3Query(sqlite3* db, sqlite3_stmt* stmt, bool ownsStatement);
    ~MCSqlite3Query();
    MCSqlite3Query(const MCSqlite3Query&) = delete;
    MCSqlite3Query& operator=(const MCSqlite3Query&) = delete;

    // Finalises a statement this query owns, then takes over the other
    // query's statement and ownership; the other is left without one.
    void TakeStatement(MCSqlite3Query& other);

    // Reads every column name and every row. False without a statement or
    // when the first step fails; a later step error keeps the rows read so far.
    bool FetchAll();

    bool Empty() const { return rows_.empty(); }
    std::size_t RowCount() const { return rows_.size(); }
    const std::vector<std::wstring>& ColumnNames() const { return columns_; }

    // Index of the column whose name equals `name` ignoring case; -1 if none.
    int FieldIndex(const std::wstring& name) const;
    bool FieldValue(std::size_t row, int column, std::wstring& out) const;
    bool FieldValueByName(const std::wstring& name, std::size_t row, std::wstring& out) const;

private:
    void FinalizeOwned();

    std::vector<std::vector<std::wstring>> rows_;
    std::vector<std::wstring> columns_;
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    bool owns_ = false;
};

// One database connection. Copies share the connection; it is closed when the
// last object naming it closes or goes away.
class KORVANE_DB_EXPORT MCSqlite {
public:
    // How long a statement waits for a lock that another connection holds
    // before it gives up with SQLITE_BUSY.
    static constexpr int kBusyTimeoutMs = 5000;

    MCSqlite();
    explicit MCSqlite(const std::wstring& name);
    MCSqlite(const MCSqlite& other);
    MCSqlite& operator=(const MCSqlite& other);
    ~MCSqlite();

    const char* Version() const;
    const std::wstring& DataBaseName() const { return name_; }
    sqlite3* DataBase() const { return db_.get(); }
    bool Connected() const { return db_ != nullptr; }

    // Opens (and creates when missing) a database file for reading and writing.
    bool Open(const std::wstring& name);
    // Opens an existing database file for reading only.
    bool OpenReadOnly(const std::wstring& name);
    void Close();

    // Runs one or more statements without result rows: 0 success, -1 failure.
    int ExecSQL(const std::wstring& sql);
    bool ExecQuerySQL(const std::wstring& sql, MCSqlite3Query& query);

    bool BeginTransAction();
    // Commits; a commit that fails (a lock held elsewhere, for example) rolls
    // the transaction back, so no transaction is left open, and reports false.
    bool EndTransaction();
    bool RollbackTransaction();
    // Whether a transaction is open on this connection.
    bool InTransaction() const;

    bool AddColumn(const std::wstring& table, const std::wstring& column,
                   const std::wstring& definition);
    std::vector<std::wstring> GetAllTables();

    // Table rewrites for modules that link the exports. The values are bound,
    // and the whole rewrite is one transaction: on failure the table is unchanged.
    bool AddData(const std::wstring& table, const std::vector<std::vector<std::wstring>>& rows);
    bool AddRowData(const std::wstring& table, int index, const std::vector<std::wstring>& row);
    bool MoveRowData(const std::wstring& table, int first, int second);

private:
    bool OpenWithFlags(const std::wstring& name, int flags);
    bool RunTransactionCommand(const char* sql, const char* failureFormat);
    bool WriteRows(const std::wstring& table, const std::vector<std::vector<std::wstring>>& rows);

    std::shared_ptr<sqlite3> db_;
    std::wstring name_;
};

// One prepared statement. Copying hands the statement over: the source is
// left without one. Statements made by `prepare` are kept for the next
// statement of the same text on the same connection when this one is done
// (reset, bindings cleared), so that the SQL is compiled once.
class KORVANE_DB_EXPORT MCSqliteStmt {
public:
    MCSqliteStmt();
    MCSqliteStmt(sqlite3* db, sqlite3_stmt* stmt);
    MCSqliteStmt(const MCSqliteStmt& other);
    MCSqliteStmt& operator=(const MCSqliteStmt& other);
    ~MCSqliteStmt();

    bool prepare(sqlite3* db, const std::wstring& sql);
    bool bind_text(const std::wstring& name, const std::wstring& value);
    bool bind_int(const std::wstring& name, int value);
    bool bind_int64(const std::wstring& name, std::int64_t value);
    bool bind_double(const std::wstring& name, double value);
    bool bind_blob(const std::wstring& name, const unsigned char* data, int size);
    bool bind_null(const std::wstring& name);
    // True when the statement produced a row or ran to its end.
    bool step();
    bool reset();
    void finalize();
    sqlite3_stmt* Stmt() const { return stmt_; }

private:
    int ParameterIndex(const std::wstring& name) const;

    mutable sqlite3_stmt* stmt_ = nullptr;
    mutable sqlite3* db_ = nullptr;
    mutable std::wstring sql_;  // the text it was prepared from, when it goes back to the cache
};

}  // namespace Korvane
