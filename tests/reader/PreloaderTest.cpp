#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ReaderTestWorld.h"
#include "base/TemplateFill.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/Window.h"
#include "reader/ChapterFileClaims.h"
#include "reader/ZRBookPreLoadReader.h"

namespace Korvane {
namespace {

using testing::U;
using testing::W;
using testing::World;

const std::wstring kSite = L"fxutf";
const std::wstring kBook = L"2001";

class Preloader : public ::testing::Test {
protected:
    void SetUp() override {
        // A view's fetcher reports reach it on the UI thread.
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
        World().Reset();
        // Ten chapters: the book's six and four more.
        for (int i = 0; i < 4; ++i) World().sites.AddChapter("fxutf", "2001", "加章");
        ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
        MCBookDataBase::Instance().GetChapters(kSite, kBook, chapters_);
        ASSERT_EQ(chapters_.size(), 10u);
        World().sites.ResetStats();
    }
    void TearDown() override { platform::ShutdownWindowSystem(); }
    // The chapter ids fetched, in the order the server saw them.
    std::vector<std::wstring> Fetched() {
        std::vector<std::wstring> ids;
        for (const auto& line : World().sites.RequestLog()) {
            const auto at = line.find("/utf/c/2001/");
            if (at == std::string::npos) continue;
            const auto start = at + 12;
            ids.push_back(W(line.substr(start, line.find(".html", start) - start)));
        }
        return ids;
    }
    std::wstring Id(size_t i) { return chapters_[i].ChapterID; }
    bool Complete(size_t i) { return IsCachedPageComplete(ChapterTextPath(kSite, kBook, Id(i))); }

