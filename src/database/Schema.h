// The one source of the database schema: the creation text of every table the
// programs create, and the columns of the site-rule table. The template
// database generator and EnsureTables both build from these texts.
#pragma once

#include <string>
#include <vector>

namespace Korvane::schema {

extern const wchar_t* const kCreateCategory;
extern const wchar_t* const kCreateChapter;
extern const wchar_t* const kCreateHTMLParam;
extern const wchar_t* const kCreateBook;
extern const wchar_t* const kCreateUser;
extern const wchar_t* const kCreateSyncBook;
extern const wchar_t* const kCreateSyncCategory;

// Definition of the Sender column of SyncBook and SyncCategory for databases
// whose queue tables predate it.
extern const wchar_t* const kSyncSenderDefinition;

// Definition of Chapter.HaveRead for databases whose Chapter table predates it.
extern const wchar_t* const kChapterHaveReadDefinition;

// Book as the conversion from the oldest schema creates it (SiteName stands
// before StoryID).
extern const wchar_t* const kCreateBookFromOldSchema;

// Working table of the site-rule refresh; renamed to Site when complete.
extern const wchar_t* const kSiteWorkTable;

// The 29 columns of table Site, in column order.
const std::vector<std::wstring>& SiteColumns();

// The columns a book record fills in table Book and in table SyncBook alike,
// from SiteID to VScrollBarPos: neither the row's id nor DownState.
const std::vector<std::wstring>& BookRecordColumns();
// `before`, the book record's columns, then `after`.
std::vector<std::wstring> BookRecordColumnsAmong(std::vector<std::wstring> before,
                                                 const std::vector<std::wstring>& after);

// "Insert Into <tableName> (<columns>)Values(:<columns>)": one named
// parameter a column, named as the column.
std::wstring InsertRowText(const std::wstring& tableName, const std::vector<std::wstring>& columns);
// "Update Book set <c>=:<c>,... where SiteID=:SiteID and StoryID=:StoryID":
// one book's row, parameters named as in InsertRowText.
std::wstring UpdateBookText(const std::vector<std::wstring>& columns);

// "Create TABLE <name>(...)" with the columns of table Site.
std::wstring CreateSiteTableText(const std::wstring& tableName);
// "Insert Into <tableName> (<site columns>)Values(:<site columns>)": one
// named parameter a column, named as the column.
std::wstring InsertSiteRowText(const std::wstring& tableName);

// The tables the programs create themselves, in the order EnsureTables
// creates them.
const std::vector<std::wstring>& OwnTableNames();

}  // namespace Korvane::schema
