#include "database/MCDataBaseUpgrade.h"

#include <sqlite3.h>

#include <cstdio>

#include "base/Paths.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "database/RowReading.h"
#include "database/Schema.h"
#include "database/StatementHelpers.h"
#include "platform/core/FileSystem.h"

namespace Korvane {

using dbstmt::Fetch;
using dbstmt::SelectValue;

namespace {

void Report(const char* text) {
    std::printf("%s\n", text);
}

// Copies the template into place without ever showing a half-written file.
bool CopyTemplate(const std::wstring& from, const std::wstring& to) {
    std::string bytes;
    if (!platform::ReadWholeFile(from, bytes)) return false;
    if (platform::PathExists(to)) return false;
    return platform::WriteFileAtomic(to, bytes, 0600, true);
}

bool CreateIfMissing(MCSqlite& db, const std::wstring& table, const wchar_t* createText) {
    if (TableExists(db, table)) return true;
    return db.ExecSQL(createText) != -1;
}

// An insert of a converted row: true when stored, or when the row's key is
// already taken by a current row (which is newer and is kept).
bool StepInsert(MCSqliteStmt& insert, MCSqlite& db) {
    if (insert.step()) return true;
    return sqlite3_errcode(db.DataBase()) == SQLITE_CONSTRAINT;
}

}  // namespace

MCDataBaseUpgrade& GetDataBaseUpgrade() {
    static MCDataBaseUpgrade upgrade;
    return upgrade;
}

bool TableExists(MCSqlite& db, const std::wstring& table) {
    return dbstmt::HasRow(
        db, L"select name from sqlite_master where type='table' and name=:Name COLLATE NOCASE;",
        {{L":Name", table}});
}

void ReadDatabaseVersions(MCDataBaseUpgrade& upgrade) {
    if (upgrade.userDataBasePath.empty()) upgrade.userDataBasePath = GetUserDatabasePath();
    if (upgrade.templateDataBasePath.empty()) {
        upgrade.templateDataBasePath = GetTemplateDatabasePath();
    }
    upgrade.userVersion = 0;
    upgrade.templateVersion = 0;
    if (upgrade.userDataBasePath.empty()) return;

    if (!platform::PathExists(upgrade.userDataBasePath) && !upgrade.templateDataBasePath.empty()) {
        CopyTemplate(upgrade.templateDataBasePath, upgrade.userDataBasePath);
    }
    if (platform::PathExists(upgrade.userDataBasePath)) {
        MakeDatabasePrivate(upgrade.userDataBasePath);
    }

    MCSqlite user;
    if (user.OpenReadOnly(upgrade.userDataBasePath)) {
        upgrade.userVersion = dbrow::ParseInt32(
            SelectValue(user, L"select * from HTMLParam where ParamName=:ParamName;",
                        {{L":ParamName", L"Version"}}, L"ParamValue"));
    }
    MCSqlite templ;
    if (!upgrade.templateDataBasePath.empty() && templ.OpenReadOnly(upgrade.templateDataBasePath)) {
        upgrade.templateVersion = dbrow::ParseInt32(
            SelectValue(templ, L"select * from HTMLParam where ParamName=:ParamName;",
                        {{L":ParamName", L"Version"}}, L"ParamValue"));
    }
}

bool UpgradeDatabase(MCDataBaseUpgrade& upgrade) {
    ReadDatabaseVersions(upgrade);
    if (upgrade.userVersion >= upgrade.templateVersion) return true;

    MCSqlite templ;
    if (!templ.OpenReadOnly(upgrade.templateDataBasePath)) return false;
    MCSqlite user;
    if (!user.Open(upgrade.userDataBasePath)) return false;
    if (user.ExecSQL(L"Begin Immediate Transaction;") == -1) return false;

    bool ok = RefreshSiteTable(templ, user);
    if (ok && upgrade.userVersion <= 55 && upgrade.templateVersion >= 56) {
        ok = ConvertOldBookTables(user) && ConvertOldCategoryTable(user);
    }
    if (ok) ok = WriteDatabaseVersion(user, upgrade.templateVersion);
    if (ok) ok = user.ExecSQL(L"Commit Transaction;") != -1;
    if (!ok && user.InTransaction()) user.ExecSQL(L"Rollback Transaction;");
    return ok;
}

bool RefreshSiteTable(MCSqlite& templateDb, MCSqlite& userDb) {
    MCSqliteStmt select;
    if (!select.prepare(templateDb.DataBase(), L"select * from Site")) {
        Report("Error: DB prepare failed!");
        return false;
    }
    MCSqlite3Query rules;
    if (!Fetch(templateDb, select, rules)) {
        Report("Error: DB step failed!");
        return false;
    }

    const std::wstring work = schema::kSiteWorkTable;
    // A work table left by an upgrade that stopped half-way would make every
    // later upgrade fail here.
    if (userDb.ExecSQL(L"Drop Table If Exists " + work + L";") == -1) return false;
    if (userDb.ExecSQL(schema::CreateSiteTableText(work)) == -1) return false;
    const auto& columns = schema::SiteColumns();
    {
        MCSqliteStmt insert;
        if (!insert.prepare(userDb.DataBase(), schema::InsertSiteRowText(work))) {
            Report("Error: DB prepare failed!");
            return false;
        }
        for (std::size_t row = 0; row < rules.RowCount(); ++row) {
            for (const auto& column : columns) {
                std::wstring value;
                rules.FieldValueByName(column, row, value);
                insert.bind_text(L":" + column, value);
            }
            if (!insert.step()) return false;
            insert.reset();
        }
    }
    userDb.ExecSQL(L"Drop Table Site;");  // missing in a database that never had rules
    return userDb.ExecSQL(L"Alter Table " + work + L" Rename To Site;") != -1;
}

bool CreateBookTableIfMissing(MCSqlite& db) {
    return CreateIfMissing(db, L"Book", schema::kCreateBookFromOldSchema);
}

bool CreateCategoryTableIfMissing(MCSqlite& db) {
    return CreateIfMissing(db, L"Category", schema::kCreateCategory);
}

bool ConvertOldBookTables(MCSqlite& userDb) {
    // A database without any table of the old schema has nothing to convert.
    if (!TableExists(userDb, L"LastReadHistory") && !TableExists(userDb, L"Article") &&
        !TableExists(userDb, L"BookCategory")) {
        return true;
    }
    if (userDb.ExecSQL(L"select * from LastReadHistory") == -1) {
        Report("Error: LastReadHistory Table do not exists!");
        return false;
    }
    if (userDb.ExecSQL(L"select * from Article") == -1) {
        Report("Error: Article Table do not exists!");
        return false;
    }
    if (userDb.ExecSQL(L"select * from BookCategory") == -1) {
        Report("Error: BookCategory Table do not exists!");
        return false;
    }
    if (!CreateBookTableIfMissing(userDb)) {
        Report("Error: Create Table Bool Failed!");
        return false;
    }

    MCSqlite3Query books;
    {
        MCSqliteStmt select;
        if (!select.prepare(
                userDb.DataBase(),
                L"select "
                L"a.SiteID,a.ArticleID,a.ArticleVolumnURLFromHome,a.ArticleTitle,a.ArticleAuthor,"
                L"a.ArticleIntro,a.ArticlePic,a.LastArticleInfo,a.ArticleClass,a.ArticleClassID,a."
                L"ArticleState,"
                L"a.UpdateTime,a.HaveUpdate,a.InLocalShelf,a.InOnlineShelf,a.LocalCategoryId,"
                L"a.AddToOnlineShelfTime,a.ReadTime,b.ReadChapter,b.VScrollBarPos  from (select * "
                L"from Article) as "
                L"a left join LastReadHistory as b on (a.SiteID=b.SiteID and "
                L"a.ArticleID=b.StoryID);")) {
            Report("Error: DB prepare Failed!");
            return false;
        }
        if (!Fetch(userDb, select, books)) {
            Report("Error: DB step Failed!");
            return false;
        }
    }
    if (books.Empty()) return true;

    // Each book looks up its reading record and its category; the old tables
    // have no index, so without these every look-up would read the whole
    // table. Both tables are dropped by the conversion, their indexes with
    // them.
    if (userDb.ExecSQL(L"Create Index If Not Exists Upgrade_LastReadHistory_Story On "
                       L"LastReadHistory(SiteID,StoryID);") == -1 ||
        userDb.ExecSQL(L"Create Index If Not Exists Upgrade_BookCategory_ID On "
                       L"BookCategory(ID);") == -1) {
        return false;
    }

    {
        MCSqliteStmt insert;
        const auto columns = schema::BookRecordColumnsAmong({L"ID"}, {L"DownState"});
        if (!insert.prepare(userDb.DataBase(), schema::InsertRowText(L"Book", columns))) {
            Report("Error: DB prepare Failed!");
            return false;
        }
        for (std::size_t row = 0; row < books.RowCount(); ++row) {
            auto cell = [&](const wchar_t* column) {
                std::wstring value;
                books.FieldValueByName(column, row, value);
                return value;
            };
            const std::wstring siteId = cell(L"SiteID");
            const std::wstring storyId = cell(L"ArticleID");
            const std::wstring readChapter = cell(L"ReadChapter");
            // A book of a site that the rules no longer know keeps an empty
            // site name rather than being lost.
            const std::wstring siteName =
                SelectValue(userDb, L"select SiteName from Site where SiteID=:SiteID;",
                            {{L":SiteID", siteId}}, L"SiteName");
            const bool inHistory = dbstmt::HasRow(
                userDb, L"select * from LastReadHistory where SiteID=:SiteID and StoryID=:StoryID;",
                {{L":SiteID", siteId}, {L":StoryID", storyId}});
            const std::wstring category = SelectValue(
                userDb, L"select CategoryName from BookCategory where ID=:ID;",
                {{L":ID", dbrow::ParseInt32(cell(L"LocalCategoryId"))}}, L"CategoryName");
            const std::wstring chapterName = SelectValue(
                userDb,
                L"select ChapterName from Chapter where SiteID=:SiteID and ArticleID=:ArticleID "
                L"and "
                L"ChapterID=:ChapterID;",
                {{L":SiteID", siteId},
                 {L":ArticleID", storyId},
                 {L":ChapterID", dbrow::ParseInt32(readChapter)}},
                L"ChapterName");
            const bool inShelf = cell(L"InLocalShelf") == L"1" || cell(L"InOnlineShelf") == L"1";

            const bool bound =
                insert.bind_text(L":ID", NewGuidString()) && insert.bind_text(L":SiteID", siteId) &&
                insert.bind_text(L":SiteName", siteName) &&
                insert.bind_text(L":StoryID", storyId) &&
                insert.bind_text(L":StoryVolumnURLFromHome", cell(L"ArticleVolumnURLFromHome")) &&
                insert.bind_text(L":StoryName", cell(L"ArticleTitle")) &&
                insert.bind_text(L":StoryAuthor", cell(L"ArticleAuthor")) &&
                insert.bind_text(L":StoryIntro", cell(L"ArticleIntro")) &&
                insert.bind_text(L":StoryPic", cell(L"ArticlePic")) &&
                insert.bind_text(L":StoryLastInfo", cell(L"LastArticleInfo")) &&
                insert.bind_text(L":StoryClass", cell(L"ArticleClass")) &&
                insert.bind_int(L":StoryState", dbrow::ParseInt32(cell(L"ArticleState"))) &&
                insert.bind_int(L":HaveUpdate", dbrow::ParseInt32(cell(L"HaveUpdate"))) &&
                insert.bind_int(L":DownState", 0) &&
                insert.bind_int(L":InShelf", inShelf ? 1 : 0) &&
                insert.bind_int(L":InHistory", inHistory ? 1 : 0) &&
                insert.bind_int64(L":UpdateTime", dbrow::ParseInt64(cell(L"UpdateTime"))) &&
                insert.bind_int64(L":ReadTime", dbrow::ParseInt64(cell(L"ReadTime"))) &&
                insert.bind_int64(L":AddShelfTime",
                                  dbrow::ParseInt64(cell(L"AddToOnlineShelfTime"))) &&
                insert.bind_text(L":StoryCategory", category) &&
                insert.bind_text(L":ReadChapterID", readChapter) &&
                insert.bind_text(L":ReadChapterName", chapterName) &&
                insert.bind_int(L":VScrollBarPos", dbrow::ParseInt32(cell(L"VScrollBarPos")));
            if (!bound || !StepInsert(insert, userDb)) return false;
            insert.reset();
        }
    }
    return userDb.ExecSQL(L"Drop Table LastReadHistory;") != -1 &&
           userDb.ExecSQL(L"Drop Table Article;") != -1;
}

bool ConvertOldCategoryTable(MCSqlite& userDb) {
    // Without the old category table there is nothing to convert (the book
    // conversion has already refused a database that lacks only this one).
    if (!TableExists(userDb, L"BookCategory")) return true;
    if (!CreateCategoryTableIfMissing(userDb)) {
        Report("Error: Create Category Table failed!");
        return false;
    }
    MCSqlite3Query categories;
    {
        MCSqliteStmt select;
        if (!select.prepare(userDb.DataBase(),
                            L"select CategoryName,OrderIndex from BookCategory;")) {
            Report("Error: DB prepare failed!");
            return false;
        }
        if (!Fetch(userDb, select, categories)) {
            Report("Error: DB step failed!");
            return false;
        }
    }
    {
        MCSqliteStmt insert;
        if (!insert.prepare(userDb.DataBase(),
                            L"Insert Into Category(ID,CategoryName,CategoryIndex) "
                            L"Values(:ID,:CategoryName,:CategoryIndex);")) {
            Report("Error: DB prepare failed!");
            return false;
        }
        for (std::size_t row = 0; row < categories.RowCount(); ++row) {
            std::wstring name, index;
            categories.FieldValueByName(L"CategoryName", row, name);
            categories.FieldValueByName(L"OrderIndex", row, index);
            if (!insert.bind_text(L":ID", NewGuidString()) ||
                !insert.bind_text(L":CategoryName", name) ||
                !insert.bind_int(L":CategoryIndex", dbrow::ParseInt32(index)) ||
                !StepInsert(insert, userDb)) {
                return false;
            }
            insert.reset();
        }
    }
    return userDb.ExecSQL(L"Drop Table BookCategory;") != -1;
}

bool WriteDatabaseVersion(MCSqlite& userDb, int version) {
    // A database of the oldest schema may lack the settings table.
    if (!CreateIfMissing(userDb, L"HTMLParam", schema::kCreateHTMLParam)) return false;
    MCSqliteStmt stmt;
    if (!stmt.prepare(
            userDb.DataBase(),
            L"REPLACE INTO HTMLParam (ParamName,ParamValue) Values(:ParamName,:ParamValue);")) {
        return false;
    }
    if (!stmt.bind_text(L":ParamName", L"Version") ||
        !stmt.bind_text(L":ParamValue", IntToWString(version))) {
        return false;
    }
    return stmt.step();
}

}  // namespace Korvane
