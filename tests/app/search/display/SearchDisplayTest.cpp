// The search box and the result page of a real main window on an X server,
// against the two fixture sites and the stand-in service: suggestions come
// while the user types (xdotool), the keys move through them without the box
// losing the focus, a book opened from the results is uploaded, and the
// result, suggestion and no-result pages are kept as screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SearchWindow.h"
#include "SiteTestWorld.h"
#include "StandinService.h"
#include "app/MCFeatureHost.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCSearchFeature.h"
#include "app/search/MCSearchResultList.h"
#include "app/sync/MCSyncFeature.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttpManager.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/MCBookLists.h"
#include "service/ResourcePack.h"
#include "shared/MCStrings.h"
#include "support/RealDisplay.h"
#include "support/TypableText.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
namespace p = platform;
using testing::World;
using testsupport::PumpUntil;
using testsupport::Xdo;

std::string Shoot(HWindow window, const std::string& name) {
    const fs::path folder = TOMEL_ARTEFACTS_DIR;
    fs::create_directories(folder);
    const std::string file = (folder / name).string();
    p::Rect r;
    p::GetWindowRect(window, &r);
    const std::string command = "import -window root -crop " + std::to_string(r.Width()) + "x" +
                                std::to_string(r.Height()) + "+" + std::to_string(r.left) + "+" +
                                std::to_string(r.top) + " '" + file + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return file;
}

int CountRequests(const standin::StandinService& service, const std::string& path) {
    int n = 0;
    for (const auto& request : service.Requests()) n += request.path == path ? 1 : 0;
    return n;
}

constexpr const char* kSuggestPath = "/pc/PcInf/GetBoolistBykword";

