#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "ServiceWorld.h"
#include "service/MCBookLists.h"

namespace Korvane {
namespace {

using tomel_test::U;

struct ListSink : IBookListSink {
    void OnHotBooks(std::vector<MCHotBook> books) override {
        std::lock_guard<std::mutex> guard(mutex);
        hot.push_back(std::move(books));
    }
    void OnRelatedBooks(std::vector<std::wstring> titles) override {
        std::lock_guard<std::mutex> guard(mutex);
        related.push_back(std::move(titles));
    }
    void OnKeywordSuggestions(std::vector<MCKeywordSuggestion> s) override {
        std::lock_guard<std::mutex> guard(mutex);
        suggestions.push_back(std::move(s));
    }
    std::mutex mutex;
    std::vector<std::vector<MCHotBook>> hot;
    std::vector<std::vector<std::wstring>> related;
    std::vector<std::vector<MCKeywordSuggestion>> suggestions;
};

class BookListsTest : public tomel_test::ServiceWorld {
protected:
    static void SetUpTestSuite() {
        ServiceWorld::SetUpTestSuite();
        // Two books the service has learnt through uploads.
        for (const wchar_t* name : {L"剑来", L"雪中悍刀行"}) {
            MCBookRecord book;
            book.SiteName = L"书海阁";
            book.SiteID = L"site1";
            book.StoryName = name;
            book.StoryAuthor = L"烽火戏诸侯";
            book.StoryClass = L"仙侠";
            MCBookLists::UploadBook(book);
        }
        WaitFor([] { return Service().UploadedBooks().size() >= 2; });
    }
    static void WaitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(done());
    }
    int Count(const std::string& path) {
        int n = 0;
        for (const auto& r : Service().Requests()) n += r.path == path;
        return n;
    }
    void SetUp() override { Service().ClearRequests(); }

    ListSink sink_;
};

// The upload is signed with its own token, which the service checks.
TEST_F(BookListsTest, UploadedBooksAreKnownToTheService) {
    const Json::Value books = Service().UploadedBooks();
    const Json::Value* found = nullptr;
    for (const Json::Value& book : books) {
        if (book["book_name"].asString() == "剑来") found = &book;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)["author"].asString(), "烽火戏诸侯");
    EXPECT_EQ((*found)["category_name"].asString(), "仙侠");
    EXPECT_EQ((*found)["sitename"].asString(), "书海阁");
}

TEST_F(BookListsTest, HotBooksAlwaysAskRelationsOncePerTitle) {
    {
        MCBookLists lists(sink_);
        lists.RequestBookRelations(L"");
        WaitFor([&] { return Count("/pc/PcInf/hotBooks") == 1; });
        WaitFor([&] {
            std::lock_guard<std::mutex> guard(sink_.mutex);
            return !sink_.hot.empty();
        });
        lists.RequestBookRelations(L"");
        WaitFor([&] { return Count("/pc/PcInf/hotBooks") == 2; });

        lists.RequestBookRelations(L"Sword");
        WaitFor([&] { return Count("/pc/bookRelations/getbookrelations") == 1; });
        lists.RequestBookRelations(L"sWORD");  // the same title in other letters
        lists.RequestBookRelations(L"剑来");
        WaitFor([&] {
            std::lock_guard<std::mutex> guard(sink_.mutex);
            return !sink_.related.empty() && Count("/pc/bookRelations/getbookrelations") >= 2;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(Count("/pc/bookRelations/getbookrelations"), 2);
    std::lock_guard<std::mutex> guard(sink_.mutex);
    std::vector<std::string> hot;
    for (const MCHotBook& b : sink_.hot[0]) hot.push_back(U(b.Title));
    EXPECT_NE(std::find(hot.begin(), hot.end(), "剑来"), hot.end());
    // Related to 剑来: the other book, not itself.
    EXPECT_EQ(U(sink_.related.back().at(0)), "雪中悍刀行");
}

TEST_F(BookListsTest, SuggestionsFollowTheTrimmedText) {
    MCBookLists lists(sink_);
    lists.RequestKeywordSuggestions(L"剑", true);
    EXPECT_TRUE(lists.TakeSuggestionTyped());
    WaitFor([&] {
        std::lock_guard<std::mutex> guard(sink_.mutex);
        return sink_.suggestions.size() == 1;
    });
    lists.RequestKeywordSuggestions(L"剑 \t", true);  // a blank typed: no new request
    EXPECT_TRUE(lists.TakeSuggestionTyped());
    lists.RequestKeywordSuggestions(L"", true);     // cleared: emptied without a request
    lists.RequestKeywordSuggestions(L"雪", false);  // suggestions off: nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Count("/pc/PcInf/GetBoolistBykword"), 1);
    std::lock_guard<std::mutex> guard(sink_.mutex);
    ASSERT_EQ(sink_.suggestions.size(), 2u);
    ASSERT_EQ(sink_.suggestions[0].size(), 1u);
    EXPECT_EQ(U(sink_.suggestions[0][0].BookName), "剑来");
    EXPECT_TRUE(sink_.suggestions[1].empty());
}

}  // namespace
}  // namespace Korvane
