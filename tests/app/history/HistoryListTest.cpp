#include <gtest/gtest.h>

#include <ctime>

#include "app/history/MCHistoryList.h"
#include "platform/core/Text.h"
#include "platform/gui/Render.h"
#include "ui/controls/ZRButton.h"
#include "ui/controls/ZRLabel.h"
#include "ui/controls/ZROption.h"
#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

MCHistoryBookRecord Book(const std::wstring& storyId, const std::wstring& readTime) {
    MCHistoryBookRecord b;
    b.ID = L"id-" + storyId;
    b.SiteID = L"fxgbk";
    b.StoryID = storyId;
    b.SiteName = L"书海阁";
    b.StoryName = L"书" + storyId;
    b.StoryAuthor = L"古风";
    b.StateText = L"连载中";
    b.ReadChapterName = L"第一章";
    b.ReadTime = readTime;
    return b;
}

std::wstring Local(std::time_t t, const char* format) {
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, std::localtime(&t));
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

TEST(HistoryReadTime, DateAboveTime) {
    const std::time_t t = 1765600000;
    struct Case {
        std::wstring text;
        std::wstring shown;
    };
    const Case cases[] = {
        {L"", L""},
        {L"1765600000", Local(t, "%Y-%m-%d") + L"\r\n " + Local(t, "%H:%M:%S")},
        {L"2026-12-13 08:30:00", L"2026-12-13\r\n 08:30:00"},
        {L"99999999999999999999999", L"99999999999999999999999"},  // no local time holds it
    };
    for (const Case& c : cases) EXPECT_EQ(FormatHistoryReadTime(c.text), c.shown);
    // Not a count at all: shown without failing.
    EXPECT_FALSE(FormatHistoryReadTime(L"-5").empty());
}

class HistoryListTest : public uitest::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        list_ = new MCHistoryList;
        window_ = std::make_unique<uitest::TestWindow>(list_);
        Open(*window_, 900, 400);
    }
    void TearDown() override {
        window_.reset();
        OffscreenTest::TearDown();
    }
    std::vector<std::wstring> Order() {
        std::vector<MCHistoryItemRecord> records;
        list_->GetAllRecords(records);
        std::vector<std::wstring> ids;
        for (const auto& r : records) ids.push_back(r.StoryID);
        return ids;
    }
    static ZRPoint Center(ZRControl* c) {
        const ZRRect r = c->GetPos();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::vector<int> Types() {
        std::vector<int> types;
        for (const auto& n : window_->TakeNotes()) types.push_back(n.type);
        return types;
    }

    MCHistoryList* list_ = nullptr;
    std::unique_ptr<uitest::TestWindow> window_;
};

// Merging keeps one row per book, newest first, striped, and keeps each
// row's sync display; a book that left goes, deleted only after the window's
// delayed clean-up.
TEST_F(HistoryListTest, MergeSortsStripesAndKeepsSyncStates) {
    list_->SetBooks(
        {Book(L"1", L"1700000001"), Book(L"2", L"1700000003"), Book(L"3", L"1700000002")});
    EXPECT_EQ(Order(), (std::vector<std::wstring>{L"2", L"3", L"1"}));
    list_->SetSyncState(L"FXGBK", L"3", kHistorySyncFailed);  // letter case ignored
    list_->SetSyncStateById(L"ID-1", kHistorySyncOk);

    list_->SetBooks({Book(L"1", L"1700000009"), Book(L"3", L"1700000002")});
    EXPECT_EQ(Order(), (std::vector<std::wstring>{L"1", L"3"}));
    EXPECT_EQ(list_->Row(0)->GetSyncState(), kHistorySyncOk);
    EXPECT_EQ(list_->Row(1)->GetSyncState(), kHistorySyncFailed);
    EXPECT_EQ(list_->Row(0)->GetBkColor(), 0xFFFFFFFFu);
    EXPECT_EQ(list_->Row(1)->GetBkColor(), 0xFFF6F6F6u);
    EXPECT_EQ(list_->Row(0)->TimeLabel()->GetText(), FormatHistoryReadTime(L"1700000009"));

    list_->RemoveBook(L"fxgbk", L"1");
    EXPECT_EQ(Order(), (std::vector<std::wstring>{L"3"}));
    EXPECT_EQ(list_->Row(0)->GetBkColor(), 0xFFFFFFFFu);
    Pump();  // the delayed clean-up deletes the rows that left
    list_->RemoveBook(L"fxgbk", L"nothing");
    EXPECT_EQ(list_->GetCount(), 1);
}

