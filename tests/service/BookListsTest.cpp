#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

std::string Nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The names of a list's last reply, and how many replies it had.
struct Heard {
    std::size_t replies = 0;
    std::vector<std::wstring> names;
};

Heard HeardOf(ListSink& sink, MCBookLists::Kind kind) {
    std::lock_guard<std::mutex> guard(sink.mutex);
    Heard heard;
    if (kind == MCBookLists::kHotBooks) {
        heard.replies = sink.hot.size();
        if (!sink.hot.empty()) {
            for (const MCHotBook& b : sink.hot.back()) heard.names.push_back(b.Title);
        }
    } else if (kind == MCBookLists::kRelatedBooks) {
        heard.replies = sink.related.size();
        if (!sink.related.empty()) heard.names = sink.related.back();
    } else {
        heard.replies = sink.suggestions.size();
        if (!sink.suggestions.empty()) {
            for (const MCKeywordSuggestion& s : sink.suggestions.back()) {
                heard.names.push_back(s.BookName);
            }
        }
    }
    return heard;
}

// The hot books are heard of at the end of every request, so that their
// list stops waiting: with none when the request failed, its reply was no
// JSON or held no book.
TEST_F(BookListsTest, EveryHotBookRequestEndsWithItsBooksOrNone) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::vector<std::wstring> heard;
    };
    const Case cases[] = {
        {"books", 200, R"({"result":"ok","books":[{"id":"1","title":"将夜"}]})", {L"将夜"}},
        {"an error status", 500, R"({"result":"ok","books":[{"id":"1","title":"将夜"}]})", {}},
        {"a page that is no JSON", 200, "<html><body>请先登录网络</body></html>", {}},
        {"no book", 200, R"({"result":"ok","books":[]})", {}},
        {"no list", 200, R"({"result":"ok"})", {}},
    };
    MCBookLists lists(sink_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Service().SetFixedReply("/pc/PcInf/hotBooks", c.status, c.body);
        const std::size_t before = HeardOf(sink_, MCBookLists::kHotBooks).replies;
        lists.RequestBookRelations(L"");
        WaitFor([&] { return !lists.IsRunning(MCBookLists::kHotBooks); });
        const Heard heard = HeardOf(sink_, MCBookLists::kHotBooks);
        EXPECT_EQ(heard.replies, before + 1);
        EXPECT_EQ(heard.names, c.heard);
    }
    Service().SetFixedReply("/pc/PcInf/hotBooks", 0, "");
}

// One entry of a list that cannot be read as it stands, between two that
// can: the two stay, half a surrogate pair reads as U+FFFD (and only it), and
// an entry that is no object or holds more than the reply's depth is left
// out. Each reply ends its request.
TEST_F(BookListsTest, EveryListShowsEveryEntryItCanRead) {
    struct Case {
        const char* what;
        std::string entries;  // "@" stands for the member of the book's name
        std::vector<std::wstring> shown;
    };
    // The list is a member of the reply's object: its entries are two levels
    // below the reply.
    const std::string deep = R"({"@":"深","x":)";
    const Case cases[] = {
        {"half a pair", R"({"@":"\ud800断"})", {L"\uFFFD断"}},
        {"a high half before another escape", R"({"@":"\ud800\u0041"})", {L"\uFFFDA"}},
        {"a low half alone", R"({"@":"x\udc00"})", {L"x\uFFFD"}},
        {"a whole pair", R"({"@":"\ud83d\ude00"})", {L"\U0001F600"}},
        {"no objects", R"(null, 7, "将夜", [{"@":"内"}])", {}},
        {"at the reply's depth", deep + Nested(kMaxReplyDepth - 3) + "}", {L"深"}},
        {"past the reply's depth", deep + Nested(kMaxReplyDepth - 2) + "}", {}},
        {"1001 deep", deep + Nested(1001) + "}", {}},
        // Read as the largest double.
        {"a number past a double's range",
         R"({"@":"数","n":1e999},{"@":"负","n":-1E+400})",
         {L"数", L"负"}},
    };
    struct List {
        MCBookLists::Kind kind;
        const char* path;
        const char* member;  // the reply's member holding the list
        const char* name;
    };
    const List lists[] = {
        {MCBookLists::kHotBooks, "/pc/PcInf/hotBooks", "books", "title"},
        {MCBookLists::kRelatedBooks, "/pc/bookRelations/getbookrelations", "data", "book_name"},
        {MCBookLists::kSuggestions, "/pc/PcInf/GetBoolistBykword", "data", "title"},
    };
    MCBookLists books(sink_);
    int asked = 0;
    for (const List& list : lists) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list.path) + ": " + c.what);
            std::string entries = c.entries;
            for (std::size_t at; (at = entries.find('@')) != std::string::npos;) {
                entries.replace(at, 1, list.name);
            }
            const std::string name = std::string("\"") + list.name + "\":";
            Service().SetFixedReply(list.path, 200,
                                    std::string("{\"result\":\"ok\",\"") + list.member + "\":[{" +
                                        name + "\"剑来\"}," + entries + ",{" + name +
                                        "\"雪中悍刀行\"}]}");
            const std::size_t before = HeardOf(sink_, list.kind).replies;
            const std::wstring text = L"书" + std::to_wstring(++asked);
            if (list.kind == MCBookLists::kHotBooks) {
                books.RequestBookRelations(L"");
            } else if (list.kind == MCBookLists::kRelatedBooks) {
                books.RequestBookRelations(text);
            } else {
                books.RequestKeywordSuggestions(text, true);
            }
            WaitFor([&] { return !books.IsRunning(list.kind); });
            const Heard heard = HeardOf(sink_, list.kind);
            EXPECT_EQ(heard.replies, before + 1);
            std::vector<std::wstring> expected{L"剑来"};
            expected.insert(expected.end(), c.shown.begin(), c.shown.end());
            expected.push_back(L"雪中悍刀行");
            EXPECT_EQ(heard.names, expected);
        }
        Service().SetFixedReply(list.path, 0, "");
    }
}

}  // namespace
}  // namespace Korvane