    std::vector<MCChapterRecord> chapters_;
};

TEST_F(Preloader, FetchesOnlyMissingChaptersFromTheCurrentOneOnThenStops) {
    for (size_t i : {4u, 5u, 7u}) testing::WriteCachedChapter(kSite, kBook, Id(i), L"<p>有</p>");
    ZRBookPreLoadReader preloader;
    preloader.Start(kSite, kBook, Id(4), chapters_);
    ASSERT_TRUE(testing::WaitUntil([&] { return !preloader.IsBusy() && Complete(9); }));
    EXPECT_EQ(Fetched(), (std::vector<std::wstring>{Id(6), Id(8), Id(9)}));
    for (size_t i = 4; i < 10; ++i) EXPECT_TRUE(Complete(i)) << i;
    EXPECT_FALSE(Complete(3));

    // Another page of the same book does not start it again.
    World().sites.ResetStats();
    std::filesystem::remove(U(ChapterTextPath(kSite, kBook, Id(9))));
    preloader.Start(kSite, kBook, Id(8), chapters_);
    testing::WaitUntil([&] { return false; }, 200);
    EXPECT_TRUE(Fetched().empty());
}

TEST_F(Preloader, EverythingCachedMeansNoRequestAndAnotherBookStopsTheWorker) {
    for (size_t i = 7; i < 10; ++i) testing::WriteCachedChapter(kSite, kBook, Id(i), L"x");
    {
        ZRBookPreLoadReader preloader;
        preloader.Start(kSite, kBook, Id(7), chapters_);
        ASSERT_TRUE(testing::WaitUntil([&] { return !preloader.IsBusy(); }));
        EXPECT_TRUE(Fetched().empty());

        // A slow book, then another: the first one's chain is given up, the
        // second book is preloaded.
        ASSERT_TRUE(testing::FetchBookList(kSite, L"2002"));
        std::vector<MCChapterRecord> other;
        MCBookDataBase::Instance().GetChapters(kSite, L"2002", other);
        ASSERT_EQ(other.size(), 2u);
        World().sites.SetDelayMs(300);
        preloader.Start(kSite, kBook, Id(0), chapters_);
        preloader.Start(kSite, L"2002", L"", other);
        ASSERT_TRUE(testing::WaitUntil([&] {
            return !preloader.IsBusy() &&
                   IsCachedPageComplete(ChapterTextPath(kSite, L"2002", other[1].ChapterID));
        }));
        EXPECT_TRUE(IsCachedPageComplete(ChapterTextPath(kSite, L"2002", other[0].ChapterID)));
    }
    // Gone with the preloader: no file is left claimed.
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(MCChapterFileClaims::Instance().OwnerOf(ChapterTextPath(kSite, kBook, Id(i))),
                  nullptr)
            << i;
    }
}

// A short outage while preloading: the next page of the book fetches what
// the outage left missing.
TEST_F(Preloader, ChaptersMissedInAnOutageAreFetchedOnTheNextStart) {
    World().sites.FailPath("/utf/c/2001/");
    ZRBookPreLoadReader preloader;
    preloader.Start(kSite, kBook, Id(6), chapters_);
    ASSERT_TRUE(testing::WaitUntil([&] { return !preloader.IsBusy(); }));
    EXPECT_FALSE(Complete(6));
    EXPECT_FALSE(Complete(9));

    World().sites.ClearFailures();
    preloader.Start(kSite, kBook, Id(7), chapters_);
    ASSERT_TRUE(testing::WaitUntil([&] { return !preloader.IsBusy() && Complete(9); }));
    for (size_t i = 7; i < 10; ++i) EXPECT_TRUE(Complete(i)) << i;

    // A run without failures marks the book done again.
    World().sites.ResetStats();
    preloader.Start(kSite, kBook, Id(6), chapters_);
    testing::WaitUntil([&] { return false; }, 200);
    EXPECT_TRUE(Fetched().empty());
}

// The view and the preloader want the same chapter at once: it is
// downloaded once, by whichever came first, and the file is whole.
TEST_F(Preloader, ViewAndPreloaderShareOneDownloadOfAChapter) {
    World().sites.SetDelayMs(200);
    testing::RecordingOwner owner;
    {
        testing::ViewShowing view;
        view.SetOwner(&owner);
        view.SetPreferCache(true);
        view.SetStoryTexts(L"星河彼岸", L"");
        view.OpenChapter(kSite, kBook, Id(2));  // the view downloads chapter 2
        view.GetPreLoader().Start(kSite, kBook, Id(2), view.GetChapters());  // skips it
        ASSERT_TRUE(testing::WaitUntil([&] { return owner.Posted().size() == 1u; }));
        EXPECT_EQ(owner.Posted()[0], ChapterTextPath(kSite, kBook, Id(2)));

        ASSERT_TRUE(testing::WaitUntil([&] { return !view.GetPreLoader().IsBusy(); }));
        view.Shutdown();
    }
    for (size_t i = 7; i < 10; ++i) {
        std::filesystem::remove(U(ChapterTextPath(kSite, kBook, Id(i))));
    }
    World().sites.SetDelayMs(1000);
    {
        // Now the preloader is at work on chapter 8 first: the view waits for
        // its download instead of starting its own.
        testing::ViewShowing view;
        view.SetOwner(&owner);
        view.SetPreferCache(true);
        view.GetPreLoader().Start(kSite, kBook, Id(7), chapters_);
        const std::wstring path = ChapterTextPath(kSite, kBook, Id(7));
        ASSERT_TRUE(testing::WaitUntil(
            [&] { return MCChapterFileClaims::Instance().OwnerOf(path) != nullptr; }));
        view.OpenChapter(kSite, kBook, Id(7));
        ASSERT_TRUE(testing::WaitUntil([&] { return owner.Posted().size() == 2u; }));
        EXPECT_EQ(owner.Posted()[1], path);
        ASSERT_TRUE(testing::WaitUntil([&] { return !view.GetPreLoader().IsBusy(); }));
        view.Shutdown();
    }
    const auto fetched = Fetched();
    for (size_t i = 2; i < 10; ++i) {
        EXPECT_EQ(std::count(fetched.begin(), fetched.end(), Id(i)), i < 7 ? 1 : 2) << i;
        EXPECT_TRUE(Complete(i)) << i;
    }
}

}  // namespace
}  // namespace Korvane
