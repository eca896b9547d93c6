// What the book actions do to the database, the book folders and a running
// reader: the hand-off block read back as the reader reads it, the delete and
// move operations with their record IDs, and folder deletion that stays
// inside the book's own folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/shelf/MCShelfActions.h"
#include "app/shelf/ShelfWorld.h"
#include "base/ZRDataShare.h"
#include "database/BookPaths.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"

namespace Korvane {
namespace {

using shelftest::RecordingSync;
using shelftest::ShelfWorld;
namespace fs = std::filesystem;

TEST(ShelfActionsTest, OpeningStoresWhatTheSearchFoundAndStampsTheReadTime) {
    ShelfWorld world;
    MCFoundBook found{L"某站", L"新书", L"新作者", L"简介", L"第九章", L"玄幻"};
    std::wstring name, author;
    PrepareBookForReading(L"site", L"9", &found, &name, &author);
    MCBookRecord row = ShelfWorld::Row(L"9");
    EXPECT_EQ(row.StoryName, L"新书");
    EXPECT_EQ(row.StoryAuthor, L"新作者");
    EXPECT_EQ(row.StoryIntro, L"简介");
    EXPECT_EQ(row.StoryLastInfo, L"第九章");
    EXPECT_EQ(row.StoryClass, L"玄幻");
    EXPECT_EQ(row.SiteName, L"某站");
    EXPECT_EQ(row.ID.size(), 36u);
    EXPECT_GT(row.ReadTime, 0);
    EXPECT_EQ(name, L"新书");

    // A shelf book keeps its ID and loses its update mark.
    MCBookRecord book = ShelfWorld::Book(L"1", L"斗罗大陆", L"唐家三少", L"");
    book.HaveUpdate = true;
    ShelfWorld::Save(book);
    PrepareBookForReading(L"site", L"1", nullptr, &name, &author);
    EXPECT_EQ(ShelfWorld::Row(L"1").ID, L"id-1");
    EXPECT_FALSE(ShelfWorld::Row(L"1").HaveUpdate);
    EXPECT_EQ(author, L"唐家三少");
}

TEST(ShelfActionsTest, ARunningReaderIsToldOfTheBookInTheBlock) {
    ShelfWorld world;
    ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
    static int heard = 0;
    heard = 0;
    platform::WindowClassInfo info;
    info.name = kReaderWindowClass;
    info.proc = [](platform::HWindow w, std::uint32_t m, platform::WParam wp, platform::LParam lp) {
        if (m == 2028) ++heard;
        return platform::DefWindowProc(w, m, wp, lp);
    };
    platform::RegisterWindowClass(info);
    platform::HWindow reader =
        platform::CreateWindowEx(0, kReaderWindowClass, L"", 0, 0, 0, 10, 10, nullptr, nullptr);
    platform::WindowLinkServer server;
    ASSERT_TRUE(server.Publish(reader, kReaderWindowClass));

    ASSERT_TRUE(HandBookToReader(L"site", L"42", L"斗罗大陆", L"唐家三少"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (heard == 0 && std::chrono::steady_clock::now() < deadline) {
        platform::Msg msg;
        while (platform::PeekMessage(&msg, true)) platform::DispatchMessage(msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(heard, 1);
    // The block as the reader reads it: the book's list, not continuing.
    ZRDataShare block;
    ASSERT_TRUE(block.Open());
    ZRDataShare::Texts texts;
    std::uint8_t flag = 9;
    ASSERT_TRUE(block.Get(texts, flag));
    EXPECT_EQ(texts[ZRDataShare::kSiteId], L"site");
    EXPECT_EQ(texts[ZRDataShare::kStoryId], L"42");
    EXPECT_EQ(texts[ZRDataShare::kChapterId], L"");
    EXPECT_EQ(texts[ZRDataShare::kStoryName], L"斗罗大陆");
    EXPECT_EQ(texts[ZRDataShare::kAuthor], L"唐家三少");
    EXPECT_EQ(texts[ZRDataShare::kExtra5], L"");
    EXPECT_EQ(flag, 0);
    server.Close();
    platform::ShutdownWindowSystem();
    platform::UnregisterWindowClass(kReaderWindowClass);
}

TEST(ShelfActionsTest, RemovingAndMovingGiveTheRecordIdsTheServiceExpects) {
    ShelfWorld world;
    RecordingSync sync;
    ShelfWorld::Save(ShelfWorld::Book(L"h", L"读过", L"a", L"", 5, 5, true));
    ShelfWorld::Save(ShelfWorld::Book(L"n", L"没读", L"a", L""));

    MCBookSyncResult inHistory = RemoveBookFromShelf(L"site", L"h", sync);
    EXPECT_FALSE(ShelfWorld::Row(L"h").InShelf);
    EXPECT_EQ(ShelfWorld::Row(L"h").ID, inHistory.newId);
    EXPECT_TRUE(inHistory.reportState);
    MCBookSyncResult notInHistory = RemoveBookFromShelf(L"site", L"n", sync);
    EXPECT_TRUE(notInHistory.newId.empty());
    EXPECT_FALSE(notInHistory.reportState);
    EXPECT_EQ(ShelfWorld::Row(L"n").ID, L"id-n");
    ASSERT_EQ(sync.books.size(), 2u);
    EXPECT_EQ(sync.books[0].op, kSyncModifyHistory);
    EXPECT_EQ(sync.books[0].previousId, L"id-h");
    EXPECT_EQ(sync.books[0].book.ID, inHistory.newId);
    EXPECT_EQ(sync.books[1].op, kSyncDelHistory);
    EXPECT_EQ(sync.books[1].previousId, L"id-n");

    sync.sent = false;
    ShelfWorld::Save(ShelfWorld::Book(L"m", L"移动", L"a", L"玄幻"));
    MCBookSyncResult moved = MoveBookToCategory(L"site", L"m", L"都市", sync);
    EXPECT_EQ(ShelfWorld::Row(L"m").StoryCategory, L"都市");
    EXPECT_EQ(ShelfWorld::Row(L"m").ID, moved.newId);
    EXPECT_FALSE(moved.sent);
    EXPECT_EQ(sync.books.back().op, kSyncModifyHistory);
    EXPECT_EQ(sync.books.back().previousId, L"id-m");
}

TEST(ShelfActionsTest, DeletingFilesTakesOnlyTheBooksOwnFolder) {
    ShelfWorld world;
    const fs::path book = fs::path(platform::ToNativePath(BookFolderPath(L"site", L"1")));
    const fs::path other = fs::path(platform::ToNativePath(BookFolderPath(L"site", L"2")));
    fs::create_directories(book);
    fs::create_directories(other);
    std::ofstream(book / "a.txt") << "x";
    std::ofstream(other / "b.txt") << "y";
    DeleteBookFolder(L"site", L"1");
    EXPECT_FALSE(fs::exists(book));
    EXPECT_TRUE(fs::exists(other / "b.txt"));
    DeleteBookFolder(L"", L"2");
    EXPECT_TRUE(fs::exists(other / "b.txt"));

    // A link in the book's place goes; what it points to stays.
    const fs::path outside = world.Root() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "z";
    const fs::path linked =
        fs::path(platform::ToNativePath(BookFolderPath(L"site", L"3"))).parent_path();
    fs::create_directory_symlink(outside, linked);
    DeleteBookFolder(L"site", L"3");
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_FALSE(fs::is_symlink(linked));
}

}  // namespace
}  // namespace Korvane
