// The recent-reading strip: at most thirty rows, newest first and stable,
// keys matched ignoring case, and a row removed or the strip reloaded from
// inside a row's own click.
#include <gtest/gtest.h>

#include <vector>

#include "app/shelf/MCBookSlug.h"
#include "app/shelf/ShelfWorld.h"
#include "support/OffscreenUi.h"

namespace Korvane {
namespace {

using shelftest::ShelfWorld;

class SlugWindow : public testsupport::RootWindow<MCBookSlug> {
public:
    SlugWindow() : RootWindow(new MCBookSlug, L"SlugTestWindow") {}
    void Notify(ZRNotifyMsg& msg) override {
        if (msg.type == UINOTIFY_CLICK) clicks++;
        if (msg.type != kNotifySlugItemOpen) return;
        opened.push_back(static_cast<MCBookSlugItem*>(msg.sender)->GetStoryID());
        if (reloadOnOpen) {
            // Opening a book reloads the strip from the history.
            auto* row = static_cast<MCBookSlugItem*>(msg.sender);
            const std::wstring& story = row->GetStoryID();
            std::vector<MCHistoryBookRecord> books = reloadWith;
            root->SetBooks(books);
            opened.push_back(story + row->GetStoryName());
        }
        if (removeOnOpen) {
            auto* row = static_cast<MCBookSlugItem*>(msg.sender);
            root->RemoveBook(row->GetSiteID(), row->GetStoryID());
            // The row is still alive until the window's cleanup message.
            opened.push_back(row->GetStoryName());
        }
    }
    std::vector<std::wstring> opened;
    bool removeOnOpen = false;
    bool reloadOnOpen = false;
    std::vector<MCHistoryBookRecord> reloadWith;
    int clicks = 0;
};

MCHistoryBookRecord History(const std::wstring& site, const std::wstring& id,
                            const std::wstring& readTime) {
    MCHistoryBookRecord book;
    book.SiteID = site;
    book.StoryID = id;
    book.StoryName = L"书" + id;
    book.ReadTime = readTime;
    return book;
}

class BookSlugTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    void SetUp() override {
        OffscreenUiTest::SetUp();
        window_ = new SlugWindow;
        ASSERT_NE(window_->Create(nullptr, L"slug", platform::WS_POPUP, 0, 0, 0, 200, 400),
                  nullptr);
        window_->ShowWindow(true, true);
        Pump();
        slug_ = window_->root;
    }
    void TearDown() override {
        platform::DestroyWindow(window_->Handle());
        delete window_;
        OffscreenUiTest::TearDown();
    }
    std::vector<std::wstring> Ids() {
        std::vector<std::wstring> ids;
        for (int i = 0; i < slug_->GetCount(); ++i) ids.push_back(slug_->GetRow(i)->GetStoryID());
        return ids;
    }

    ShelfWorld world_;
    SlugWindow* window_ = nullptr;
    MCBookSlug* slug_ = nullptr;
};

TEST_F(BookSlugTest, KeepsTheThirtyReadLastNewestFirstAndStable) {
    std::vector<MCHistoryBookRecord> books;
    for (int i = 0; i < 31; ++i)
        books.push_back(History(L"s", std::to_wstring(i), std::to_wstring(1000 + i)));
    books.push_back(History(L"s", L"tieA", L"2000"));
    books.push_back(History(L"s", L"tieB", L"2000"));
    slug_->SetBooks(books);
    ASSERT_EQ(slug_->GetCount(), 30);
    EXPECT_EQ(Ids()[0], L"tieA");
    EXPECT_EQ(Ids()[1], L"tieB");
    EXPECT_EQ(Ids()[2], L"30");
    // The two read longest ago are left out.
    EXPECT_EQ(Ids().back(), L"3");
    EXPECT_EQ(slug_->GetRow(0)->GetText(), L"书tieA");
    EXPECT_EQ(slug_->GetRow(0)->GetFixedHeight(), 26);
}

TEST_F(BookSlugTest, RefreshAndRemoveMatchKeysIgnoringCase) {
    ShelfWorld::Save(ShelfWorld::Book(L"abc", L"书", L"人", L"", 5000));
    std::vector<MCHistoryBookRecord> books = {History(L"site", L"x", L"3000"),
                                              History(L"SITE", L"ABC", L"1000"),
                                              History(L"Site", L"aBc", L"2000")};
    slug_->SetBooks(books);
    EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"x", L"aBc", L"ABC"}));
    // The upper of two rows of one book is refreshed...
    slug_->RefreshBook(L"site", L"abc");
    EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"aBc", L"x", L"ABC"}));
    EXPECT_EQ(slug_->GetRow(0)->GetReadTime(), L"5000");
    // ...and the lower one removed.
    slug_->RemoveBook(L"site", L"ABC");
    EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"aBc", L"x"}));
    slug_->RemoveBook(L"site", L"none");
    slug_->RefreshBook(L"site", L"none");
    EXPECT_EQ(slug_->GetCount(), 2);
    Pump();
}

TEST_F(BookSlugTest, ARowRemovedFromItsOwnClickGoesAfterTheClick) {
    std::vector<MCHistoryBookRecord> books = {History(L"s", L"1", L"2"), History(L"s", L"2", L"1")};
    slug_->SetBooks(books);
    platform::UpdateWindow(window_->Handle());
    Pump();
    window_->removeOnOpen = true;
    const ZRRect r = slug_->GetRow(0)->GetPos();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(window_->opened, (std::vector<std::wstring>{L"1", L"书1"}));
    EXPECT_EQ(window_->clicks, 0);  // the row's click is its own notification
    EXPECT_EQ(Ids(), std::vector<std::wstring>{L"2"});
}

// Reloaded from inside a row's click (the book it opens goes to the top), the
// strip keeps the clicked row alive until the click is over.
TEST_F(BookSlugTest, AStripReloadedFromARowsClickKeepsThatRowUntilTheClickIsOver) {
    std::vector<MCHistoryBookRecord> books = {History(L"s", L"1", L"2"), History(L"s", L"2", L"1")};
    slug_->SetBooks(books);
    platform::UpdateWindow(window_->Handle());
    Pump();
    window_->reloadOnOpen = true;
    window_->reloadWith = {History(L"s", L"1", L"2"), History(L"s", L"2", L"3")};
    const ZRRect r = slug_->GetRow(1)->GetPos();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(window_->opened, (std::vector<std::wstring>{L"2", L"2书2"}));
    Pump();
    EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"2", L"1"}));
}

}  // namespace
}  // namespace Korvane