class SearchDisplayTest : public ::testing::Test, protected testing::SearchWindow {
protected:
    static void SetUpTestSuite() {
        World();  // data folder, database and fixture sites first
        // The store's pages for the result page's view.
        std::error_code ignored;
        for (const char* folder : {"model", "css", "js"}) {
            fs::copy(fs::path(TOMEL_PACK_DIR) / folder, fs::path(World().dataDir) / folder,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
        }
        // As the program's extraction does: the pack's pages are its own.
        OwnPackPagesAt(platform::Utf8ToWide(World().dataDir));
        service_ = new standin::StandinService();
        ASSERT_TRUE(service_->Start());
        for (const auto& [name, value] : service_->ClientEnvironment()) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        // Books the service knows: what it suggests.
        for (const auto& [name, category] :
             {std::pair{L"天涯明月", L"武侠"}, std::pair{L"明月几时有", L""},
              std::pair{L"星河{c #00ff00}", L"科幻"}}) {
            MCBookRecord book;
            book.SiteName = L"书海阁";
            book.SiteID = L"fxgbk";
            book.StoryName = name;
            book.StoryAuthor = L"古风";
            book.StoryClass = category;
            MCBookLists::UploadBook(book);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (service_->UploadedBooks().size() < 3 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_EQ(service_->UploadedBooks().size(), 3u);
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        OpenSearchWindow(1024);
        testsupport::Idle(300);
    }
    void TearDown() override { CloseSearchWindow(); }

    MCSearchListWnd* List() { return search_->SuggestionList(); }
    void ClickSearchBox() {
        ClickControl(handle_, Edit());
        ASSERT_TRUE(PumpUntil([&] { return BoxHasFocus(); }));
    }
    // Types into the focused box, a key press for each character.
    void Type(const std::string& utf8) {
        testsupport::TypableText keys(utf8);
        ASSERT_TRUE(keys.Bound());
        Xdo("type --delay 120 '" + utf8 + "'");
    }
    // The drop-down shows the two rows the service has for `typed`, marked
    // for all of it: the answer to the first key may come first.
    bool ShowsRowsFor(const std::wstring& typed) {
        const std::wstring mark = L"{c #fe0000}" + typed + L"{/c}";
        return List()->IsShown() && List()->GetRowCount() == 2 &&
               List()->GetRowText(0).find(mark) != std::wstring::npos &&
               List()->GetRowText(1).find(mark) != std::wstring::npos;
    }
    bool WaitForSearchEnd() {
        return PumpUntil([&] { return !search_->Search()->IsSearchRunning(); }, 20000);
    }

    static standin::StandinService* service_;
};

standin::StandinService* SearchDisplayTest::service_ = nullptr;

TEST_F(SearchDisplayTest, TypingShowsSuggestionsThatTheKeysPickWhileTheBoxKeepsTheFocus) {
    ClickSearchBox();
    Type("明月");
    ASSERT_TRUE(PumpUntil([&] { return ShowsRowsFor(L"明月"); }, 10000))
        << p::WideToUtf8(Edit()->GetText()) << " rows " << List()->GetRowCount() << " shown "
        << List()->IsShown() << " asked " << CountRequests(*service_, kSuggestPath);
    EXPECT_TRUE(BoxHasFocus());
    EXPECT_EQ(List()->GetHighlighted(), -1);
    // The service's order; each name with the typed part marked.
    const std::vector<MCKeywordSuggestion>& shown = List()->GetSuggestions();
    ASSERT_EQ(shown.size(), 2u);
    const int moon = shown[0].BookName == L"天涯明月" ? 0 : 1;
    const std::wstring names[2] = {shown[0].BookName, shown[1].BookName};
    EXPECT_EQ(List()->GetRowText(moon), L"天涯{c #fe0000}明月{/c} {c #8c8c8c}(武侠){/c}");
    EXPECT_EQ(List()->GetRowText(1 - moon), L"{c #fe0000}明月{/c}几时有");
    // Under the search box, at least as wide as it.
    p::Rect list, main;
    p::GetWindowRect(List()->GetHWND(), &list);
    p::GetWindowRect(handle_, &main);
    EXPECT_EQ(list.Width(), MCSearchListWnd::kMinWidth);
    EXPECT_EQ(list.Height(), 2 * (26 + 1) + 2 - 1);
    EXPECT_GT(list.top, main.top + 40);
    Shoot(handle_, "search-suggestions.png");

    // Down highlights the first row and copies its name into the box, which
    // asks the service nothing new.
    const int asked = CountRequests(*service_, kSuggestPath);
    Xdo("key Down");
    ASSERT_TRUE(PumpUntil([&] { return List()->GetHighlighted() == 0; }));
    EXPECT_EQ(Edit()->GetText(), names[0]);
    // Plain while highlighted.
    EXPECT_EQ(List()->GetRowText(moon),
              moon == 0 ? L"天涯明月 (武侠)" : L"天涯{c #fe0000}明月{/c} {c #8c8c8c}(武侠){/c}");
    Xdo("key Down");
    ASSERT_TRUE(PumpUntil([&] { return List()->GetHighlighted() == 1; }));
    EXPECT_EQ(Edit()->GetText(), names[1]);
    EXPECT_EQ(List()->GetRowText(moon),
              moon == 1 ? L"天涯明月 (武侠)" : L"天涯{c #fe0000}明月{/c} {c #8c8c8c}(武侠){/c}");
    Xdo("key Down");  // round to the first
    ASSERT_TRUE(PumpUntil([&] { return List()->GetHighlighted() == 0; }));
    Xdo("key Up");  // and back to the last
    ASSERT_TRUE(PumpUntil([&] { return List()->GetHighlighted() == 1; }));
    testsupport::Idle(300);
    EXPECT_EQ(CountRequests(*service_, kSuggestPath), asked);
    EXPECT_TRUE(BoxHasFocus());

    // Esc closes the drop-down; the box keeps the focus and its text.
    Xdo("key Escape");
    ASSERT_TRUE(PumpUntil([&] { return !List()->IsShown(); }));
    EXPECT_TRUE(BoxHasFocus());
    EXPECT_EQ(Edit()->GetText(), names[1]);

    // Typing again brings it back; Down and Return search for the pick.
    Xdo("key ctrl+a BackSpace");
    Type("明月");
    ASSERT_TRUE(PumpUntil([&] { return ShowsRowsFor(L"明月"); }, 10000))
        << p::WideToUtf8(Edit()->GetText());
    Xdo("key Down Return");
    ASSERT_TRUE(PumpUntil([&] { return search_->Search()->GetLastSearch() == names[0]; }));
    EXPECT_FALSE(List()->IsShown());
    ASSERT_TRUE(WaitForSearchEnd());
    // A late reply of the service does not bring the drop-down back.
    testsupport::Idle(500);
    EXPECT_FALSE(List()->IsShown());
}

TEST_F(SearchDisplayTest, AnOpenedResultIsUploadedWithWhatItsSiteSays) {
    const std::size_t before = service_->UploadedBooks().size();
    search_->Search()->StartSearch(L"天涯明月", true);
    ASSERT_TRUE(WaitForSearchEnd());
    auto* list = window_->FindControl<MCSearchResultList>(kIdSearchResults);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    testsupport::Idle(500);
    Shoot(handle_, "search-results.png");

    // The row of the UTF-8 site, opened twice: one book, one upload.
    MCSearchResultGroup* group = list->GroupAt(0);
    MCSearchResultItem* row = nullptr;
    for (int i = 1; i + 1 < group->GetCount(); ++i) {
        auto* item = static_cast<MCSearchResultItem*>(group->GetItemAt(i));
        if (item->GetFirstKey() == L"fxutf") row = item;
    }
    ASSERT_NE(row, nullptr);
    ZREventMsg click{};
    ASSERT_TRUE(row->Activate(click));
    ASSERT_TRUE(row->Activate(click));
    EXPECT_EQ(search_->SearchBookCount(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return service_->UploadedBooks().size() == before + 1; }, 20000));
    const Json::Value book = service_->UploadedBooks()[static_cast<Json::ArrayIndex>(before)];
    EXPECT_EQ(book["book_name"].asString(), "天涯明月");
    EXPECT_EQ(book["author"].asString(), "古风");
    EXPECT_EQ(book["sitename"].asString(), "阅文小站");
    EXPECT_EQ(book["top_domain"].asString(), "fxutf");
    EXPECT_FALSE(book["intro"].asString().empty());
    EXPECT_NE(book["cover_img"].asString().find("http://127.0.0.1:"), std::string::npos);
    testsupport::Idle(500);
    EXPECT_EQ(service_->UploadedBooks().size(), before + 1);

    // A new search forgets the books of the last one; a cover that comes
    // for a book it forgot is not uploaded.
    search_->Search()->StartSearch(L"无此书名", true);
    EXPECT_EQ(search_->SearchBookCount(), 0u);
    MCBook forgotten;
    forgotten.SetOwnerTag(L"天涯明月");
    forgotten.SetSiteID(L"fxutf");
    forgotten.SetStoryName(L"天涯明月");
    search_->OnCover(&forgotten, true);
    ASSERT_TRUE(WaitForSearchEnd());
    testsupport::Idle(1500);  // the no-result page loads
    Shoot(handle_, "search-none.png");
    EXPECT_EQ(service_->UploadedBooks().size(), before + 1);
}

}  // namespace
}  // namespace Korvane
