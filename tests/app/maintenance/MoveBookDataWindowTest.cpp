// The data-folder move window over real folders: every book reaches the new
// folder and opens from there, a folder that already holds books is merged,
// a move into the old folder is refused, and a book that cannot be copied
// keeps every book and the download folder where they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "WindowWorld.h"
#include "app/maintenance/MCMoveBookDataWnd.h"
#include "base/Files.h"
#include "database/BookPaths.h"
#include "database/MCSettings.h"
#include "ui/controls/ZRProgress.h"

namespace Korvane {
namespace {

using tomel_test::WidePath;
namespace fs = std::filesystem;

class MoveBookDataWindowTest : public tomel_test::WindowWorld {
protected:
    void SetUp() override {
        WindowWorld::SetUp();
        old_ = root_ / "home" / "Book";
        new_ = root_ / "disk2" / "小说";
        for (int i = 0; i < 10; ++i) {
            const std::wstring story = std::to_wstring(100 + i);
            keys_.push_back(MakeBookKey(L"7", story));
            MakeBook(old_ / Key(i), std::to_string(i));
        }
        Write(old_ / "readme.txt", "a file of the user's");
        MCSettings::SetDownloadDir(WidePath(old_));
    }
    std::string Key(int i) const { return tomel_test::NativePath(keys_[i]).string(); }
    std::wstring DownloadDir() const { return MCSettings::GetDownloadDir(); }

    fs::path old_;
    fs::path new_;
    std::vector<std::wstring> keys_;
};

TEST_F(MoveBookDataWindowTest, EveryBookMovesAndOpensFromTheNewFolder) {
    MCMoveBookDataWnd window(WidePath(old_), WidePath(new_));
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_TRUE(window.Succeeded());
    EXPECT_TRUE(window.GetFailedFolders().empty());
    EXPECT_EQ(TextOf(window, 101), L"迁移数据完成");
    EXPECT_EQ(TextOf(window, 103), L"完成");
    EXPECT_EQ(TextOf(window, 104), WidePath(new_));
    EXPECT_EQ(window.FindAs<ZRProgress>(kIdProgressBar)->GetValue(), 100);
    EXPECT_EQ(DownloadDir(), WidePath(new_) + L"/");
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(fs::exists(old_ / Key(i))) << i;
        // The book is found where the program looks for it now.
        const fs::path folder =
            tomel_test::NativePath(BookFolderPath(L"7", std::to_wstring(100 + i)));
        EXPECT_EQ(folder.parent_path().parent_path(), new_);
        EXPECT_EQ(Read(folder / "chapter1.txt"), "第一章 " + std::to_string(i));
        EXPECT_EQ(Read(folder / "img" / "p.png"), "png " + std::to_string(i));
    }
    // Files of the old folder itself are no book: they stay.
    EXPECT_EQ(Read(old_ / "readme.txt"), "a file of the user's");
    platform::DestroyWindow(window.GetHWND());
}

// The folders the move makes for the books are private, whatever the umask
// would give: the new download folder and each parent it makes on the way.
// A parent that was there keeps its mode; a book folder keeps its own.
TEST_F(MoveBookDataWindowTest, TheFoldersItMakesArePrivate) {
    const mode_t umaskBefore = umask(022);
    const fs::path mount = root_ / "mnt";
    fs::create_directories(mount);
    fs::permissions(mount, fs::perms(0751), fs::perm_options::replace);
    fs::permissions(old_ / Key(5), fs::perms(0750), fs::perm_options::replace);
    const fs::path target = mount / "disk" / "书库" / "小说";
    MCMoveBookDataWnd window(WidePath(old_), WidePath(target));
    const bool ended = RunToEnd(window);
    umask(umaskBefore);
    ASSERT_TRUE(ended);
    ASSERT_TRUE(window.Succeeded());
    const auto mode = [](const fs::path& path) {
        return static_cast<unsigned>(fs::status(path).permissions());
    };
    EXPECT_EQ(mode(mount), 0751u);
    for (const fs::path& made : {mount / "disk", mount / "disk" / "书库", target}) {
        EXPECT_EQ(mode(made), 0700u) << made;
    }
    EXPECT_EQ(mode(target / Key(5)), 0750u);
    platform::DestroyWindow(window.GetHWND());
}

TEST_F(MoveBookDataWindowTest, AFolderHoldingSomeBooksIsMergedWithNothingLost) {
    Write(new_ / Key(0) / "chapter1.txt", "第一章 newer");
    fs::last_write_time(new_ / Key(0) / "chapter1.txt",
                        fs::file_time_type::clock::now() + std::chrono::hours(1));
    Write(new_ / Key(0) / "chapter7.txt", "第七章 only here");
    Write(new_ / Key(3) / "cover.jpg", "cover stale");
    fs::last_write_time(new_ / Key(3) / "cover.jpg",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    MCMoveBookDataWnd window(WidePath(old_), WidePath(new_));
    ASSERT_TRUE(RunToEnd(window));
    ASSERT_TRUE(window.Succeeded());
    EXPECT_EQ(Read(new_ / Key(0) / "chapter1.txt"), "第一章 newer");
    EXPECT_EQ(Read(new_ / Key(0) / "chapter7.txt"), "第七章 only here");
    EXPECT_EQ(Read(new_ / Key(0) / "cover.jpg"), "cover 0");
    EXPECT_EQ(Read(new_ / Key(3) / "cover.jpg"), "cover 3");
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(fs::exists(new_ / Key(i) / "img" / "p.png")) << i;
    platform::DestroyWindow(window.GetHWND());
}

TEST_F(MoveBookDataWindowTest, ABookThatCannotBeCopiedKeepsEverythingWhereItWas) {
    // Where book 4 must go there is a file: its copy cannot be made.
    Write(new_ / Key(4), "in the way");
    MCMoveBookDataWnd window(WidePath(old_), WidePath(new_));
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_FALSE(window.Succeeded());
    EXPECT_EQ(window.GetFailedFolders(), (std::vector<std::wstring>{keys_[4]}));
    EXPECT_NE(TextOf(window, 101).find(keys_[4]), std::wstring::npos);
    EXPECT_NE(TextOf(window, 101), L"迁移数据完成");
    EXPECT_EQ(TextOf(window, 103), L"关闭");
    EXPECT_EQ(DownloadDir(), WidePath(old_) + L"/");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Read(old_ / Key(i) / "chapter1.txt"), "第一章 " + std::to_string(i)) << i;
    }
    platform::DestroyWindow(window.GetHWND());
}

