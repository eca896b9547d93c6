// The stand-in service as tools/run.sh starts it, as a separate process with
// a fresh folder on every run and one state file: what an account sent (a
// book read to its end, a category, reading settings) is there again after
// a restart, and a broken or hostile state file neither stops the service
// nor loses the good entries it holds; one it cannot read is never written
// over; a file of many entries starts and answers at once. And the
// demonstration account's books name the chapters the fixture sites are at.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
using tomel_test::SpawnedProgram;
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
    // A request of the program's, answered by the running stand-in; a reply
    // of tens of thousands of entries is waited for longer than the
    // program's 10 s, as the machine may be loaded many times over.
    static MCServiceReply Ask(const std::wstring& url, bool large = false) {
        MCWinHttp request;
        request.SetAutoFinish(false);
        request.SetHostTag(W(std::getenv("TOMEL_HOST_TAG")));
        if (large) request.SetReceiveTimeout(60000);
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
    // One run of the stand-in as tools/run.sh starts it, its settings written
    // to a file and its error output kept, waited for up to `seconds`; as
    // root it runs as the user "nobody" when `asNobody` is set, for a state
    // file that is not its own. Null (with the test failed) when it was not
    // ready in time.
    std::unique_ptr<SpawnedProgram> StartRunWithin(int seconds, bool asNobody = false) {
        const fs::path folder = folder_.Path() / ("run" + std::to_string(++runs_));
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
        const fs::path settings = folder_.Path() / ("settings" + std::to_string(runs_));
        errors_ = folder_.Path() / ("errors" + std::to_string(runs_));
        std::vector<std::string> args{"-c", R"(exec "$@" >"$0")", settings.string()};
        if (asNobody && geteuid() == 0) {
            args.insert(args.end(),
                        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
        }
        args.insert(args.end(),
                    {std::string(TOMEL_BINARY_DIR) + "/tools/standin-service/standin-service",
                     "--folder", folder.string(), "--demo", "--state", state_.string()});
        auto service = std::make_unique<SpawnedProgram>("/bin/sh", args, errors_);
        const bool ready = service->WaitWhileRunning(
            [&] { return tomel_test::ReadFile(settings).find("\nready\n") != std::string::npos; },
            seconds);
        if (!ready) {
            ADD_FAILURE() << "not ready within " << seconds << " s: " << service->Report(errors_);
            return nullptr;
        }
        env_.clear();
        std::istringstream lines(tomel_test::ReadFile(settings));
        for (std::string line; std::getline(lines, line);) {
            // NAME=value lines, as tools/run.sh takes them.
            const auto eq = line.find('=');
            if (eq == std::string::npos || eq == 0 ||
                line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != eq) {
                continue;
            }
            env_.push_back(
                std::make_unique<ScopedEnv>(line.substr(0, eq).c_str(), line.substr(eq + 1)));
        }
        return service;
    }
    // Ends a run as tools/run.sh does; false when it did not end in time.
    static bool EndRun(SpawnedProgram& service) {
        kill(service.Id(), SIGTERM);
        return service.Wait(20) == 0;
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
    fs::path errors_;  // the error output of the last StartRunWithin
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

// A state file the service may not read (another user's, or of mode 000),
// in a folder where it could make a copy if it could read: the service
// starts from the demonstration's rows and answers, but never writes over the
// file, and says so once on its error output however many changes come.
TEST_F(StandinAccountsKept, AFileItCannotReadIsNeverWrittenOver) {
    const std::string text = R"({"version": 1, "users": {")" + kDemoUser +
                             R"(": {"shelf": [{"site_id": "fxgbk", "book_id": "1001",)"
                             R"( "data": {"StoryName": "天涯明月"}}]}}})";
    {
        std::ofstream out(state_, std::ios::binary | std::ios::trunc);
        out << text;
    }
    fs::permissions(state_.parent_path(), fs::perms::all);
    // As root the service runs as "nobody", for whom the file is of another
    // user; any other user has the file of mode 000.
    fs::permissions(
        state_, geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
    struct stat before {};
    ASSERT_EQ(stat(state_.c_str(), &before), 0);
    {
        auto service = StartRunWithin(60, true);
        ASSERT_TRUE(service);
        const std::wstring user = W(kDemoUser);
        EXPECT_EQ(Reading(user), demoReading_);
        EXPECT_TRUE(Ask(AddCategoryUrl(user, {L"cat-new", L"历史", 2})).IsOk());
        EXPECT_TRUE(Ask(AddCategoryUrl(user, {L"cat-two", L"游记", 3})).IsOk());
        EXPECT_EQ(Names(Ask(GetCategoryUrl(user)), nullptr),
                  (std::vector<std::wstring>{L"历史", L"武侠", L"游记", L"科幻"}));
        EXPECT_TRUE(EndRun(*service));
    }
    struct stat after {};
    ASSERT_EQ(stat(state_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    fs::permissions(state_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadAll(state_), text);
    EXPECT_TRUE(BrokenCopies().empty());
    // Said once, naming the file.
    const std::string errors = tomel_test::ReadFile(errors_);
    std::size_t said = 0;
    for (std::size_t at = errors.find(state_.string()); at != std::string::npos;
         at = errors.find(state_.string(), at + 1)) {
        ++said;
    }
    EXPECT_EQ(said, 1u) << errors;
}

// A state file of 60,000 entries: the service is ready within seconds (it
// took minutes when it restored them one write at a time; the bound is for a
// machine loaded many times over), its reads leave the file as it is, and a
// change writes them all back with the new one.
TEST_F(StandinAccountsKept, SixtyThousandEntriesStartAndReadAtOnce) {
    constexpr int kCategories = 10000, kShelf = 20000, kHistory = 30000;
    {
        std::ofstream out(state_, std::ios::binary | std::ios::trunc);
        out << R"({"version": 1, "users": {")" << kDemoUser << R"(": {"categories": [)";
        for (int i = 0; i < kCategories; ++i) {
            out << (i ? "," : "") << R"({"name": "类)" << i << R"(", "data": {"Name": "类)" << i
                << R"(", "Guid": "cat-)" << i << R"(", "Order": )" << i << "}}";
        }
        out << R"(], "shelf": [)";
        for (int i = 0; i < kShelf; ++i) {
            out << (i ? "," : "") << R"({"site_id": "fxgbk", "book_id": ")" << i
                << R"(", "data": {"StoryName": "书)" << i << R"(", "LastArticleInfo": "第一章"}})";
        }
        // Half the books read are on the shelf through their record alone.
        out << R"(], "history": [)";
        for (int i = 0; i < kHistory; ++i) {
            out << (i ? "," : "") << R"({"siteid": "fxutf", "bookid": ")" << i
                << R"(", "book_name": "书)" << i << R"(", "lastchaptertitle": "第一章",)"
                << R"( "InShelf": )" << (i % 2 ? "true" : "false") << "}";
        }
        out << R"(], "settings": {"fontname": "文泉驿"}}}})";
    }
    // An hour old, so that a write shows however coarse the file times are.
    fs::last_write_time(state_, fs::last_write_time(state_) - std::chrono::hours(1));
    const auto written = fs::last_write_time(state_);
    const std::string text = ReadAll(state_);

    const auto start = std::chrono::steady_clock::now();
    auto service = StartRunWithin(60);
    ASSERT_TRUE(service);
    const std::wstring user = W(kDemoUser);
    const auto ready = std::chrono::steady_clock::now();
    const MCServiceReply shelf = Ask(GetBookselfUrl(user), true);
    EXPECT_EQ(JsonElements(shelf.Root(), "data").size(), std::size_t{kShelf + kHistory / 2});
    EXPECT_EQ(Ask(GetHistoryUrl(user), true).Member("data").size(), Json::ArrayIndex{kHistory});
    EXPECT_EQ(Ask(GetCategoryUrl(user), true).Member("data").size(), Json::ArrayIndex{kCategories});
    // Small replies, so that the time is the service's: each wrote the whole
    // file before.
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(JsonText(Ask(GetSettingUrl(user)).Member("data"), "fontname"), L"文泉驿");
    }
    const auto answered = std::chrono::steady_clock::now();
    auto seconds = [](auto from, auto to) {
        return std::chrono::duration<double>(to - from).count();
    };
    std::printf("ready after %.2f s, five reads of the settings in %.2f s\n", seconds(start, ready),
                seconds(before, answered));
    EXPECT_LT(seconds(before, answered), 5.0);  // generous for a loaded machine
    EXPECT_EQ(fs::last_write_time(state_), written);
    EXPECT_EQ(ReadAll(state_), text);

    EXPECT_TRUE(Ask(AddCategoryUrl(user, {L"cat-new", L"历史", 2}), true).IsOk());
    ASSERT_TRUE(EndRun(*service));
    EXPECT_NE(fs::last_write_time(state_), written);
    Json::Value kept;
    ASSERT_TRUE(platform::ParseJson(ReadAll(state_), &kept));
    const Json::Value& u = kept["users"][kDemoUser];
    EXPECT_EQ(u["categories"].size(), Json::ArrayIndex{kCategories + 1});
    EXPECT_EQ(u["shelf"].size(), Json::ArrayIndex{kShelf});
    EXPECT_EQ(u["history"].size(), Json::ArrayIndex{kHistory});
    EXPECT_TRUE(BrokenCopies().empty());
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
