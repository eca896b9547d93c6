#include <string>
#include <vector>

#include "TestSupport.h"
#include "database/StatementHelpers.h"

namespace Korvane::test {
namespace {

using dbstmt::HasRow;
using dbstmt::Select;
using dbstmt::SelectFirst;
using dbstmt::SelectRows;
using dbstmt::SelectValue;

class StatementHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db_.Open(folder_.File("s.db")));
        ASSERT_EQ(db_.ExecSQL(L"create table t(k text, n integer);"
                              L"insert into t values('a', 1), ('b', 2);"),
                  0);
    }

    TempFolder folder_;
    MCSqlite db_;
};

// Every way a select can come back without rows: each helper reports it the
// same way and leaves what it was given as it was.
TEST_F(StatementHelpersTest, EveryHelperReportsAFailedOrEmptySelectAlike) {
    struct Case {
        const char* what;
        const wchar_t* sql;
        const wchar_t* key;
        bool selected;  // what Select itself answers
    };
    const Case cases[] = {
        {"does not prepare", L"select * from missing where k=:K;", L"a", false},
        {"lacks the parameter", L"select * from t;", L"a", false},
        {"fails at its first step", L"select abs(-9223372036854775807 - 1) as k, :K;", L"a", false},
        {"finds no row", L"select * from t where k=:K;", L"z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring key = c.key;
        MCSqlite3Query query;
        EXPECT_EQ(Select(db_, c.sql, {{L":K", key}}, query), c.selected);
        EXPECT_TRUE(query.Empty());

        std::vector<std::wstring> out{L"kept"};
        EXPECT_EQ(SelectRows(db_, c.sql, {{L":K", key}}, out,
                             [](const MCSqlite3Query& q, std::size_t row, std::wstring& value) {
                                 q.FieldValueByName(L"k", row, value);
                             }),
                  c.selected);
        EXPECT_EQ(out, std::vector<std::wstring>{L"kept"});

        bool called = false;
        EXPECT_FALSE(
            SelectFirst(db_, c.sql, {{L":K", key}}, [&](const MCSqlite3Query&) { called = true; }));
        EXPECT_FALSE(called);
        EXPECT_FALSE(HasRow(db_, c.sql, {{L":K", key}}));
        EXPECT_EQ(SelectValue(db_, c.sql, {{L":K", key}}, L"k"), L"");
    }
}

TEST_F(StatementHelpersTest, RowsValuesAndNumberParameters) {
    // The query keeps the rows but not the statement, which goes back to be
    // used again with other values.
    MCSqlite3Query query;
    ASSERT_TRUE(Select(db_, L"select k from t order by k;", {}, query));
    EXPECT_EQ(query.RowCount(), 2u);
    EXPECT_FALSE(query.FetchAll());
    EXPECT_EQ(query.RowCount(), 2u);

    for (const auto& [n, k] : {std::pair{1, L"a"}, std::pair{2, L"b"}, std::pair{3, L""}}) {
        EXPECT_EQ(SelectValue(db_, L"select k from t where n=:N;", {{L":N", n}}, L"k"), k) << n;
    }
    EXPECT_EQ(SelectValue(db_, L"select * from t where k=:K;", {{L":K", L"b"}}, L"missing"), L"");

    std::vector<std::wstring> keys{L"z"};
    EXPECT_TRUE(SelectRows(db_, L"select k from t order by k desc;", {}, keys,
                           [](const MCSqlite3Query& q, std::size_t row, std::wstring& value) {
                               q.FieldValueByName(L"k", row, value);
                           }));
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"z", L"b", L"a"}));
}

}  // namespace
}  // namespace Korvane::test
