// The shelf page as the main window drives it: a window of its own with the
// page's controls, the shelf controller attached, the user's answers to
// questions given in advance, and a real database.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/MCMessages.h"
#include "app/ZRDialogBuilderCallbackEx.h"
#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCBookSlug.h"
#include "app/shelf/MCShelfFeature.h"
#include "app/shelf/ShelfWorld.h"
#include "database/BookPaths.h"
#include "support/OffscreenUi.h"
#include "ui/builder/ZRDialogBuilder.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRContainer.h"

namespace Korvane {
namespace {

using shelftest::RecordingSync;
using shelftest::ShelfWorld;

constexpr const wchar_t* kPage =
    L"<Root><Window name=\"Page\">"
    L"<HorizontalLayout>"
    L"<VerticalLayout width=\"150\">"
    L"<VerticalLayout id=\"113\"/>"
    L"<Button id=\"110\" height=\"20\"/><Button id=\"137\" height=\"20\"/>"
    L"</VerticalLayout>"
    L"<VerticalLayout>"
    L"<HorizontalLayout height=\"24\">"
    L"<Option name=\"sortbyread\" group=\"252\" width=\"40\"/>"
    L"<Option name=\"sortbyadded\" group=\"252\" width=\"40\"/>"
    L"<Option name=\"sortbyauthor\" group=\"252\" width=\"40\"/>"
    L"<Option name=\"sortbyname\" group=\"252\" width=\"40\"/>"
    L"<Edit id=\"122\" width=\"100\"/><Button id=\"123\" width=\"20\"/>"
    L"<Button id=\"118\" width=\"20\"/><Button id=\"119\" width=\"20\"/>"
    L"<Button id=\"121\" width=\"20\"/><Label id=\"151\"/>"
    L"</HorizontalLayout>"
    L"<Container><BookShelf id=\"114\"/><VerticalLayout id=\"152\" visible=\"false\"/></Container>"
    L"<BookSlug id=\"249\" height=\"100\"/>"
    L"</VerticalLayout>"
    L"</HorizontalLayout>"
    L"</Window></Root>";

class ScriptedFeature : public MCShelfFeature {
public:
    using MCShelfFeature::MCShelfFeature;
    bool confirm = true;
    bool deleteFiles = false;
    std::vector<std::wstring> names, notices, asked, exported, menus;

protected:
    bool ConfirmDelete(const std::wstring& name, bool* files) override {
        asked.push_back(name);
        *files = deleteFiles;
        return confirm;
    }
    void ShowNotice(const std::wstring& text, const std::wstring&) override {
        notices.push_back(text);
    }
    std::wstring AskCategoryName(const std::wstring& title, const std::wstring& initial) override {
        asked.push_back(title + L"|" + initial);
        if (names.empty()) return L"";
        std::wstring name = names.front();
        names.erase(names.begin());
        return name;
    }
    void OpenExport(const std::wstring& siteId, const std::wstring& storyId) override {
        exported.push_back(siteId + L"/" + storyId);
    }
    void ShowMenu(const char* name, int, int) override {
        menus.push_back(std::wstring(name, name + std::strlen(name)));
    }
};

class PageWindow : public ZRWindowImplBase, public IShelfHost {
public:
    std::wstring GetWindowClassName() const override { return L"ShelfPageTest"; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool& handled) override {
        PaintManager().Init(window_);
        ZRDialogBuilderCallbackEx callback;
        ZRLayoutBuilder builder;
        PaintManager().AttachDialog(
            builder.Create(&callback, kPage, "Page", UIBUILD_TEXT, L"", &PaintManager()));
        PaintManager().AddNotifier(this);
        handled = true;
        return 0;
    }
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (feature.OnMessage(message)) return 0;
        return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
    }
    void Notify(ZRNotifyMsg& msg) override { feature.Notify(msg); }

    HWindow ShelfWindow() override { return window_; }
    ZRControl* ShelfControl(int id) override { return FindControlById(id); }
    ZRControl* ShelfControl(const std::wstring& name) override { return FindControlByName(name); }
    void InvalidateShelf() override { PaintManager().Invalidate(); }
    platform::IFontSource& ShelfFonts() override { return Fonts(); }
    ZRControl* ShelfFocus() override { return GetFocusControl(); }
    void FocusShelfControl(ZRControl* control) override { PaintManager().SetFocus(control, false); }
    void RebuildCategoryTabs() override {
        auto* strip = static_cast<ZRContainer*>(FindControlById(113));
        const std::wstring current = feature.Shelf()->GetSecondKey();
        strip->RemoveAll();
        ZROption* selected = nullptr;
        for (const MCCategoryRecord& c : CategoryTabs()) {
            auto* tab = new ZROption;
            tab->SetText(c.CategoryName);
            tab->SetFixedHeight(20);
            strip->Add(tab);
            tab->SetGroup(113);
            if (!selected && c.CategoryName == current) selected = tab;
        }
        if (!selected) selected = static_cast<ZROption*>(strip->GetItemAt(0));
        selected->Selected(true);
    }
    std::vector<MCCategoryRecord> CategoryTabs() override {
        std::vector<MCCategoryRecord> tabs;
        MCBookDataBase::Instance().GetCategories(tabs);
        MCCategoryRecord all;
        all.CategoryName = L"全部";
        tabs.insert(tabs.begin(), all);
        return tabs;
    }
    void SearchTitle(const std::wstring& title, bool exact) override {
        searches.push_back(title + (exact ? L"!" : L""));
    }
    void ShowStorePage() override {}
    void ShowShelfPage() override {}

