#include "database/Schema.h"

namespace Korvane::schema {

const wchar_t* const kCreateCategory =
    L"Create TABLE Category([ID] TEXT,[CategoryName] TEXT NOT NULL,[CategoryIndex] INTEGER DEFAULT "
    L"0,"
    L"Primary Key(CategoryName));";

const wchar_t* const kCreateChapter =
    L"Create TABLE Chapter([ID] integer,[SiteID] varchar(50),[ArticleID] "
    L"varchar(50),[SubVolumnsName] "
    L"varchar(400),[ChapterName] varchar(400),[ChapterID] varchar(400),[ChapterContent] text,"
    L"[ChapterContentPic] blob,[HaveRead] INTEGER, Primary Key(SiteID,ArticleID,ChapterID));";

const wchar_t* const kCreateHTMLParam =
    L"Create TABLE HTMLParam([ParamName] varchar(50),[ParamValue] varchar(50), Primary "
    L"Key(ParamName));";

// The columns of Book after the site name and the story key; the two
// creation texts differ only in the order of those.
#define BOOK_COLUMNS_AFTER_KEYS                                                                   \
    L"[StoryVolumnURLFromHome] TEXT,[StoryName] TEXT,[StoryAuthor] TEXT,[StoryIntro] TEXT,"       \
    L"[StoryPic] TEXT,[StoryLastInfo] TEXT,[StoryClass] TEXT,[StoryState] INTEGER DEFAULT 0,"     \
    L"[HaveUpdate] INTEGER DEFAULT 0,[DownState] INTEGER DEFAULT 0,[InShelf] INTEGER DEFAULT 0,"  \
    L"[InHistory] INTEGER DEFAULT 0,[UpdateTime] INTEGER DEFAULT 0,[ReadTime] INTEGER DEFAULT 0," \
    L"[AddShelfTime] INTEGER DEFAULT 0,[StoryCategory] TEXT,[ReadChapterID] TEXT,"                \
    L"[ReadChapterName] TEXT,[VScrollBarPos] INTEGER DEFAULT 0,Primary Key(SiteID,StoryID));"

const wchar_t* const kCreateBook =
    L"Create TABLE Book([ID] TEXT,[SiteID] TEXT NOT NULL,[StoryID] TEXT NOT NULL,"
    L"[SiteName] TEXT NOT NULL," BOOK_COLUMNS_AFTER_KEYS;

const wchar_t* const kCreateBookFromOldSchema =
    L"Create TABLE Book([ID] TEXT,[SiteID] TEXT NOT NULL,[SiteName] TEXT NOT NULL,"
    L"[StoryID] TEXT NOT NULL," BOOK_COLUMNS_AFTER_KEYS;

#undef BOOK_COLUMNS_AFTER_KEYS

const wchar_t* const kCreateUser =
    L"Create TABLE User([UserID] TEXT PRIMARY KEY NOT NULL,[UserName] TEXT NOT NULL,[LoginKey] "
    L"TEXT NOT "
    L"NULL,[UserImage] INTEGER NOT NULL,[RegisteredTime] INTEGER NOT NULL,[OnlineTime] INTEGER NOT "
    L"NULL,"
    L"[UserType] INTEGER NOT NULL);";

const wchar_t* const kCreateSyncBook =
    L"Create TABLE SyncBook([ID] integer PRIMARY KEY AUTOINCREMENT,[SyncType] TEXT NOT "
    L"NULL,[UserID] TEXT "
    L"NOT NULL,[RecordID] TEXT NOT NULL,[Guid] TEXT NOT NULL,[SiteID] TEXT NOT NULL,[StoryID] TEXT "
    L"NOT "
    L"NULL,[SiteName] TEXT NOT NULL,[StoryVolumnURLFromHome] TEXT,[StoryName] TEXT,[StoryAuthor] "
    L"TEXT,"
    L"[StoryIntro] TEXT,[StoryPic] TEXT,[StoryLastInfo] TEXT,[StoryClass] TEXT,[StoryState] "
    L"INTEGER "
    L"DEFAULT 0,[HaveUpdate] INTEGER DEFAULT 0,[DownState] INTEGER DEFAULT 0,[InShelf] INTEGER "
    L"DEFAULT 0,"
    L"[InHistory] INTEGER DEFAULT 0,[UpdateTime] INTEGER DEFAULT 0,[ReadTime] INTEGER DEFAULT 0,"
    L"[AddShelfTime] INTEGER DEFAULT 0,[StoryCategory] TEXT,[ReadChapterID] TEXT,[ReadChapterName] "
    L"TEXT,"
    L"[VScrollBarPos] INTEGER DEFAULT 0,[Sender] TEXT DEFAULT '');";

const wchar_t* const kCreateSyncCategory =
    L"Create TABLE SyncCategory([ID] integer PRIMARY KEY AUTOINCREMENT,[SyncType] TEXT NOT "
    L"NULL,[UserID] "
    L"TEXT NOT NULL,[RecordID] TEXT NOT NULL,[CategoryName] TEXT NOT NULL,[CategoryIndex] INTEGER "
    L"DEFAULT "
    L"0,[Sender] TEXT DEFAULT '');";

const wchar_t* const kSyncSenderDefinition = L"[Sender] TEXT DEFAULT ''";

const wchar_t* const kChapterHaveReadDefinition = L"[HaveRead] INTEGER DEFAULT 0";

const wchar_t* const kSiteWorkTable = L"Temp_168088654";

namespace {

const wchar_t* const kSiteColumnsText =
    L"([SiteID] VARCHAR(50) PRIMARY KEY UNIQUE NOT NULL,[SiteName] VARCHAR(50) NOT NULL,[SiteURL] "
    L"VARCHAR(400),[SiteSearchURL] VARCHAR(200),[SearchTypeStoryValue] "
    L"varchar(200),[SearchTypeAuthorValue] "
    L"varchar(200),[ArticleItemSection] VARCHAR(400),[ArticleName] VARCHAR(400),[ArticleID] "
    L"VARCHAR(400),"
    L"[AuthorName] VARCHAR(400),[LastArticleInfo] VARCHAR(400),[CodePage] "
    L"VARCHAR(400),[ArticleURL] "
    L"VARCHAR(400),[ArticleTitle] VARCHAR(400),[ArticleAuthor] VARCHAR(400),[ArticleClass] "
    L"VARCHAR(400),"
    L"[ArticleIntro] text,[ArticlePic] VARCHAR(400),[ArticleState] varchar(400),[ArticleLastInfo2] "
    L"varchar(400),[ArticleVolumnURLFromHome] varchar(400),[ArticleVolumnURL] VARCHAR(400),"
    L"[ArticleSubVolumnsName] VARCHAR(400),[ArticleChapterNameID] "
    L"VARCHAR(400),[ArticleChapterName] "
    L"VARCHAR(400),[ArticleChapterID] VARCHAR(400),[ArticleChapterURL] "
    L"VARCHAR(400),[ArticleChapterContent] "
    L"VARCHAR(400),[ArticleChapterContentFilter] VARCHAR(400));";

}  // namespace

const std::vector<std::wstring>& SiteColumns() {
    static const std::vector<std::wstring> columns = {L"SiteID",
                                                      L"SiteName",
                                                      L"SiteURL",
                                                      L"SiteSearchURL",
                                                      L"SearchTypeStoryValue",
                                                      L"SearchTypeAuthorValue",
                                                      L"ArticleItemSection",
                                                      L"ArticleName",
                                                      L"ArticleID",
                                                      L"AuthorName",
                                                      L"LastArticleInfo",
                                                      L"CodePage",
                                                      L"ArticleURL",
                                                      L"ArticleTitle",
                                                      L"ArticleAuthor",
                                                      L"ArticleClass",
                                                      L"ArticleIntro",
                                                      L"ArticlePic",
                                                      L"ArticleState",
                                                      L"ArticleLastInfo2",
                                                      L"ArticleVolumnURLFromHome",
                                                      L"ArticleVolumnURL",
                                                      L"ArticleSubVolumnsName",
                                                      L"ArticleChapterNameID",
                                                      L"ArticleChapterName",
                                                      L"ArticleChapterID",
                                                      L"ArticleChapterURL",
                                                      L"ArticleChapterContent",
                                                      L"ArticleChapterContentFilter"};
    return columns;
}

std::wstring CreateSiteTableText(const std::wstring& tableName) {
    return L"Create TABLE " + tableName + kSiteColumnsText;
}

std::wstring InsertSiteRowText(const std::wstring& tableName) {
    return InsertRowText(tableName, SiteColumns());
}

const std::vector<std::wstring>& BookRecordColumns() {
    // clang-format off
    static const std::vector<std::wstring> columns = {
        L"SiteID", L"StoryID", L"SiteName",
        L"StoryVolumnURLFromHome", L"StoryName", L"StoryAuthor", L"StoryIntro", L"StoryPic",
        L"StoryLastInfo", L"StoryClass", L"StoryState", L"HaveUpdate",
        L"InShelf", L"InHistory",
        L"UpdateTime", L"ReadTime", L"AddShelfTime",
        L"StoryCategory", L"ReadChapterID", L"ReadChapterName", L"VScrollBarPos"};
    // clang-format on
    return columns;
}

std::vector<std::wstring> BookRecordColumnsAmong(std::vector<std::wstring> before,
                                                 const std::vector<std::wstring>& after) {
    const auto& book = BookRecordColumns();
    before.insert(before.end(), book.begin(), book.end());
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

std::wstring InsertRowText(const std::wstring& tableName,
                           const std::vector<std::wstring>& columns) {
    std::wstring names, values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        names += (i ? L"," : L"") + columns[i];
        values += (i ? L",:" : L":") + columns[i];
    }
    return L"Insert Into " + tableName + L" (" + names + L")Values(" + values + L")";
}

std::wstring UpdateBookText(const std::vector<std::wstring>& columns) {
    std::wstring assignments;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        assignments += (i ? L"," : L"") + columns[i] + L"=:" + columns[i];
    }
    return L"Update Book set " + assignments + L" where SiteID=:SiteID and StoryID=:StoryID";
}

const std::vector<std::wstring>& OwnTableNames() {
    static const std::vector<std::wstring> names = {
        L"Category", L"Chapter", L"HTMLParam", L"Book", L"User", L"SyncBook", L"SyncCategory"};
    return names;
}

}  // namespace Korvane::schema
