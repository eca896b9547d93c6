// Plain value records for the rows the database hands to the rest of the
// program. They own nothing but their strings and are copied freely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane {

// One full row of table Book. A new record means an ongoing book.
struct MCBookRecord {
    std::wstring ID;
    std::wstring SiteID;
    std::wstring SiteName;
    std::wstring StoryID;
    std::wstring StoryVolumnURLFromHome;
    std::wstring StoryName;
    std::wstring StoryAuthor;
    std::wstring StoryIntro;
    std::wstring StoryPic;
    std::wstring StoryLastInfo;
    std::wstring StoryClass;
    std::int32_t StoryState = 1;  // 0 finished, 1 ongoing
    bool HaveUpdate = false;
    std::int32_t DownState = 0;
    bool InShelf = false;
    bool InHistory = false;
    std::int64_t UpdateTime = 0;  // seconds since 1970
    std::int64_t ReadTime = 0;
    std::int64_t AddShelfTime = 0;
    std::wstring StoryCategory;
    std::wstring ReadChapterID;
    std::wstring ReadChapterName;
    std::int32_t VScrollBarPos = 0;
};

// One book as the bookshelf shows it. Times are the stored decimal texts.
struct MCShelfBookRecord {
    std::wstring ID;
    std::wstring SiteID;
    std::wstring StoryID;
    std::wstring SiteName;
    std::wstring StoryName;
    std::wstring StoryAuthor;
    std::wstring StoryLastInfo;
    std::wstring StateText;  // "已完结" or "连载中"
    std::wstring AddShelfTime;
    std::wstring ReadTime;
    std::wstring UpdateTime;
    std::wstring Extra1;  // not filled by the shelf query
    std::wstring Extra2;
    std::wstring Extra3;
    std::wstring Extra4;
    bool HaveUpdate = false;
    std::wstring StoryCategory;
};

// One reading-history entry.
struct MCHistoryBookRecord {
    std::wstring ID;
    std::wstring SiteID;
    std::wstring StoryID;
    std::wstring SiteName;
    std::wstring StoryName;
    std::wstring StoryAuthor;
    std::wstring StoryLastInfo;
    std::wstring StateText;
    std::wstring ReadTime;
    std::int32_t Number = 0;  // not filled by the history query
    std::wstring Extra1;      // not filled by the history query
    std::wstring StoryClass;
    std::wstring Extra2;  // not filled by the history query
    std::wstring ReadChapterID;
    std::wstring ReadChapterName;
};

// One row of table Chapter.
struct MCChapterRecord {
    std::wstring SiteID;
    std::wstring ArticleID;  // the book's StoryID
    std::wstring SubVolumnsName;
    std::wstring ChapterID;
    std::wstring ChapterName;
    std::wstring ChapterContent;
    bool ContentFound = false;  // set by the exporters when they find the cached text
    bool HaveRead = false;
};

struct MCCategoryRecord {
    std::wstring ID;
    std::wstring CategoryName;
    std::int32_t CategoryIndex = 0;
};

struct MCUserRecord {
    std::wstring UserName;
    std::wstring UserID;
    std::wstring LoginKey;
    std::int32_t RegisteredTime = 0;
    std::int32_t OnlineTime = 0;
    std::int32_t UserType = 0;
};

// One queued book operation; the book's ID is the queued Guid.
struct MCSyncBookRecord {
    std::int32_t ID = 0;
    std::wstring SyncType;
    std::wstring UserID;  // the user it was queued for; empty: made signed out
    std::wstring RecordID;
    MCBookRecord Book;
    std::wstring Sender;  // the program that has it on its way; empty: queued
};

struct MCSyncCategoryRecord {
    std::int32_t ID = 0;
    std::wstring SyncType;
    std::wstring UserID;
    std::wstring RecordID;
    std::wstring CategoryName;
    std::int32_t CategoryIndex = 0;
    std::wstring Sender;  // as in MCSyncBookRecord
};

// One shelf book for the update check.
struct MCBookUpdateEntry {
    std::wstring SiteID;
    std::wstring StoryID;
    std::wstring StoryLastInfo;
};

// The reading state of one history book.
struct MCReadRecord {
    std::wstring ID;
    std::wstring StoryAuthor;
    std::wstring StoryName;
    std::wstring StoryID;
    std::wstring StoryLastInfo;
    std::wstring SiteName;
    std::wstring SiteID;
    std::wstring ReadTime;
    std::wstring ReadChapterID;
    std::wstring ReadChapterName;
    std::int32_t VScrollBarPos = 0;
};

// One row of table Site: the addresses and patterns of one novel site. A rule
// whose SiteID is empty stands for a site that does not exist.
struct MCSiteRule {
    std::wstring SiteID;
    std::wstring SiteName;
    std::wstring SiteURL;
    std::wstring SiteSearchURL;
    std::wstring SearchTypeStoryValue;
    std::wstring SearchTypeAuthorValue;
    std::wstring ArticleItemSection;
    std::wstring ArticleName;
    std::wstring ArticleID;
    std::wstring AuthorName;
    std::wstring LastArticleInfo;
    std::wstring CodePage;
    std::wstring ArticleURL;
    std::wstring ArticleTitle;
    std::wstring ArticleAuthor;
    std::wstring ArticleClass;
    std::wstring ArticleIntro;
    std::wstring ArticlePic;
    std::wstring ArticleState;
    std::wstring ArticleLastInfo2;
    std::wstring ArticleVolumnURLFromHome;
    std::wstring ArticleVolumnURL;
    std::wstring ArticleSubVolumnsName;
    std::wstring ArticleChapterNameID;
    std::wstring ArticleChapterName;
    std::wstring ArticleChapterID;
    std::wstring ArticleChapterURL;
    std::wstring ArticleChapterContent;
    std::wstring ArticleChapterContentFilter;

    // The field of the column with this name (as in table Site); null for an
    // unknown name.
    std::wstring* Field(const std::wstring& column);
    const std::wstring* Field(const std::wstring& column) const;
};

// Frees a list of rules.
void FreeSiteRules(std::vector<MCSiteRule>& rules);

}  // namespace Korvane
