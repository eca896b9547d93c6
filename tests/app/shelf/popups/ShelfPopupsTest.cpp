// The shelf's pop-ups on the offscreen window system: the book card's size,
// badge and escaped texts and its place beside an item, the sync tip's
// texts, the update pop-up sliding in and out with the virtual clock, and
// the review page's address.
#include <gtest/gtest.h>

#include <string>

#include "app/shelf/ShelfWorld.h"
#include "app/shelf/popups/MCBookTipWnd.h"
#include "app/shelf/popups/MCCommentDlg.h"
#include "app/shelf/popups/MCSyncTipWnd.h"
#include "app/shelf/popups/MCUpdateTipWnd.h"
#include "support/OffscreenUi.h"

namespace Korvane {
namespace {

using shelftest::ShelfWorld;

class ShelfPopupsTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    ZRRect RectOf(HWindow window) {
        ZRRect r{};
        platform::GetWindowRect(window, &r);
        return r;
    }
    // The virtual clock in steps of 10 ms, so that every tick of a timer runs.
    static void Step(int ms) {
        for (int t = 0; t < ms; t += 10) Advance(10);
    }
    ShelfWorld world_;
};

TEST_F(ShelfPopupsTest, TheBookCardFitsTheNameAndShowsOutsideTextAsText) {
    auto* card = new MCBookTipWnd;
    ASSERT_NE(card->CreateFor(nullptr), nullptr);
    card->ShowBookInfo(L"短", L"{c #ff0000}作者{/c}", L"站<b>", L"已完结", L"第一章");
    EXPECT_EQ(RectOf(card->GetHWND()).Width(), MCBookTipWnd::kMinWidth);
    EXPECT_EQ(RectOf(card->GetHWND()).Height(), MCBookTipWnd::kHeight);
    ZRControl* name = card->FindControlById(kIdBookTipName);
    EXPECT_EQ(name->GetText(), L"{c #8a8a8a}书名：{/c}短");
    EXPECT_TRUE(name->GetStatusImage(0).empty());  // finished: no badge
    // Braces and angle brackets of the author and site print literally.
    const std::wstring author = card->FindControlById(kIdBookTipAuthor)->GetText();
    EXPECT_EQ(author.find(L"{c #ff0000}"), std::wstring::npos);
    EXPECT_EQ(author.rfind(L"{c #8a8a8a}作者：{/c}", 0), 0u);
    EXPECT_EQ(card->FindControlById(kIdBookTipChapter)->GetText(), L"第一章");

    card->ShowBookInfo(std::wstring(30, L'长'), L"a", L"b", L"连载中", L"c");
    EXPECT_GT(RectOf(card->GetHWND()).Width(), MCBookTipWnd::kMinWidth);
    EXPECT_NE(name->GetStatusImage(0).find(L"res='164'"), std::wstring::npos);
    platform::DestroyWindow(card->GetHWND());  // deletes the object
}

TEST_F(ShelfPopupsTest, TheCardFlipsAboveAnItemNearTheBottom) {
    EXPECT_EQ(BookCardPosition({100, 50, 207, 195}, 600), (platform::Point{105, 192}));
    // Within 115 pixels of the bottom the card would reach past it.
    EXPECT_EQ(BookCardPosition({100, 340, 207, 485}, 600), (platform::Point{105, 482}));
    EXPECT_EQ(BookCardPosition({100, 341, 207, 486}, 600), (platform::Point{105, 223}));
    EXPECT_EQ(SyncTipText(3), L"请检查你的网络是否正常");
    EXPECT_EQ(SyncTipText(2), L"同步失败，点击重新同步");
}

TEST_F(ShelfPopupsTest, TheSyncTipHasItsLayoutSizeAndIgnoresAltF4) {
    auto* tip = new MCSyncTipWnd;
    ASSERT_NE(tip->CreateFor(nullptr), nullptr);
    EXPECT_EQ(RectOf(tip->GetHWND()).Width(), 154);
    EXPECT_EQ(RectOf(tip->GetHWND()).Height(), 39);
    tip->SetText(SyncTipText(5));
    EXPECT_EQ(tip->FindControlById(kIdSyncTipText)->GetText(), L"请检查你的网络是否正常");
    platform::SendMessage(tip->GetHWND(), platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
    EXPECT_TRUE(platform::IsWindow(tip->GetHWND()));
    platform::DestroyWindow(tip->GetHWND());
}

class Sink : public IUpdateTip {
public:
    void ShowShelf(MCUpdateTipWnd*, const std::wstring& siteId,
                   const std::wstring& storyId) override {
        shown.push_back(siteId + L"/" + storyId);
    }
    std::vector<std::wstring> shown;
};

TEST_F(ShelfPopupsTest, TheUpdatePopupShowsTheFirstBookSlidesInAndOut) {
    HWindow typing = nullptr;
    testsupport::RootWindow<ZRControl> main(new ZRControl, L"TypingWindow");
    typing = main.Create(nullptr, L"main", platform::WS_POPUP, 0, 0, 0, 300, 200);
    main.ShowWindow(true, true);
    Pump();
    ASSERT_EQ(platform::GetFocus(), typing);

    auto* tip = new MCUpdateTipWnd;
    ASSERT_NE(tip->CreateHidden(), nullptr);
    Sink sink;
    tip->SetSink(&sink);
    tip->ClearUpdates();
    tip->AddUpdate(L"s", L"1", L"第一本", UpdateTipCover(L"s", L"1"), L"第十章");
    tip->AddUpdate(L"s", L"2", L"第二本", L"", L"第二章");
    tip->AddUpdate(L"s", L"3", L"第三本", L"", L"第三章");
    tip->ShowCurrentUpdate();
    EXPECT_EQ(tip->FindControlById(kIdUpdateTipName)->GetText(), L"第一本");
    EXPECT_EQ(tip->FindControlById(kIdUpdateTipChapter)->GetText(), L"最新章节:第十章");
    EXPECT_NE(tip->FindControlById(kIdUpdateTipCover)->GetBkImage(0).find(L"res='359'"),
              std::wstring::npos);

    // Away from the pointer: it grows to its full height at the work area's
    // corner without taking the focus from the window the user types in.
    MoveToScreen(0, 0);
    tip->SlideIn();
    Step(400);
    const ZRRect work = platform::GetWorkArea(tip->GetHWND());
    ZRRect r = RectOf(tip->GetHWND());
    EXPECT_EQ(r.Height(), 185);
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_TRUE(platform::IsWindowVisible(tip->GetHWND()));
    EXPECT_EQ(platform::GetFocus(), typing);
    // The pointer resting on it keeps it; five seconds after leaving, it goes.
    MoveToScreen(r.left + 10, r.top + 10);
    Step(6000);
    EXPECT_TRUE(platform::IsWindowVisible(tip->GetHWND()));
    MoveToScreen(0, 0);
    Step(4000);
    EXPECT_TRUE(platform::IsWindowVisible(tip->GetHWND()));
    Step(1500);
    EXPECT_FALSE(platform::IsWindowVisible(tip->GetHWND()));

    // "查看书架" tells the main window of the shown book and hides the pop-up.
    tip->SlideIn();
    Step(400);
    r = RectOf(tip->GetHWND());
    ZRControl* button = tip->FindControlById(kIdUpdateTipShowShelf);
    const ZRRect b = button->GetPos();
    ClickScreen(r.left + (b.left + b.right) / 2, r.top + (b.top + b.bottom) / 2);
    EXPECT_EQ(sink.shown, std::vector<std::wstring>{L"s/1"});
    EXPECT_FALSE(platform::IsWindowVisible(tip->GetHWND()));
    EXPECT_EQ(platform::GetFocus(), typing);
    platform::DestroyWindow(tip->GetHWND());
    platform::DestroyWindow(typing);
}

TEST_F(ShelfPopupsTest, TheReviewAddressEncodesNamesAsUtf8) {
    const std::wstring address = ReviewPageAddress(L"斗罗 大陆", L"A&B", L"42");
    const std::wstring query = address.substr(address.find(L"/bookComment/pinlun?"));
    EXPECT_EQ(query,
              L"/bookComment/pinlun?book_name=%E6%96%97%E7%BD%97+%E5%A4%A7%E9%99%86&author=A%26B&"
              L"uid=42");
    MCCommentDlg dialog;
    dialog.SetPageAddress(address);
    bool login = false;
    dialog.SetLoginHandler([&] { login = true; });
    ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
    dialog.SetBookName(L"斗罗大陆");
    EXPECT_EQ(dialog.FindById(kIdCommentTitle)->GetText(), L"斗罗大陆 --的书评");
    dialog.GradeToLogin();
    Pump();
    EXPECT_TRUE(login);
    EXPECT_FALSE(platform::IsWindow(dialog.GetHWND()));
}

}  // namespace
}  // namespace Korvane
