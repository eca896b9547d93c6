// The stand-in service as tools/run.sh starts it, as a separate process with
// a fresh folder on every run and one state file: what an account sent (a
// book read to its end, a category, reading settings) is there again after
// a restart, and a broken or hostile state file neither stops the service
// nor loses the good entries it holds. And the demonstration account's
// books name the chapters the fixture sites are at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DemoAccount.h"
#include "FixtureSites.h"
#include "ServiceWorld.h"
#include "StandinProcess.h"
#include "StandinService.h"
#include "base/http/MCWinHttp.h"
#include "database/TestSupport.h"
#include "platform/core/JsonParse.h"
#include "service/MCServiceReply.h"
#include "service/ServiceRequests.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

using standin_test::StandinProcess;
using tomel_test::ScopedEnv;
using tomel_test::W;

const std::string kDemoUser = standin::DemoUser().id;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class StandinAccountsKept : public ::testing::Test {
protected:
    // One run of the stand-in as tools/run.sh starts it: a new folder, the
    // demonstration account, the kept state file.
    std::unique_ptr<StandinProcess> StartRun() {
        const std::string folder = (folder_.Path() / ("run" + std::to_string(++runs_))).string();
        auto service = std::make_unique<StandinProcess>(
            std::vector<std::string>{"--folder", folder, "--demo", "--state", state_.string()});
        env_.clear();
        for (const auto& [name, value] : service->Settings()) {
            env_.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
        }
        return service;
    }
    // A request of the program's, answered by the running stand-in.
    static MCServiceReply Ask(const std::wstring& url) {
        MCWinHttp request;
        request.SetAutoFinish(false);
        request.SetHostTag(W(std::getenv("TOMEL_HOST_TAG")));
        MCServiceReply reply;
        if (request.Run(url, std::wstring())) reply.Parse(request.GetBodyText());
        return reply;
    }
    // The read chapter of each book of the user's history, "site/book chapter".
    static std::vector<std::wstring> Reading(const std::wstring& user) {
        std::vector<std::wstring> out;
        const MCServiceReply history = Ask(GetHistoryUrl(user));
        for (const Json::Value* r : JsonElements(history.Root(), "data")) {
            out.push_back(JsonText(*r, "siteid") + L"/" + JsonText(*r, "bookid") + L" " +
                          JsonText(*r, "lastchaptertitle"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::wstring> Names(const MCServiceReply& reply, const char* member) {
        std::vector<std::wstring> out;
        for (const Json::Value* e : JsonElements(reply.Root(), "data")) {
            out.push_back(member ? JsonText(*e, member) : JsonText(*e, "name"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<fs::path> BrokenCopies() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(state_.parent_path())) {
            if (e.path().filename().string().rfind("accounts.json.broken-", 0) == 0) {
                out.push_back(e.path());
            }
        }
        return out;
    }

    test::TempFolder folder_;
    fs::path state_ = folder_.Path() / "state" / "accounts.json";
    int runs_ = 0;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    const std::vector<std::wstring> demoReading_{
        L"fxgbk/1001 第二章 夜雨", L"fxgbk/1003 第二章 雪落", L"fxutf/2001 第一章 启航"};

    void SetUp() override { fs::create_directories(state_.parent_path()); }
};

TEST_F(StandinAccountsKept, ARestartKeepsTheShelfTheReadingAndTheSettings) {
    const std::wstring user = W(kDemoUser);
    {
        auto service = StartRun();
        ASSERT_TRUE(service->Ready());
        EXPECT_EQ(Reading(user), demoReading_);
        // 天涯明月 read to its last chapter, a category added, settings saved.
        MCBookRecord book;
        book.ID = L"demo-fxgbk-1001";
        book.SiteID = L"fxgbk";
        book.SiteName = L"书海阁";
        book.StoryID = L"1001";
        book.StoryName = L"天涯明月";
        book.StoryAuthor = L"古风";
        book.StoryLastInfo = L"第五章 归途";
        book.ReadChapterID = L"100005";
        book.ReadChapterName = L"第五章 归途";
        book.ReadTime = 1765600000;
        book.InShelf = true;
        book.InHistory = true;
        book.StoryCategory = L"武侠";
        EXPECT_TRUE(Ask(AddHistoryUrl(user, book)).IsOk());
        EXPECT_TRUE(Ask(AddCategoryUrl(user, {L"cat-new", L"历史", 2})).IsOk());
        MCReadingSettings settings;
        settings.FontName = L"文泉驿";
        settings.FontSize = L"22";
        EXPECT_TRUE(Ask(SaveSettingUrl(user, settings)).IsOk());
    }
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        auto service = StartRun();
        ASSERT_TRUE(service->Ready());
        EXPECT_EQ(Reading(user),
                  (std::vector<std::wstring>{L"fxgbk/1001 第五章 归途", L"fxgbk/1003 第二章 雪落",
                                             L"fxutf/2001 第一章 启航"}));
        const MCServiceReply shelf = Ask(GetBookselfUrl(user));
        std::wstring newest;
        for (const Json::Value* e : JsonElements(shelf.Root(), "data")) {
            if (JsonText(*e, "book_id") == L"1001") {
                newest = JsonText(JsonMember(*e, "data"), "LastArticleInfo");
            }
        }
        EXPECT_EQ(newest, L"第五章 归途");
        EXPECT_EQ(Names(Ask(GetCategoryUrl(user)), nullptr),
                  (std::vector<std::wstring>{L"历史", L"武侠", L"科幻"}));
        const MCServiceReply kept = Ask(GetSettingUrl(user));
        EXPECT_EQ(JsonText(kept.Member("data"), "fontname"), L"文泉驿");
    }
    EXPECT_TRUE(BrokenCopies().empty());
}

// A state file that cannot be used whole: the service starts, keeps a copy of
// it, holds the good entries it has and the demonstration's rows for the
// rest, and writes a whole file in its place.
TEST_F(StandinAccountsKept, ABrokenStateFileKeepsItsGoodEntriesAndACopy) {
    const std::string goodRecord =
        R"({"siteid": "fxgbk", "bookid": "1001", "book_name": "天涯明月", "author": "古风",)"
        R"( "lastchaptertitle": "第三章 画中人", "last_chapter_title": "第五章 归途",)"
        R"( "InShelf": true, "InHistory": true})";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::wstring> reading;  // the demonstration user's, after the start
    };
    const Case cases[] = {
        {"cut short", R"({"version": 1, "users": {")" + kDemoUser + R"(": {"history": [)",
         demoReading_},
        {"not text", std::string("\x00\xff\xfe{[", 5), demoReading_},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), demoReading_},
        {"users of the wrong type", R"({"version": 1, "users": [1, 2]})", demoReading_},
        {"bad entries beside good ones",
         R"({"version": 1, "users": {")" + kDemoUser + R"(": {"history": [)" + goodRecord +
             R"(, 7, {"siteid": 5}, null], "categories": "none", "settings": 3},)"
             R"( "": {"history": []}, "x": [1]}})",
         {L"fxgbk/1001 第三章 画中人"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& copy : BrokenCopies()) fs::remove(copy);
        {
            std::ofstream out(state_, std::ios::binary | std::ios::trunc);
            out << c.text;
        }
        auto service = StartRun();
        ASSERT_TRUE(service->Ready());
        const std::wstring user = W(kDemoUser);
        EXPECT_EQ(Reading(user), c.reading);
        // The categories list of the file was no list: the demonstration's stay.
        EXPECT_EQ(Names(Ask(GetCategoryUrl(user)), nullptr),
                  (std::vector<std::wstring>{L"武侠", L"科幻"}));
        const std::vector<fs::path> copies = BrokenCopies();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadAll(copies[0]), c.text);
        // The file now is whole and holds what the service holds.
        Json::Value written;
        ASSERT_TRUE(platform::ParseJson(ReadAll(state_), &written));
        EXPECT_EQ(written["users"][kDemoUser]["history"].size(), c.reading.size());
    }
    // A folder in the file's place: the service still answers, from the
    // demonstration's rows.
    fs::remove(state_);
    fs::create_directories(state_);
    auto service = StartRun();
    ASSERT_TRUE(service->Ready());
    EXPECT_EQ(Reading(W(kDemoUser)), demoReading_);
}

// The demonstration's books as the fixture sites serve them: the shelf, the
// history and the books the service has learnt name each site's newest
// chapter, and the chapter read is one of the book's own.
TEST(StandinDemoBooks, NameTheChaptersTheFixtureSitesAreAt) {
    fixtures::FixtureSites sites;
    ASSERT_TRUE(sites.Start());
    standin::StandinService service;
    ASSERT_TRUE(service.Start());
    standin::AddDemoAccount(service);
    standin::AddDemoBooks(service);

    const Json::Value history = service.History(kDemoUser);
    ASSERT_EQ(history.size(), 3u);
    for (const Json::Value& r : history) {
        const fixtures::FixtureBook book =
            sites.Book(r["siteid"].asString(), r["bookid"].asString());
        SCOPED_TRACE(r["bookid"].asString());
        ASSERT_FALSE(book.chapters.empty());
        EXPECT_EQ(r["book_name"].asString(), book.title);
        EXPECT_EQ(r["author"].asString(), book.author);
        EXPECT_EQ(r["last_chapter_title"].asString(), book.chapters.back().name);
        const bool readOne =
            std::any_of(book.chapters.begin(), book.chapters.end(), [&](const auto& ch) {
                return ch.id == r["lastchapterid"].asString() &&
                       ch.name == r["lastchaptertitle"].asString();
            });
        EXPECT_TRUE(readOne) << r["lastchapterid"].asString() << " "
                             << r["lastchaptertitle"].asString();
    }
    const Json::Value shelf = service.Shelf(kDemoUser);
    ASSERT_EQ(shelf.size(), 2u);
    for (const Json::Value& e : shelf) {
        const fixtures::FixtureBook book =
            sites.Book(e["site_id"].asString(), e["book_id"].asString());
        ASSERT_FALSE(book.chapters.empty()) << e["book_id"].asString();
        EXPECT_EQ(e["data"]["LastArticleInfo"].asString(), book.chapters.back().name);
    }
    const Json::Value learnt = service.UploadedBooks();
    ASSERT_EQ(learnt.size(), 3u);
    for (const Json::Value& b : learnt) {
        const fixtures::FixtureBook book =
            sites.Book(b["top_domain"].asString(), b["story_id"].asString());
        ASSERT_FALSE(book.chapters.empty()) << b["story_id"].asString();
        EXPECT_EQ(b["book_name"].asString(), book.title);
        EXPECT_EQ(b["last_chapter_title"].asString(), book.chapters.back().name);
    }
}

}  // namespace
}  // namespace Korvane