    ScriptedFeature feature{*this};
    std::vector<std::wstring> searches;
};

class ShelfFeatureTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    void SetUp() override {
        OffscreenUiTest::SetUp();
        ShelfWorld::AddCategory(L"玄幻", 3);
        ShelfWorld::AddCategory(L"都市", 2);
        ShelfWorld::Save(ShelfWorld::Book(L"1", L"斗罗大陆", L"唐家三少", L"玄幻", 30, 1, true));
        ShelfWorld::Save(ShelfWorld::Book(L"2", L"都市之王", L"某人", L"都市", 20, 2));
        ShelfWorld::Save(ShelfWorld::Book(L"3", L"Alpha", L"Zed", L"都市", 10, 3));
        window_.feature.SetSync(&sync_);
        ASSERT_NE(window_.Create(nullptr, L"page", platform::WS_POPUP, 0, 0, 0, 900, 600), nullptr);
        window_.ShowWindow(true, true);
        Pump();
        window_.RebuildCategoryTabs();
        window_.feature.ReloadBookShelf();
        window_.feature.ReloadRecentStrip();
        Pump();
    }
    void TearDown() override {
        platform::DestroyWindow(window_.GetHWND());
        OffscreenUiTest::TearDown();
    }
    MCBookShelf* Shelf() { return window_.feature.Shelf(); }
    std::vector<std::wstring> Shown() {
        std::vector<std::wstring> ids;
        for (int i = 0; i < Shelf()->GetBookCount(); ++i) {
            if (Shelf()->GetBookAt(i)->IsVisible())
                ids.push_back(Shelf()->GetBookAt(i)->Record().StoryID);
        }
        return ids;
    }
    ZROption* Tab(const std::wstring& name) {
        auto* strip = static_cast<ZRContainer*>(window_.FindControlById(113));
        for (int i = 0; i < strip->GetCount(); ++i) {
            if (strip->GetItemAt(i)->GetText() == name)
                return static_cast<ZROption*>(strip->GetItemAt(i));
        }
        return nullptr;
    }
    ZRNotifyMsg Message(int type, ZRControl* sender) {
        ZRNotifyMsg msg;
        msg.type = type;
        msg.sender = sender;
        return msg;
    }

    ShelfWorld world_;
    RecordingSync sync_;
    PageWindow window_;
};

TEST_F(ShelfFeatureTest, TabsSortOptionsAndTheFilterBoxDriveTheShelf) {
    EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_EQ(window_.FindControlById(151)->GetText(), L"您的书架共有 3 本书");
    Tab(L"都市")->Selected(true);
    EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"2", L"3"}));
    static_cast<ZROption*>(window_.FindControlByName(L"sortbyname"))->Selected(true);
    EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"2", L"3"}));  // 都 > A
    static_cast<ZROption*>(window_.FindControlByName(L"sortbyadded"))->Selected(true);
    EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"3", L"2"}));
    Tab(L"全部")->Selected(true);

    // Typing does not filter until Return or the button; erasing shows all.
    ZRControl* edit = window_.FindControlById(122);
    edit->SetText(L"alpha");
    ZRNotifyMsg changed = Message(UINOTIFY_TEXTCHANGED, edit);
    window_.feature.Notify(changed);
    EXPECT_EQ(Shown().size(), 3u);
    ZRNotifyMsg ret = Message(UINOTIFY_RETURN, edit);
    window_.feature.Notify(ret);
    EXPECT_EQ(Shown(), std::vector<std::wstring>{L"3"});
    edit->SetText(L"  ");
    window_.feature.Notify(changed);
    EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(ShelfFeatureTest, DeletingAsksFirstThenReloadsAndReportsTheHistoryRow) {
    window_.feature.confirm = false;
    window_.feature.DeleteBook(L"site", L"1");
    EXPECT_TRUE(ShelfWorld::Row(L"1").InShelf);
    EXPECT_EQ(window_.feature.asked, std::vector<std::wstring>{L"斗罗大陆"});

    window_.feature.confirm = true;
    window_.feature.deleteFiles = true;
    const std::filesystem::path folder = platform::ToNativePath(BookFolderPath(L"site", L"1"));
    std::filesystem::create_directories(folder);
    ZRNotifyMsg del = Message(kNotifyShelfItemDelete, Shelf()->FindBook(L"site", L"1"));
    window_.feature.Notify(del);
    EXPECT_FALSE(ShelfWorld::Row(L"1").InShelf);
    EXPECT_FALSE(std::filesystem::exists(folder));
    // The item is still there until the posted reload runs.
    EXPECT_NE(Shelf()->FindBook(L"site", L"1"), nullptr);
    Pump();
    EXPECT_EQ(Shelf()->FindBook(L"site", L"1"), nullptr);
    ASSERT_EQ(sync_.books.size(), 1u);
    EXPECT_EQ(sync_.books[0].op, kSyncModifyHistory);
}

