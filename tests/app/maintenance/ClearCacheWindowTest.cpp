// The clean-up window with the program's database: the shelf's books stay,
// the others' folders go, and a download folder that may not be cleaned
// ends the window with a message and nothing deleted.
#include <gtest/gtest.h>

#include "WindowWorld.h"
#include "app/maintenance/MCCacheTipWnd.h"
#include "app/maintenance/MCClearCacheWnd.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "ui/controls/ZRProgress.h"

namespace Korvane {
namespace {

using tomel_test::WidePath;
namespace fs = std::filesystem;

class ClearCacheWindowTest : public tomel_test::WindowWorld {
protected:
    void SetUp() override {
        WindowWorld::SetUp();
        MCBookDataBase& db = MCBookDataBase::Instance();
        db.Open(WidePath(root_ / "data" / "idata.dll"));
        db.EnsureTables();
        for (const auto& [story, shelf] :
             {std::pair{L"1", true}, std::pair{L"2", false}, std::pair{L"3", false}}) {
            MCBookRecord book;
            book.ID = std::wstring(L"id") + story;
            book.SiteID = L"5";
            book.StoryID = story;
            book.InShelf = shelf;
            book.InHistory = !shelf;
            ASSERT_TRUE(db.SaveBook(book));
        }
        book_ = root_ / "home" / "Book";
        for (const wchar_t* story : {L"1", L"2", L"3"}) MakeBook(Folder(story));
        Write(book_ / "Mine" / "notes.txt", "mine");
    }
    fs::path Folder(const wchar_t* story) const {
        return book_ / tomel_test::NativePath(MakeBookKey(L"5", story));
    }
    fs::path book_;
};

TEST_F(ClearCacheWindowTest, BooksOffTheShelfGoAndTheWindowSaysDone) {
    MCSettings::SetDownloadDir(WidePath(book_));
    MCClearCacheWnd window;
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_EQ(window.GetOutcome().result, CacheCleanResult::Done);
    EXPECT_EQ(TextOf(window, 101), L"删除缓存文件完成");
    EXPECT_EQ(TextOf(window, 103), L"完成");
    EXPECT_EQ(window.FindAs<ZRProgress>(kIdProgressBar)->GetValue(), 100);
    EXPECT_EQ(window.FindControlByName(L"freedtext")->GetText(),
              CacheFreedText(window.GetOutcome()));
    EXPECT_EQ(window.GetOutcome().deleted, 2);
    EXPECT_TRUE(fs::exists(Folder(L"1") / "chapter1.txt"));
    EXPECT_FALSE(fs::exists(Folder(L"2")));
    EXPECT_FALSE(fs::exists(Folder(L"3")));
    EXPECT_EQ(Read(book_ / "Mine" / "notes.txt"), "mine");
    platform::DestroyWindow(window.GetHWND());
}

TEST_F(ClearCacheWindowTest, NothingToDeleteSaysSo) {
    fs::remove_all(Folder(L"2"));
    fs::remove_all(Folder(L"3"));
    MCSettings::SetDownloadDir(WidePath(book_));
    MCClearCacheWnd window;
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_EQ(TextOf(window, 101), L"删除缓存文件完成");
    EXPECT_EQ(window.FindControlByName(L"freedtext")->GetText(), L"书架以外的书没有缓存文件");
    platform::DestroyWindow(window.GetHWND());
}

TEST_F(ClearCacheWindowTest, TheHomeFolderAsDownloadFolderIsRefused) {
    MakeBook(root_ / "home" / tomel_test::NativePath(MakeBookKey(L"5", L"2")));
    MCSettings::SetDownloadDir(WidePath(root_ / "home"));
    MCClearCacheWnd window;
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_EQ(window.GetOutcome().result, CacheCleanResult::Refused);
    EXPECT_EQ(TextOf(window, 103), L"关闭");
    EXPECT_NE(TextOf(window, 101).find(L"不能清理"), std::wstring::npos);
    EXPECT_TRUE(fs::exists(root_ / "home" / tomel_test::NativePath(MakeBookKey(L"5", L"2"))));
    platform::DestroyWindow(window.GetHWND());
}

TEST_F(ClearCacheWindowTest, ReminderNamesTheSizeAndReportsTheChoice) {
    MCSettings::SetClearCacheSize(800);
    struct Case {
        int button;
        bool cleanNow;
        bool changeSettings;
    };
    for (const Case c : {Case{102, true, false}, Case{101, false, true}, Case{103, false, false},
                         Case{100, false, false}}) {
        MCCacheTipWnd tip;
        ASSERT_NE(tip.CreateOver(nullptr), nullptr);
        Paint(tip);
        EXPECT_EQ(TextOf(tip, 104), L"您的数据文件夹大小已经超过了800MB，您要清理数据文件夹吗？");
        ZRNotifyMsg msg;
        msg.type = UINOTIFY_CLICK;
        msg.sender = tip.FindById(c.button);
        ASSERT_NE(msg.sender, nullptr);
        tip.Notify(msg);
        testsupport::PumpPending();
        EXPECT_EQ(tip.CleanNowChosen(), c.cleanNow) << c.button;
        EXPECT_EQ(tip.ChangeSettingsChosen(), c.changeSettings) << c.button;
        EXPECT_FALSE(platform::IsWindow(tip.GetHWND())) << c.button;
    }
}

}  // namespace
}  // namespace Korvane
