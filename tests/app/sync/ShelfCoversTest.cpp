// Books that reach the shelf without a download (the account's shelf, merged
// from the service) have no cover in their folders: the shelf's reload asks
// the service's cover address for each of them, once, and the shelf draws
// the cover that arrives.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ServiceWorld.h"
#include "app/MCMessages.h"
#include "app/ZRTomelWnd.h"
#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCBookShelfItem.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/shelf/MCShelfOrder.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/OffscreenUi.h"
#include "ui/controls/ZRTabItem.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
namespace p = platform;
using tomel_test::U;
using tomel_test::W;

MCBookRecord ShelfBook(const std::wstring& storyId) {
    MCBookRecord book;
    book.ID = L"cover-" + storyId;
    book.SiteID = L"site1";
    book.SiteName = L"书海阁";
    book.StoryID = storyId;
    book.StoryName = L"书" + storyId;
    book.StoryAuthor = L"作者";
    book.StoryPic = L"http://img.example/" + storyId + L".jpg";
    book.InShelf = true;
    return book;
}

class ShelfCoversTest : public tomel_test::ServiceWorld {
protected:
    void SetUp() override {
        MCBookDataBase& db = MCBookDataBase::Instance();
        db.Open(W(DataFolder() + "/data/idata.dll"));
        db.EnsureTables();
        ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
        Service().ClearRequests();
    }
    void TearDown() override {
        if (handle_ && p::IsWindow(handle_)) p::DestroyWindow(handle_);
        testsupport::PumpPending();
        p::ShutdownWindowSystem();
        MCBookDataBase::Instance().Connection().Close();
    }
    void Open() {
        window_ = new ZRTomelWnd();
        shelf_ = &window_->Features().Add<MCShelfMainFeature>();
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                                  950, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);  // the first paint loads the shelf
        testsupport::PumpPending();
        window_->FindControl<ZRTabItem>(L"shelftab")->Selected(true);
        testsupport::PumpPending();
    }
    static fs::path Cover(const std::wstring& storyId) {
        return fs::path(U(CoverFileOf(L"site1", storyId)));
    }
    static int CoverRequests(const std::string& storyId) {
        int n = 0;
        for (const auto& r : Service().Requests()) {
            n += r.path == "/pc/book/cover" && r.target.find(storyId + ".jpg") != std::string::npos;
        }
        return n;
    }

    ZRTomelWnd* window_ = nullptr;
    MCShelfMainFeature* shelf_ = nullptr;
    HWindow handle_ = nullptr;
};

TEST_F(ShelfCoversTest, ABookWithoutItsCoverGetsItOnceAndTheShelfDrawsIt) {
    MCBookDataBase& db = MCBookDataBase::Instance();
    ASSERT_TRUE(db.SaveBook(ShelfBook(L"31")));  // came with the account: no cover
    ASSERT_TRUE(db.SaveBook(ShelfBook(L"32")));  // downloaded: its cover is there
    fs::create_directories(Cover(L"32").parent_path());
    std::ofstream(Cover(L"32"), std::ios::binary) << "cover";
    fs::remove(Cover(L"31"));

    Open();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MCBookShelfItem* item = shelf_->Shelf().Shelf()->FindBook(L"site1", L"31");
    ASSERT_NE(item, nullptr);
    while (!(fs::exists(Cover(L"31")) && item->HasCoverImage()) &&
           std::chrono::steady_clock::now() < until) {
        p::UpdateWindow(handle_);
        testsupport::PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(fs::exists(Cover(L"31")));
    EXPECT_TRUE(item->HasCoverImage()) << "the shelf still draws the built-in cover";
    EXPECT_EQ(CoverRequests("31"), 1);
    EXPECT_EQ(CoverRequests("32"), 0);

    // A reload makes no second book object and asks nothing again.
    EXPECT_EQ(shelf_->Shelf().ShelfBookCount(), 2u);
    p::SendMessage(handle_, kMsgReloadShelf, 0, 0);
    testsupport::PumpPending();
    EXPECT_EQ(shelf_->Shelf().ShelfBookCount(), 2u);
    EXPECT_EQ(CoverRequests("31"), 1);
}

}  // namespace
}  // namespace Korvane