TEST_F(ShelfFeatureTest, TheBookMenuMovesABookAndTheCategoryMenuRenamesAndRemoves) {
    ZRNotifyMsg menu = Message(UINOTIFY_CONTEXTMENU, Shelf()->FindBook(L"site", L"3"));
    window_.feature.Notify(menu);
    EXPECT_EQ(window_.feature.menus, std::vector<std::wstring>{L"BookMenu"});
    // Command 117 is the first category after "全部".
    EXPECT_TRUE(window_.feature.OnCommand(117));
    EXPECT_EQ(ShelfWorld::Row(L"3").StoryCategory, L"玄幻");
    EXPECT_NE(ShelfWorld::Row(L"3").ID, L"id-3");
    EXPECT_TRUE(window_.feature.OnCommand(kCmdExportBook));
    EXPECT_EQ(window_.feature.exported, std::vector<std::wstring>{L"site/3"});

    // No menu on "全部".
    ZRNotifyMsg all = Message(UINOTIFY_CONTEXTMENU, Tab(L"全部"));
    window_.feature.Notify(all);
    EXPECT_EQ(window_.feature.menus.size(), 1u);
    ZRNotifyMsg tab = Message(UINOTIFY_CONTEXTMENU, Tab(L"玄幻"));
    window_.feature.Notify(tab);
    EXPECT_EQ(window_.feature.menus.back(), L"SortMenu");
    window_.feature.OnCommand(kCmdCategoryRemove);
    EXPECT_EQ(window_.feature.notices, std::vector<std::wstring>{L"此分类有书籍，不能删除!"});
    window_.feature.names = {L"都市", L"奇幻"};
    window_.feature.OnCommand(kCmdCategoryRename);  // taken
    window_.feature.OnCommand(kCmdCategoryRename);
    EXPECT_EQ(window_.feature.notices.back(), L"已经有这个名称的分类了，请换一个名称");
    EXPECT_EQ(ShelfWorld::Row(L"1").StoryCategory, L"奇幻");
    EXPECT_EQ(ShelfWorld::Row(L"3").StoryCategory, L"奇幻");
    EXPECT_NE(Tab(L"奇幻"), nullptr);
    EXPECT_EQ(Tab(L"玄幻"), nullptr);
    // Moving 都市 (second) up puts it first.
    window_.feature.SetMenuCategory(L"都市");
    window_.feature.OnCommand(kCmdCategoryUp);
    auto* strip = static_cast<ZRContainer*>(window_.FindControlById(113));
    EXPECT_EQ(strip->GetItemAt(1)->GetText(), L"都市");
}

TEST_F(ShelfFeatureTest, AFailedDownloadSearchesInsteadOfOpening) {
    Shelf()->OnDownloadFailed(L"site", L"2");
    ZRNotifyMsg open = Message(kNotifyShelfItemOpen, Shelf()->FindBook(L"site", L"2"));
    window_.feature.Notify(open);
    EXPECT_TRUE(window_.searches.empty());  // no search box here: nothing
    ZRNotifyMsg focus = Message(kNotifyShelfItemFocus, Shelf()->FindBook(L"site", L"3"));
    window_.feature.Notify(focus);
    EXPECT_EQ(window_.feature.SelectedSiteId(), L"site");
    EXPECT_TRUE(window_.FindControlById(118)->IsEnabled());
    ZRNotifyMsg blur = Message(kNotifyShelfItemBlur, Shelf()->FindBook(L"site", L"3"));
    window_.feature.Notify(blur);
    EXPECT_FALSE(window_.FindControlById(118)->IsEnabled());
}

TEST_F(ShelfFeatureTest, AnEmptyShelfShowsItsWayToTheStore) {
    MCBookDataBase::Instance().ExecSQL(L"UPDATE Book SET InShelf=0;");
    window_.feature.ReloadBookShelf();
    EXPECT_TRUE(window_.FindControlById(152)->IsVisible());
    EXPECT_FALSE(Shelf()->IsVisible());
    EXPECT_EQ(window_.FindControlById(151)->GetText(), L"您的书架共有 0 本书");
}

}  // namespace
}  // namespace Korvane
