#include <sqlite3.h>

#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "database/MCSqlite.h"
#include "support/TestPaths.h"

namespace Korvane::test {
namespace {

class SqliteWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.File("w.db");
        ASSERT_TRUE(db_.Open(path_));
    }

    std::vector<std::wstring> Column(const std::string& sql) {
        std::vector<std::wstring> values;
        MCSqlite3Query query;
        EXPECT_TRUE(db_.ExecQuerySQL(Wide(sql), query));
        std::wstring value;
        for (std::size_t r = 0; query.FieldValue(r, 0, value); ++r) values.push_back(value);
        return values;
    }

    TempFolder folder_;
    std::wstring path_;
    MCSqlite db_;
};

TEST_F(SqliteWrapperTest, OpenStatesAndFailures) {
    EXPECT_TRUE(db_.Connected());
    EXPECT_EQ(db_.DataBaseName(), path_);
    EXPECT_STREQ(db_.Version(), "3.7.6.3");

    // An empty name closes the open connection and fails.
    EXPECT_FALSE(db_.Open(L""));
    EXPECT_FALSE(db_.Connected());
    EXPECT_TRUE(db_.DataBaseName().empty());

    // A file in a folder that does not exist cannot be opened.
    EXPECT_FALSE(db_.Open(folder_.File("missing/x.db")));
    EXPECT_FALSE(db_.Connected());
    EXPECT_TRUE(db_.DataBaseName().empty());

    // Not connected, or no text: -1 without touching SQLite.
    EXPECT_EQ(db_.ExecSQL(L"create table t(a)"), -1);
    ASSERT_TRUE(db_.Open(path_));
    EXPECT_EQ(db_.ExecSQL(L""), -1);
    EXPECT_EQ(db_.ExecSQL(L"create table t(a); insert into t values(1);"), 0);
    EXPECT_EQ(db_.ExecSQL(L"insert into nowhere values(1)"), -1);

    // Read-only opening refuses writes and a missing file.
    MCSqlite reader;
    ASSERT_TRUE(reader.OpenReadOnly(path_));
    EXPECT_EQ(reader.ExecSQL(L"insert into t values(2)"), -1);
    EXPECT_FALSE(reader.OpenReadOnly(folder_.File("none.db")));
    EXPECT_FALSE(fs::exists(folder_.Path() / "none.db"));
}

TEST_F(SqliteWrapperTest, QueryResultsAsText) {
    ASSERT_EQ(db_.ExecSQL(L"create table Book(StoryName text, n integer, r real, x text);"
                          L"insert into Book values('甲😀', 0, 1.5, NULL);"),
              0);
    MCSqlite3Query query;
    ASSERT_TRUE(db_.ExecQuerySQL(L"select * from Book", query));
    ASSERT_EQ(query.RowCount(), 1u);
    EXPECT_EQ(query.FieldIndex(L"storyname"), 0);  // case ignored
    EXPECT_EQ(query.FieldIndex(L"Story"), -1);     // a prefix is not the name
    EXPECT_EQ(query.FieldIndex(L"StoryNameX"), -1);
    std::wstring value = L"untouched";
    EXPECT_TRUE(query.FieldValueByName(L"StoryName", 0, value));
    EXPECT_EQ(value, L"甲😀");
    EXPECT_TRUE(query.FieldValueByName(L"n", 0, value));
    EXPECT_EQ(value, L"0");
    EXPECT_TRUE(query.FieldValueByName(L"r", 0, value));
    EXPECT_EQ(value, L"1.5");
    EXPECT_TRUE(query.FieldValueByName(L"x", 0, value));
    EXPECT_EQ(value, L"");
    value = L"untouched";
    EXPECT_FALSE(query.FieldValue(1, 0, value));
    EXPECT_FALSE(query.FieldValue(0, 4, value));
    EXPECT_FALSE(query.FieldValueByName(L"none", 0, value));
    EXPECT_EQ(value, L"untouched");

    // The outside reader sees standard UTF-8 (one 4-byte sequence for the emoji).
    EXPECT_EQ(PyQuery(path_, "select hex(StoryName) from Book"), "E794B2F09F9880\n");

    // A query without rows still names its columns.
    MCSqlite3Query none;
    ASSERT_TRUE(db_.ExecQuerySQL(L"select * from Book where n=5", none));
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(none.ColumnNames().size(), 4u);

    // A failed prepare leaves the query as it was.
    EXPECT_FALSE(db_.ExecQuerySQL(L"select * from Missing", query));
    EXPECT_EQ(query.RowCount(), 1u);
}