// Titles and authors come from the sites: tags in them show as text and can
// neither break the line nor push or hide the rest of it.
TEST_F(HistoryListTest, TagsInATitleOrAuthorShowAsText) {
    auto measure = [&](MCHistoryListItem* row) {
        platform::DeviceContext dc;
        dc.SelectFont(window_->PaintManager().GetFontByName(L""));
        platform::Rect r{0, 0, 5000, 1000};
        platform::DrawHtmlText(dc, &window_->PaintManager(), r, row->TitleLabel()->GetText(),
                               0xFF000000u, L"", platform::DT_CALCRECT);
        return r;
    };
    struct Case {
        const wchar_t* title;
        const wchar_t* author;
    } const cases[] = {
        {L"上卷{n}下卷", L"古风"},
        {L"书{x 900}名", L"古风"},
        {L"书名", L"<n>古<x 900>风"},
        {L"{c #ffffff}白{/c}{r}{/b}", L"}{"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(std::wstring(c.title) + L" / " + c.author));
        const MCHistoryBookRecord plain = Book(L"1", L"1700000001");
        MCHistoryBookRecord book = Book(L"2", L"1700000001");
        book.StoryName = c.title;
        book.StoryAuthor = c.author;
        list_->SetBooks({plain});
        const platform::Rect expected = measure(list_->Row(0));
        list_->SetBooks({book});
        ASSERT_EQ(list_->GetCount(), 1);
        const platform::Rect shown = measure(list_->Row(0));
        EXPECT_EQ(shown.Height(), expected.Height());
        EXPECT_GT(shown.Width(), expected.Width());
        EXPECT_LT(shown.Width(), 900);
        Pump();
    }
}

TEST_F(HistoryListTest, FailureCountAndTheFailedStateClick) {
    list_->SetBooks({Book(L"1", L"1700000001")});
    Pump();
    MCHistoryListItem* row = list_->Row(0);
    for (int i = 0; i < 3; ++i) row->SetSyncState(kHistorySyncFailed);
    EXPECT_EQ(row->GetSyncFailureCount(), 3);
    EXPECT_EQ(row->SyncText()->GetText(), L"同步失败");
    window_->TakeNotes();

    const ZRPoint at = Center(row->SyncText());
    Click(at.x, at.y);
    const auto failed = Types();
    EXPECT_NE(std::find(failed.begin(), failed.end(), kNotifyHistoryResync), failed.end());

    row->SetSyncState(kHistorySyncOk);
    EXPECT_EQ(row->GetSyncFailureCount(), 0);
    EXPECT_EQ(row->SyncText()->GetText(), L"同步成功");
    window_->TakeNotes();
    Click(at.x, at.y);
    const auto ok = Types();
    EXPECT_EQ(std::find(ok.begin(), ok.end(), kNotifyHistoryResync), ok.end());

    row->SetSyncState(kHistorySyncRunning);
    EXPECT_EQ(row->SyncText()->GetText(), L"同步中..");
    row->SetSyncState(kHistorySyncNone);
    EXPECT_EQ(row->SyncText()->GetText(), L"");
}

TEST_F(HistoryListTest, RowButtonsAndTicks) {
    list_->SetBooks({Book(L"1", L"1700000002"), Book(L"2", L"1700000001")});
    Pump();
    MCHistoryListItem* first = list_->Row(0);
    MCHistoryListItem* second = list_->Row(1);

    // The remove button shows under the mouse.
    EXPECT_FALSE(first->RemoveButton()->IsVisible());
    const ZRPoint title = Center(first->TimeLabel());
    MoveTo(title.x, title.y);
    EXPECT_TRUE(first->RemoveButton()->IsVisible());
    Pump();
    window_->TakeNotes();
    const ZRPoint remove = Center(first->RemoveButton());
    Click(remove.x, remove.y);
    auto notes = window_->TakeNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().type, kNotifyHistoryRemove);
    EXPECT_EQ(notes.back().sender, first);

    const ZRPoint go = Center(second->ContinueButton());
    Click(go.x, go.y);
    notes = window_->TakeNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().type, kNotifyHistoryOpen);
    EXPECT_EQ(notes.back().sender, second);

    // Ticks: one selection change per box that changes.
    second->CheckBox()->Selected(true);
    window_->TakeNotes();
    list_->CheckAll(true);
    int changes = 0;
    for (const auto& n : window_->TakeNotes()) changes += n.type == UINOTIFY_SELECTCHANGED;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list_->CountChecked(), 2);
    list_->CheckAll(false);
    second->CheckBox()->Selected(true);
    std::vector<MCHistoryItemRecord> records;
    list_->GetCheckedRecords(records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].StoryID, L"2");
    std::vector<MCHistoryListItem*> items;
    list_->GetCheckedItems(items);
    EXPECT_EQ(items, std::vector<MCHistoryListItem*>{second});
}

