// Table Site: the site rules, and the creation of the program's own tables.
#include "database/MCBookDataBase.h"
#include "database/MCDataBaseUpgrade.h"
#include "database/RowReading.h"
#include "database/Schema.h"
#include "database/StatementHelpers.h"

namespace Korvane {

using dbstmt::SelectFirst;
using dbstmt::SelectRows;
using dbstmt::SelectValue;

namespace {

const wchar_t* const kSelectSite = L"select * from Site where SiteID=:SiteID;";

void FillRule(const MCSqlite3Query& query, std::size_t row, MCSiteRule& rule) {
    for (const auto& column : schema::SiteColumns()) {
        query.FieldValueByName(column, row, *rule.Field(column));
    }
}

}  // namespace

void MCBookDataBase::LoadSiteRules(std::vector<MCSiteRule>& rules) {
    MCSemaphoreHold hold(&semaphore_);
    rules.clear();
    SelectRows(db_, L"select * from Site;", {}, rules, FillRule);
}

MCSiteRule MCBookDataBase::GetSiteRule(const std::wstring& siteId) {
    MCSiteRule rule;
    SelectFirst(db_, kSelectSite, {{L":SiteID", siteId}},
                [&](const MCSqlite3Query& query) { FillRule(query, 0, rule); });
    return rule;
}

std::wstring MCBookDataBase::GetSiteName(const std::wstring& siteId) {
    return SelectValue(db_, kSelectSite, {{L":SiteID", siteId}}, L"SiteName");
}

std::wstring* MCSiteRule::Field(const std::wstring& column) {
    return const_cast<std::wstring*>(static_cast<const MCSiteRule*>(this)->Field(column));
}

const std::wstring* MCSiteRule::Field(const std::wstring& column) const {
    const std::wstring* fields[] = {&SiteID,
                                    &SiteName,
                                    &SiteURL,
                                    &SiteSearchURL,
                                    &SearchTypeStoryValue,
                                    &SearchTypeAuthorValue,
                                    &ArticleItemSection,
                                    &ArticleName,
                                    &ArticleID,
                                    &AuthorName,
                                    &LastArticleInfo,
                                    &CodePage,
                                    &ArticleURL,
                                    &ArticleTitle,
                                    &ArticleAuthor,
                                    &ArticleClass,
                                    &ArticleIntro,
                                    &ArticlePic,
                                    &ArticleState,
                                    &ArticleLastInfo2,
                                    &ArticleVolumnURLFromHome,
                                    &ArticleVolumnURL,
                                    &ArticleSubVolumnsName,
                                    &ArticleChapterNameID,
                                    &ArticleChapterName,
                                    &ArticleChapterID,
                                    &ArticleChapterURL,
                                    &ArticleChapterContent,
                                    &ArticleChapterContentFilter};
    const auto& columns = schema::SiteColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == column) return fields[i];
    }
    return nullptr;
}

void FreeSiteRules(std::vector<MCSiteRule>& rules) {
    rules.clear();
    rules.shrink_to_fit();
}

// ---------------------------------------------------------------- tables

namespace {

// Creates a table when the probe finds it missing. Probing through
// sqlite_master reads no rows of an existing table.
bool CreateTableIfMissing(MCSqlite& db, const std::wstring& table, const wchar_t* createText,
                          bool* existed) {
    const bool found = TableExists(db, table);
    if (existed) *existed = found;
    if (found) return true;
    return db.ExecSQL(createText) != -1;
}

}  // namespace

void EnsureOwnTables(MCSqlite& db) {
    CreateTableIfMissing(db, L"Category", schema::kCreateCategory, nullptr);
    bool chapterExisted = false;
    if (CreateTableIfMissing(db, L"Chapter", schema::kCreateChapter, &chapterExisted) &&
        chapterExisted) {
        db.AddColumn(L"Chapter", L"HaveRead", schema::kChapterHaveReadDefinition);
    }
    CreateTableIfMissing(db, L"HTMLParam", schema::kCreateHTMLParam, nullptr);
    CreateTableIfMissing(db, L"Book", schema::kCreateBook, nullptr);
    CreateTableIfMissing(db, L"User", schema::kCreateUser, nullptr);
    for (const auto& [table, createText] :
         {std::pair{L"SyncBook", schema::kCreateSyncBook},
          std::pair{L"SyncCategory", schema::kCreateSyncCategory}}) {
        bool existed = false;
        if (CreateTableIfMissing(db, table, createText, &existed) && existed) {
            db.AddColumn(table, L"Sender", schema::kSyncSenderDefinition);
        }
    }
}

void MCBookDataBase::EnsureTables() {
    MCSemaphoreHold hold(&semaphore_);
    EnsureOwnTables(db_);
}

}  // namespace Korvane