TEST_F(SqliteWrapperTest, StatementBindingAndSteps) {
    ASSERT_EQ(db_.ExecSQL(L"create table t(a text, b blob, c integer, d real);"), 0);
    MCSqliteStmt stmt;
    ASSERT_TRUE(stmt.prepare(db_.DataBase(), L"insert into t values(:A, :B, :C, :D)"));
    sqlite3_stmt* held = stmt.Stmt();
    EXPECT_FALSE(stmt.prepare(db_.DataBase(), L"select 1"));  // already holds one
    EXPECT_EQ(stmt.Stmt(), held);
    EXPECT_FALSE(stmt.bind_text(L":Nope", L"x"));
    EXPECT_FALSE(stmt.bind_text(L"A", L"x"));  // the colon is part of the name
    EXPECT_TRUE(stmt.bind_text(L":A", L"it's"));
    EXPECT_TRUE(stmt.bind_blob(L":B", nullptr, 4));
    EXPECT_TRUE(stmt.bind_int64(L":C", 1LL << 40));
    EXPECT_TRUE(stmt.bind_double(L":D", 0.25));
    EXPECT_TRUE(stmt.step());
    EXPECT_TRUE(stmt.reset());
    const unsigned char bytes[] = {1, 0, 2};
    EXPECT_TRUE(stmt.bind_blob(L":B", bytes, 3));
    EXPECT_TRUE(stmt.bind_null(L":A"));
    EXPECT_TRUE(stmt.step());
    stmt.finalize();
    EXPECT_EQ(stmt.Stmt(), nullptr);
    EXPECT_FALSE(stmt.step());
    EXPECT_TRUE(stmt.reset());

    EXPECT_EQ(PyQuery(path_, "select a, typeof(b), hex(b), c, d from t"),
              "it's|null||1099511627776|0.25\n<null>|blob|010002|<null>|<null>\n");

    // An update that matches nothing has still run.
    ASSERT_TRUE(stmt.prepare(db_.DataBase(), L"update t set c=1 where a='none'"));
    EXPECT_TRUE(stmt.step());

    // A copy takes the statement over; the source is left without one.
    MCSqliteStmt copy(stmt);
    EXPECT_EQ(stmt.Stmt(), nullptr);
    EXPECT_NE(copy.Stmt(), nullptr);
    MCSqliteStmt other;
    ASSERT_TRUE(other.prepare(db_.DataBase(), L"select 1"));
    other = copy;  // finalises its own statement first
    EXPECT_EQ(copy.Stmt(), nullptr);
    EXPECT_NE(other.Stmt(), nullptr);

    // Without a connection nothing is prepared.
    MCSqliteStmt none;
    EXPECT_FALSE(none.prepare(nullptr, L"select 1"));
    EXPECT_FALSE(none.bind_int(L":A", 1));
}

TEST_F(SqliteWrapperTest, AddColumnOnEmptyAndFilledTables) {
    ASSERT_EQ(db_.ExecSQL(L"create table Chapter(ID integer);"), 0);
    EXPECT_TRUE(db_.AddColumn(L"Chapter", L"HaveRead", L"[HaveRead] INTEGER DEFAULT 0"));
    EXPECT_TRUE(db_.AddColumn(L"Chapter", L"haveread", L"[HaveRead] INTEGER DEFAULT 0"));
    EXPECT_EQ(PyQuery(path_, "select name, dflt_value from pragma_table_info('Chapter')"),
              "ID|<null>\nHaveRead|0\n");
    EXPECT_FALSE(db_.AddColumn(L"Missing", L"X", L"[X] TEXT"));
    EXPECT_FALSE(db_.AddColumn(L"Chapter", L"X", L"[X] NOT A TYPE ("));
}

TEST_F(SqliteWrapperTest, StatementsKeptForReuseStartClean) {
    ASSERT_EQ(db_.ExecSQL(L"create table t(a text); insert into t values('x'),('y');"), 0);
    auto fetch = [&](const wchar_t* sql, const wchar_t* bound, MCSqlite3Query& query) {
        MCSqliteStmt stmt;
        ASSERT_TRUE(stmt.prepare(db_.DataBase(), sql));
        if (bound) {
            ASSERT_TRUE(stmt.bind_text(L":a", bound));
        }
        MCSqlite3Query reader(db_.DataBase(), stmt.Stmt(), false);
        query.TakeStatement(reader);
        ASSERT_TRUE(query.FetchAll());
    };
    const wchar_t* byValue = L"select * from t where a=:a or :a is null order by a";
    {
        MCSqlite3Query query;
        fetch(byValue, L"y", query);
        EXPECT_EQ(query.RowCount(), 1u);
    }
    {
        // The same text again: no binding is left over from the last use.
        MCSqlite3Query query;
        fetch(byValue, nullptr, query);
        EXPECT_EQ(query.RowCount(), 2u);
    }
    // A kept "select *" names the columns of the table as it is now.
    ASSERT_EQ(db_.ExecSQL(L"alter table t add column b integer default 7;"), 0);
    {
        MCSqlite3Query query;
        fetch(byValue, L"x", query);
        ASSERT_EQ(query.ColumnNames(), (std::vector<std::wstring>{L"a", L"b"}));
        std::wstring b;
        EXPECT_TRUE(query.FieldValueByName(L"b", 0, b));
        EXPECT_EQ(b, L"7");
    }
    // A kept statement does not stop its table from being dropped, nor the
    // connection from closing with the file.
    EXPECT_EQ(db_.ExecSQL(L"drop table t;"), 0);
    db_.Open(L"");
    EXPECT_FALSE(db_.Connected());
    int open = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (tomel_test::WidePath(std::filesystem::read_symlink(entry.path(), ec)) == path_) ++open;
    }
    EXPECT_EQ(open, 0) << "the database file is still open";
}