// The filter shows only the rows whose title or author holds it, trimmed and
// ignoring letter case, also among the rows a later merge brings; the rows
// shown alternate their backgrounds, "全选" ticks only them, and an empty
// filter shows every row again.
TEST_F(HistoryListTest, AFilterShowsOnlyTheRowsThatHoldIt) {
    const auto book = [](const wchar_t* id, const wchar_t* time, const wchar_t* title,
                         const wchar_t* author) {
        MCHistoryBookRecord b = Book(id, time);
        b.StoryName = title;
        b.StoryAuthor = author;
        return b;
    };
    std::vector<MCHistoryBookRecord> books{
        book(L"1", L"1700000004", L"Moon River", L"Ann Lee"),
        book(L"2", L"1700000003", L"Sea", L"Bo Rivers"),
        book(L"3", L"1700000002", L"Hill", L"Cy"),
    };
    list_->SetBooks(books);
    const auto shown = [&] {
        std::vector<std::wstring> ids;
        for (int i = 0; i < list_->GetCount(); ++i) {
            if (list_->Row(i)->IsVisible()) ids.push_back(list_->Row(i)->GetRecord().StoryID);
        }
        return ids;
    };

    list_->ApplyFilter(L" \tRIVER\r\n");
    EXPECT_EQ(list_->GetFilter(), L"RIVER");
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"1", L"2"}));
    EXPECT_EQ(list_->Row(1)->GetBkColor(), 0xFFF6F6F6u);

    books.push_back(book(L"4", L"1700000005", L"Riverside", L"Di"));
    books.push_back(book(L"5", L"1700000006", L"Lake", L"Ed"));
    list_->SetBooks(books);
    EXPECT_EQ(shown(), (std::vector<std::wstring>{L"4", L"1", L"2"}));
    EXPECT_EQ(list_->Find(L"fxgbk", L"4")->GetBkColor(), 0xFFFFFFFFu);
    EXPECT_EQ(list_->Find(L"fxgbk", L"1")->GetBkColor(), 0xFFF6F6F6u);
    EXPECT_EQ(list_->Find(L"fxgbk", L"2")->GetBkColor(), 0xFFFFFFFFu);

    list_->CheckAll(true);
    std::vector<MCHistoryItemRecord> ticked;
    list_->GetCheckedRecords(ticked);
    std::vector<std::wstring> tickedIds;
    for (const MCHistoryItemRecord& r : ticked) tickedIds.push_back(r.StoryID);
    EXPECT_EQ(tickedIds, (std::vector<std::wstring>{L"4", L"1", L"2"}));

    list_->ApplyFilter(L"");
    EXPECT_EQ(shown().size(), 5u);
    EXPECT_EQ(list_->CountChecked(), 3);
}

// Only the rows shown count as ticked: a row the filter hides keeps its tick
// for when the filter is cleared, but counts for nothing meanwhile; every
// row shown ticked, one at least, is what "全选" shows.
TEST_F(HistoryListTest, OnlyTheRowsShownCountAsTicked) {
    std::vector<MCHistoryBookRecord> books{Book(L"1", L"1700000003"), Book(L"2", L"1700000002"),
                                           Book(L"3", L"1700000001")};
    books[0].StoryName = L"Moon River";
    books[1].StoryAuthor = L"Bo Rivers";
    list_->SetBooks(books);
    struct Case {
        const char* name;
        std::vector<std::wstring> ticks;
        std::wstring filter;
        std::vector<std::wstring> ticked;
        bool allShownTicked;
    };
    const Case cases[] = {
        {"a hidden row ticked", {L"1", L"3"}, L"river", {L"1"}, false},
        {"every row shown ticked", {L"1", L"2", L"3"}, L"river", {L"1", L"2"}, true},
        {"only a hidden row ticked", {L"3"}, L"river", {}, false},
        {"no row shown", {L"1", L"2", L"3"}, L"none", {}, false},
        {"no filter, every row", {L"1", L"2", L"3"}, L"", {L"1", L"2", L"3"}, true},
        {"no filter, one row not", {L"1", L"3"}, L"", {L"1", L"3"}, false},
        {"no filter, no tick", {}, L"", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list_->ApplyFilter(L"");
        list_->CheckAll(false);
        for (const std::wstring& id : c.ticks)
            list_->Find(L"fxgbk", id)->CheckBox()->Selected(true);
        list_->ApplyFilter(c.filter);
        EXPECT_EQ(list_->CountChecked(), static_cast<int>(c.ticked.size()));
        EXPECT_EQ(list_->AllShownChecked(), c.allShownTicked);
        std::vector<MCHistoryItemRecord> records;
        list_->GetCheckedRecords(records);
        std::vector<MCHistoryListItem*> items;
        list_->GetCheckedItems(items);
        std::vector<std::wstring> fromRecords;
        std::vector<std::wstring> fromItems;
        for (const MCHistoryItemRecord& r : records) fromRecords.push_back(r.StoryID);
        for (const MCHistoryListItem* row : items) fromItems.push_back(row->GetRecord().StoryID);
        EXPECT_EQ(fromRecords, c.ticked);
        EXPECT_EQ(fromItems, c.ticked);
        list_->ApplyFilter(L"");
        EXPECT_EQ(list_->CountChecked(), static_cast<int>(c.ticks.size()));
    }
}

}  // namespace
}  // namespace Korvane
