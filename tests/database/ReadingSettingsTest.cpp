#include <functional>

#include "TestSupport.h"
#include "database/SiteRulesFile.h"

namespace Korvane::test {
namespace {

class ReadingSettingsTest : public DatabaseTest {};

TEST_F(ReadingSettingsTest, MissingOrEmptyValuesReadAsDefaultsAndAreNotWritten) {
    struct Case {
        const char* key;
        std::function<std::wstring(MCBookDataBase&)> get;
        const char* fallback;
    };
    const std::vector<Case> cases = {
        {"Speed", [](MCBookDataBase& d) { return d.GetSpeed(); }, "30"},
        {"ScrollPageWaitTime", [](MCBookDataBase& d) { return d.GetScrollPageWaitTime(); }, "5"},
        {"FontName", [](MCBookDataBase& d) { return d.GetFontName(); }, "微软雅黑"},
        {"FontSize", [](MCBookDataBase& d) { return d.GetFontSize(); }, "16"},
        {"ColorType", [](MCBookDataBase& d) { return d.GetColorType(); }, "灰白"},
        {"RowSpace", [](MCBookDataBase& d) { return d.GetRowSpace(); }, "180"},
        {"ContentWidth", [](MCBookDataBase& d) { return d.GetContentWidth(); }, "70"},
        {"MuluShow", [](MCBookDataBase& d) { return d.GetMuluShow(); }, "0"},
        {"BkColor", [](MCBookDataBase& d) { return d.GetBkColor(); }, ""},
        {"BkImage", [](MCBookDataBase& d) { return d.GetBkImage(); }, ""},
        {"FontColor", [](MCBookDataBase& d) { return d.GetFontColor(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Narrow(c.get(db_)), c.fallback);  // no row
        db_.SetHTMLParam(Wide(c.key), L"");
        EXPECT_EQ(Narrow(c.get(db_)), c.fallback);  // an empty row
        db_.SetHTMLParam(Wide(c.key), L"77");
        EXPECT_EQ(Narrow(c.get(db_)), "77");
    }
    EXPECT_EQ(db_.GetContentPageZoom(), 0);
    // Reading never wrote a default back: only the rows set above exist.
    EXPECT_EQ(PyQuery(path_, "select count(*) from HTMLParam where ParamValue not in ('','77')"),
              "0\n");
}

TEST_F(ReadingSettingsTest, SettersStoreTextUnchangedAndZoomAsDecimal) {
    db_.SetRowSpace(L" 2,5 ");
    db_.SetMuluShow(L"1");
    db_.SetBkColor(L"#ffded9c3");
    db_.SetContentPageZoom(-30);
    EXPECT_EQ(PyQuery(path_, "select ParamValue from HTMLParam where ParamName='RowSpace'"),
              " 2,5 \n");
    EXPECT_EQ(db_.GetMuluShow(), L"1");
    EXPECT_EQ(db_.GetBkColor(), L"#ffded9c3");
    EXPECT_EQ(PyQuery(path_, "select ParamValue from HTMLParam where ParamName='ContentPageZoom'"),
              "-30\n");
    EXPECT_EQ(db_.GetContentPageZoom(), -30);
    db_.SetHTMLParam(L"ContentPageZoom", L"abc");
    EXPECT_EQ(db_.GetContentPageZoom(), 0);
}

class ReadPositionTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        MCSiteRule site;
        site.SiteID = L"s1";
        site.SiteName = L"站一";
        ASSERT_TRUE(WriteSiteTable(db_.Connection(), {site}));
    }
};

TEST_F(ReadPositionTest, FirstSaveInsertsTheRowAndTheSecondUpdatesIt) {
    ASSERT_TRUE(db_.SaveReadPosition(L"", L"b1", L"key1", L"s1", 100, L"c1", L"第一章", 40));
    EXPECT_EQ(PyQuery(path_,
                      "select ID,SiteName,ReadTime,ReadChapterID,ReadChapterName,"
                      "InHistory,VScrollBarPos from Book"),
              "key1|站一|100|c1|第一章|1|40\n");
    ASSERT_TRUE(db_.SaveReadPosition(L"", L"b1", L"key2", L"s1", 200, L"c2", L"第二章", 0));
    EXPECT_EQ(PyQuery(path_,
                      "select count(*),ID,ReadTime,ReadChapterID,ReadChapterName,"
                      "InHistory,VScrollBarPos from Book"),
              "1|key2|200|c2|第二章|1|0\n");
    MCReadRecord read;
    db_.GetHistoryBook(L"s1", L"b1", read);
    EXPECT_EQ(read.ReadChapterID, L"c2");
}

TEST_F(ReadPositionTest, UnknownSiteWithoutNameWritesNothing) {
    EXPECT_FALSE(db_.SaveReadPosition(L"", L"b1", L"key", L"nosite", 1, L"c", L"n", 0));
    EXPECT_EQ(PyQuery(path_, "select count(*) from Book"), "0\n");
    // A site name given by the caller is enough.
    EXPECT_TRUE(db_.SaveReadPosition(L"某站", L"b1", L"key", L"nosite", 1, L"c", L"n", 0));
}

TEST_F(ReadPositionTest, ShelfChapterAndShelfEntry) {
    EXPECT_TRUE(db_.AddToShelf(L"k", L"s1", L"none"));  // no row: nothing is created
    EXPECT_EQ(PyQuery(path_, "select count(*) from Book"), "0\n");

    ASSERT_TRUE(db_.SaveReadPosition(L"", L"b1", L"key1", L"s1", 100, L"c1", L"第一章", 0));
    db_.ExecSQL(L"update Book set StoryName='书',StoryState=0,HaveUpdate=1 where StoryID='b1';");
    MCShelfBookRecord entry;
    entry.Extra1 = L"kept";
    db_.GetShelfBook(L"s1", L"b1", entry);  // in the history, not on the shelf
    EXPECT_EQ(entry.ID, L"key1");
    EXPECT_EQ(entry.StoryName, L"书");
    EXPECT_EQ(entry.StateText, L"已完结");
    EXPECT_TRUE(entry.HaveUpdate);
    EXPECT_EQ(entry.ReadTime, L"100");
    EXPECT_EQ(entry.Extra1, L"kept");

    EXPECT_TRUE(db_.AddToShelf(L"key9", L"s1", L"b1"));
    EXPECT_EQ(PyQuery(path_, "select ID,InShelf,AddShelfTime>0 from Book"), "key9|1|1\n");

    {
        MCAddChapterTransaction transaction(db_);
        db_.SaveChapter(L"s1", L"b1", L"c1", L"", L"第一章", L"", 0);
        db_.SaveChapter(L"s1", L"b1", L"c2", L"", L"第二章", L"", 1);
    }
    db_.MarkChapterRead(L"s1", L"b1", L"c2");
    // Only the chapter marked changes.
    EXPECT_EQ(PyQuery(path_, "select ChapterID,HaveRead from Chapter order by ChapterID"),
              "c1|<null>\nc2|1\n");
}

}  // namespace
}  // namespace Korvane::test