TEST_F(SqliteWrapperTest, TableListAndRowRewrites) {
    ASSERT_EQ(db_.ExecSQL(L"create table t(a text, b text); create index ti on t(a);"
                          L"insert into t values('1','x'),('2','y'),('3','z');"),
              0);
    EXPECT_EQ(db_.GetAllTables(), std::vector<std::wstring>{L"t"});

    EXPECT_TRUE(db_.MoveRowData(L"t", 0, 2));
    EXPECT_EQ(Column("select a from t order by rowid"),
              (std::vector<std::wstring>{L"3", L"2", L"1"}));
    EXPECT_FALSE(db_.MoveRowData(L"t", 0, 3));
    EXPECT_FALSE(db_.MoveRowData(L"t", -1, 0));

    // An index equal to the row count appends once; past it nothing changes.
    EXPECT_TRUE(db_.AddRowData(L"t", 3, {L"4", L"w"}));
    EXPECT_FALSE(db_.AddRowData(L"t", 5, {L"5", L"v"}));
    EXPECT_FALSE(db_.AddRowData(L"t", 0, {L"only one"}));
    EXPECT_EQ(Column("select a from t order by rowid"),
              (std::vector<std::wstring>{L"3", L"2", L"1", L"4"}));
    EXPECT_TRUE(db_.AddRowData(L"t", 0, {L"O'Brien", L"'); drop table t; --"}));
    EXPECT_EQ(PyQuery(path_, "select a, b from t order by rowid limit 1"),
              "O'Brien|'); drop table t; --\n");

    // A failing rewrite leaves the table whole.
    EXPECT_FALSE(db_.AddData(L"t", {{L"a", L"b"}, {L"short"}}));
    EXPECT_EQ(Column("select count(*) from t"), std::vector<std::wstring>{L"5"});
    EXPECT_FALSE(db_.InTransaction());
    EXPECT_TRUE(db_.AddData(L"t", {}));
    EXPECT_EQ(Column("select count(*) from t"), std::vector<std::wstring>{L"0"});
}

TEST_F(SqliteWrapperTest, CopiesShareOneConnection) {
    ASSERT_EQ(db_.ExecSQL(L"create table t(a);"), 0);
    {
        MCSqlite copy(db_);
        MCSqlite assigned;
        assigned = copy;
        EXPECT_EQ(copy.DataBase(), db_.DataBase());
        copy.Close();
        EXPECT_FALSE(copy.Connected());
        EXPECT_EQ(assigned.ExecSQL(L"insert into t values(1)"), 0);
    }
    // The copies are gone; the original still works.
    EXPECT_EQ(db_.ExecSQL(L"insert into t values(2)"), 0);
    EXPECT_EQ(Column("select count(*) from t"), std::vector<std::wstring>{L"2"});
}

TEST_F(SqliteWrapperTest, TransactionsNeverStayOpen) {
    ASSERT_EQ(db_.ExecSQL(L"create table t(a);"), 0);
    ASSERT_TRUE(db_.BeginTransAction());
    EXPECT_FALSE(db_.BeginTransAction());  // nested
    ASSERT_EQ(db_.ExecSQL(L"insert into t values(1)"), 0);
    EXPECT_TRUE(db_.EndTransaction());
    EXPECT_FALSE(db_.EndTransaction());  // nothing open
    EXPECT_FALSE(db_.RollbackTransaction());

    // Another connection keeps reading for longer than the busy time-out:
    // the commit fails, and the transaction is rolled back rather than left open.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(Narrow(path_).c_str(), &reader), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "begin; select * from t;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(db_.BeginTransAction());
    ASSERT_EQ(db_.ExecSQL(L"insert into t values(2)"), 0);
    EXPECT_FALSE(db_.EndTransaction());
    EXPECT_FALSE(db_.InTransaction());
    sqlite3_exec(reader, "commit;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(Column("select count(*) from t"), std::vector<std::wstring>{L"1"});
}

}  // namespace
}  // namespace Korvane::test