// Cancelled and closed at any moment, the window first waits for what its
// threads do: every book is then whole in one folder, and the download
// folder is the one that holds them.
TEST_F(MoveBookDataWindowTest, ClosedAtAnyMomentEveryBookIsWholeInOneFolder) {
    for (const int pumps : {0, 1, 2, 4, 8, 16}) {
        const fs::path target = root_ / ("disk" + std::to_string(pumps));
        {
            MCMoveBookDataWnd window(WidePath(old_), WidePath(target));
            ASSERT_NE(window.CreateOver(nullptr), nullptr);
            Paint(window);
            for (int i = 0; i < pumps; ++i) {
                testsupport::PumpPending();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ZRNotifyMsg cancel;
            cancel.type = UINOTIFY_CLICK;
            cancel.sender = window.FindById(kIdProgressButton);
            ASSERT_NE(cancel.sender, nullptr);
            window.Notify(cancel);
            platform::DestroyWindow(window.GetHWND());
        }
        // What the threads posted for the window that went does nothing.
        testsupport::PumpPending();
        const bool moved = DownloadDir() == WidePath(target) + L"/";
        if (!moved) {
            EXPECT_EQ(DownloadDir(), WidePath(old_) + L"/") << pumps;
        }
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(Read((moved ? target : old_) / Key(i) / "chapter1.txt"),
                      "第一章 " + std::to_string(i))
                << pumps << " " << i;
            EXPECT_EQ(fs::exists(old_ / Key(i)), !moved) << pumps << " " << i;
        }
        if (moved) {
            for (int i = 0; i < 10; ++i) MakeBook(old_ / Key(i), std::to_string(i));
            MCSettings::SetDownloadDir(WidePath(old_));
        }
    }
}

TEST_F(MoveBookDataWindowTest, AFolderInsideTheOldOneIsRefused) {
    MCMoveBookDataWnd window(WidePath(old_), WidePath(old_ / Key(2) / "inner"));
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_FALSE(window.Succeeded());
    EXPECT_EQ(TextOf(window, 103), L"关闭");
    EXPECT_EQ(DownloadDir(), WidePath(old_) + L"/");
    EXPECT_FALSE(fs::exists(old_ / Key(2) / "inner"));
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(fs::exists(old_ / Key(i) / "cover.jpg")) << i;
    platform::DestroyWindow(window.GetHWND());
}

TEST_F(MoveBookDataWindowTest, AnEmptyOldFolderFinishesAtOnce) {
    const fs::path empty = root_ / "empty";
    fs::create_directories(empty);
    MCMoveBookDataWnd window(WidePath(empty), WidePath(new_));
    ASSERT_TRUE(RunToEnd(window));
    EXPECT_TRUE(window.Succeeded());
    EXPECT_EQ(TextOf(window, 101), L"迁移数据完成");
    EXPECT_EQ(DownloadDir(), WidePath(new_) + L"/");
    platform::DestroyWindow(window.GetHWND());
}

}  // namespace
}  // namespace Korvane
