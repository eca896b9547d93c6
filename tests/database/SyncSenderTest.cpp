// Queue rows on their way to the service: each database object (each
// program) marks its rows with a sender name of its own, the marks of a
// sender that is gone are taken off by whoever looks, and a queue table of
// an older database gains the column with its rows still queued.
#include "TestSupport.h"

namespace Korvane::test {
namespace {

MCBookRecord QueuedBook(const std::wstring& storyId) {
    MCBookRecord book;
    book.ID = L"guid-" + storyId;
    book.SiteID = L"s";
    book.SiteName = L"书海阁";
    book.StoryID = storyId;
    book.StoryName = L"书" + storyId;
    return book;
}

std::wstring SenderOf(MCBookDataBase& db, int id) {
    std::vector<MCSyncBookRecord> rows;
    db.GetSyncBooks(rows);
    for (const auto& row : rows) {
        if (row.ID == id) return row.Sender;
    }
    return L"<no row>";
}

using SyncSenderTest = DatabaseTest;

TEST_F(SyncSenderTest, RowsOfALiveSenderStayMarkedAndAGoneSendersGoBack) {
    const std::wstring mine = db_.SyncSender();
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(db_.SyncSender(), mine);  // one name for the object's life

    auto other = std::make_unique<MCBookDataBase>();
    other->Open(path_);
    const std::wstring theirs = other->SyncSender();
    ASSERT_FALSE(theirs.empty());
    EXPECT_NE(theirs, mine);

    int ownRow = 0, theirRow = 0, categoryRow = 0;
    ASSERT_TRUE(db_.AddSyncBook(L"u1", L"", L"AddHistory", QueuedBook(L"1"), mine, &ownRow));
    ASSERT_TRUE(
        other->AddSyncBook(L"u1", L"prev", L"ModifyHistory", QueuedBook(L"2"), theirs, &theirRow));
    ASSERT_TRUE(
        other->AddSyncCategory(L"u1", L"c1", L"AddCategory", L"武侠", 2, theirs, &categoryRow));
    ASSERT_NE(ownRow, 0);
    ASSERT_NE(theirRow, ownRow);
    EXPECT_TRUE(db_.IsSyncSenderLive(mine));
    EXPECT_TRUE(db_.IsSyncSenderLive(theirs));
    EXPECT_FALSE(db_.IsSyncSenderLive(L""));
    for (const wchar_t* unknown : {L"sender-99", L"sender-x", L"../idata.dll", L"someone"}) {
        EXPECT_FALSE(db_.IsSyncSenderLive(unknown)) << Narrow(unknown);
    }

    // While both live, nothing changes.
    db_.RequeueRowsOfGoneSenders();
    EXPECT_EQ(SenderOf(db_, ownRow), mine);
    EXPECT_EQ(SenderOf(db_, theirRow), theirs);

    // The other program goes without taking its marks off, as a killed one
    // does: its rows become queued rows, the others' stay as they were.
    other.reset();
    EXPECT_FALSE(db_.IsSyncSenderLive(theirs));
    db_.RequeueRowsOfGoneSenders();
    EXPECT_EQ(SenderOf(db_, ownRow), mine);
    EXPECT_EQ(SenderOf(db_, theirRow), L"");
    std::vector<MCSyncCategoryRecord> categories;
    db_.GetSyncCategories(categories);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].Sender, L"");
    EXPECT_EQ(categories[0].CategoryName, L"武侠");

    // Marking and unmarking; a user given with the mark becomes the row's.
    EXPECT_TRUE(db_.MarkSyncBook(theirRow, mine, L"u2"));
    std::vector<MCSyncBookRecord> rows;
    db_.GetSyncBooks(rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Sender, mine);
    EXPECT_EQ(rows[1].UserID, L"u2");
    EXPECT_EQ(rows[1].RecordID, L"prev");
    EXPECT_TRUE(db_.MarkSyncBook(theirRow, L""));
    EXPECT_EQ(SenderOf(db_, theirRow), L"");
}

TEST_F(SyncSenderTest, TakingANameRequeuesWhatAnEarlierHolderLeft) {
    std::wstring left;
    {
        MCBookDataBase earlier;
        earlier.Open(path_);
        left = earlier.SyncSender();
        ASSERT_TRUE(earlier.AddSyncBook(L"u1", L"", L"AddHistory", QueuedBook(L"1"), left));
    }
    // The first free name is the one just let go.
    MCBookDataBase later;
    later.Open(path_);
    ASSERT_EQ(later.SyncSender(), left);
    std::vector<MCSyncBookRecord> rows;
    later.GetSyncBooks(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Sender, L"");
}

TEST(SyncSenderSchemaTest, OlderQueueTablesGainTheColumnWithTheirRowsQueued) {
    TempFolder folder;
    const std::wstring path = folder.File("idata.dll");
    ASSERT_EQ(PyExec(path,
                     "create table SyncCategory([ID] integer PRIMARY KEY AUTOINCREMENT,"
                     "[SyncType] TEXT NOT NULL,[UserID] TEXT NOT NULL,[RecordID] TEXT NOT NULL,"
                     "[CategoryName] TEXT NOT NULL,[CategoryIndex] INTEGER DEFAULT 0);"
                     "insert into SyncCategory(SyncType,UserID,RecordID,CategoryName) "
                     "values('AddCategory','u1','c1','旧');"),
              0);
    MCBookDataBase db;
    db.Open(path);
    db.EnsureTables();
    std::vector<MCSyncCategoryRecord> rows;
    ASSERT_TRUE(db.GetSyncCategories(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].CategoryName, L"旧");
    EXPECT_EQ(rows[0].Sender, L"");
    int id = 0;
    EXPECT_TRUE(db.AddSyncCategory(L"u1", L"c2", L"DelCategory", L"新", 0, db.SyncSender(), &id));
    EXPECT_TRUE(db.MarkSyncCategory(id, L""));
    EXPECT_EQ(PyQuery(path, "select Sender from SyncCategory order by ID"), "\n\n");
}

}  // namespace
}  // namespace Korvane::test
