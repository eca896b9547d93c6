#include <gtest/gtest.h>

#include <vector>

#include "reader/chapters/MCChapterList.h"
#include "ui/core/ZRPaintManager.h"

namespace Korvane {
namespace {

struct Heard : INotify {
    std::vector<ZRNotifyMsg> messages;
    void Notify(ZRNotifyMsg& msg) override { messages.push_back(msg); }
};

MCChapterRecord Chapter(const std::wstring& id, bool read = false) {
    MCChapterRecord c;
    c.SiteID = L"1";
    c.ArticleID = L"9";
    c.ChapterID = id;
    c.ChapterName = L"第" + id + L"章";
    c.HaveRead = read;
    return c;
}

MCChapterListItem* ItemAt(MCChapterList& list, int i) {
    return static_cast<MCChapterListItem*>(list.GetItemAt(i));
}

class ChapterListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.SetManager(&pm);
        pm.AddNotifier(&heard);
    }
    ZRPaintManager pm;
    Heard heard;
    MCChapterList list;
};

TEST_F(ChapterListTest, FillMakesOneItemPerChapterInOrderAndDropsTheOldOnes) {
    list.Fill({Chapter(L"1"), Chapter(L"2")});
    list.Select(L"2");
    list.Fill({Chapter(L"7"), Chapter(L"8", true), Chapter(L"9")});
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Selected(), nullptr);
    EXPECT_EQ(ItemAt(list, 0)->Chapter().ChapterID, L"7");
    EXPECT_EQ(ItemAt(list, 2)->Chapter().ChapterName, L"第9章");
    EXPECT_EQ(ItemAt(list, 0)->Label()->GetToolTip(), L"第7章");

    list.Fill({});
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Selected(), nullptr);
}

TEST_F(ChapterListTest, UnreadIsBoldDarkWithTheRightMarkAndReadIsPlainGrey) {
    list.Fill({Chapter(L"1"), Chapter(L"2", true)});
    ZRControl* unread = ItemAt(list, 0)->Label();
    ZRControl* read = ItemAt(list, 1)->Label();
    EXPECT_EQ(unread->GetTextColor(), 0xFF555555u);
    EXPECT_EQ(unread->GetFontKey(0), L"bold12");
    EXPECT_NE(unread->GetStatusImage(0).find(L"source='14,0,28,13'"), std::wstring::npos);
    EXPECT_EQ(read->GetTextColor(), 0xFF8A8A8Au);
    EXPECT_EQ(read->GetFontKey(0), L"");
    EXPECT_NE(read->GetStatusImage(0).find(L"source='0,0,14,13'"), std::wstring::npos);
}

TEST_F(ChapterListTest, SelectHighlightsOneItemAndMarksReadTheOnesVisited) {
    list.Fill({Chapter(L"1"), Chapter(L"2"), Chapter(L"3")});
    list.Select(L"2");
    MCChapterListItem* second = ItemAt(list, 1);
    EXPECT_EQ(list.Selected(), second);
    EXPECT_TRUE(second->Chapter().HaveRead);
    EXPECT_EQ(second->Label()->GetTextColor(), 0xFF8A8A8Au);
    EXPECT_EQ(second->Label()->GetBkColor(), 0xFFEBF5FFu);

    // The same chapter again changes nothing.
    list.Select(L"2");
    EXPECT_EQ(list.Selected(), second);
    EXPECT_EQ(second->Label()->GetBkColor(), 0xFFEBF5FFu);

    list.Select(L"3");
    EXPECT_EQ(second->Label()->GetBkColor(), 0u);
    EXPECT_TRUE(second->Chapter().HaveRead);
    EXPECT_EQ(list.Selected(), ItemAt(list, 2));
    EXPECT_FALSE(ItemAt(list, 0)->Chapter().HaveRead);

    // An id no item holds keeps the current chapter.
    list.Select(L"42");
    EXPECT_EQ(list.Selected(), ItemAt(list, 2));
}

TEST_F(ChapterListTest, ActivateTellsListenersOnlyForAVisibleEnabledItem) {
    list.Fill({Chapter(L"1"), Chapter(L"2")});
    ZREventMsg event;
    EXPECT_TRUE(ItemAt(list, 1)->Activate(event));
    ASSERT_EQ(heard.messages.size(), 1u);
    EXPECT_EQ(heard.messages[0].type, UINOTIFY_CHAPTERCLICK);
    EXPECT_EQ(heard.messages[0].sender, ItemAt(list, 1));

    ItemAt(list, 0)->SetEnabled(false);
    EXPECT_FALSE(ItemAt(list, 0)->Activate(event));
    ItemAt(list, 1)->SetVisible(false);
    EXPECT_FALSE(ItemAt(list, 1)->Activate(event));
    EXPECT_EQ(heard.messages.size(), 1u);
}

TEST_F(ChapterListTest, AClickOnTheLabelReachesTheItem) {
    list.Fill({Chapter(L"5")});
    ZREventMsg event;
    EXPECT_TRUE(ItemAt(list, 0)->Label()->Activate(event));
    ASSERT_EQ(heard.messages.size(), 1u);
    EXPECT_EQ(heard.messages[0].sender, ItemAt(list, 0));
}

TEST_F(ChapterListTest, NightColoursReachTheItemsThereAndThoseFilledLater) {
    list.Fill({Chapter(L"1"), Chapter(L"2")});
    list.Select(L"1");
    const MCChapterListColours& night = NightChapterListColours();
    list.SetColours(night);
    EXPECT_EQ(ItemAt(list, 0)->Label()->GetBkColor(), night.highlight);
    EXPECT_EQ(ItemAt(list, 0)->Label()->GetTextColor(), night.readText);
    EXPECT_EQ(ItemAt(list, 1)->Label()->GetTextColor(), night.unreadText);

    list.Fill({Chapter(L"3")});
    EXPECT_EQ(ItemAt(list, 0)->Label()->GetTextColor(), night.unreadText);
    list.Select(L"3");
    EXPECT_EQ(ItemAt(list, 0)->Label()->GetBkColor(), night.highlight);
}

}  // namespace
}  // namespace Korvane
