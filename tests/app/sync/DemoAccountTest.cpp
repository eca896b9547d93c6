// The stand-in service as tools/run.sh starts it, as a separate process: the
// demonstration account signs in through the login check, its data reaches
// an empty database, and local changes reach the service, also after the
// service was away for a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "ServiceWorld.h"
#include "StandinProcess.h"
#include "app/sync/MCAccountSync.h"
#include "base/http/MCWinHttp.h"
#include "database/MCBookDataBase.h"
#include "database/TestSupport.h"
#include "service/MCServiceReply.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"
#include "service/ServiceRequests.h"

namespace Korvane {
namespace {

using standin_test::PortOf;
using standin_test::ProgramRun;
using standin_test::StandinProcess;
using tomel_test::ScopedEnv;
using tomel_test::U;
using tomel_test::W;

class DemoAccount : public ::testing::Test {
protected:
    void SetUp() override {
        db_.Open(folder_.File("idata.dll"));
        db_.EnsureTables();
    }
    void UseSettings(const StandinProcess& service) {
        env_.clear();
        for (const auto& [name, value] : service.Settings()) {
            env_.push_back(std::make_unique<ScopedEnv>(name.c_str(), value));
        }
    }
    // Signs in through the account host's login check, as the login page does.
    static MCServiceReply SignIn(const std::string& name, const std::string& password) {
        MCWinHttp request;
        request.SetAutoFinish(false);
        request.Run(W(std::getenv("TOMEL_ACCOUNT_BASE")) + L"/pc/login/check|username=" + W(name) +
                        L"&password=" + W(password) + L"&format=json",
                    std::wstring());
        MCServiceReply reply;
        reply.Parse(request.GetBodyText());
        return reply;
    }
    std::vector<std::wstring> Local(bool shelf) {
        std::vector<std::wstring> ids;
        if (shelf) {
            std::vector<MCShelfBookRecord> books;
            db_.GetShelfBooks(books);
            for (const auto& b : books) ids.push_back(b.StoryID);
        } else {
            std::vector<MCHistoryBookRecord> books;
            db_.GetHistoryBooks(books);
            for (const auto& b : books) ids.push_back(b.StoryID);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    test::TempFolder folder_;
    MCBookDataBase db_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TEST_F(DemoAccount, SignsInAndSynchronisesEndToEnd) {
    const std::string state = (folder_.Path() / "standin").string();
    auto service =
        std::make_unique<StandinProcess>(std::vector<std::string>{"--folder", state, "--demo"});
    EXPECT_EQ(service->DemoLine(), "Demo account: demo, password tomel2013");
    UseSettings(*service);
    const std::string api = PortOf(service->Settings().at("TOMEL_SERVICE_API_BASE"));
    const std::string pages = PortOf(service->Settings().at("TOMEL_ACCOUNT_BASE"));

    EXPECT_FALSE(SignIn("demo", "wrong").IsOk());
    const MCServiceReply login = SignIn("demo", "tomel2013");
    ASSERT_TRUE(login.IsOk());
    const Json::Value& account = login.Member("data");
    const std::wstring userId = JsonText(account, "uid");
    {
        ProgramRun run(db_, W(folder_.Path().string()));
        run.user.SetUser(JsonText(account, "username"), JsonText(account, "loginkey"), userId, 0, 0,
                         0);
        run.chain.Start();
        run.WaitIdle();
        std::vector<MCCategoryRecord> categories;
        db_.GetCategories(categories);
        EXPECT_EQ(categories.size(), 2u);
        EXPECT_EQ(Local(false), (std::vector<std::wstring>{L"1001", L"1003", L"2001"}));
        EXPECT_EQ(Local(true), (std::vector<std::wstring>{L"1001", L"2001"}));
        EXPECT_EQ(run.flags.Bits(), 7u);

        // A new category and a book read: both reach the service at once.
        run.queue.SyncCategory(L"", kSyncAddCategory, {L"cat-new", L"历史", 2});
        MCBookRecord book;
        ASSERT_TRUE(db_.GetBook(L"fxgbk", L"1003", book));
        book.ReadChapterName = L"第三章 夜行";
        const std::wstring previous = book.ID;
        book.ID = L"after-read-1";
        db_.SaveBook(book);
        EXPECT_TRUE(run.queue.SyncBook(previous, L"", kSyncModifyHistory, book));
        run.WaitIdle();

        // The service goes away: the next changes go back into the queue.
        service.reset();
        for (const wchar_t* chapter : {L"第一章", L"第二章"}) {
            book.ReadChapterName = chapter;
            EXPECT_TRUE(run.queue.SyncBook(book.ID, L"", kSyncModifyHistory, book));
            run.WaitIdle();
        }
        std::vector<MCSyncBookRecord> queued;
        db_.GetSyncBooks(queued);
        ASSERT_EQ(queued.size(), 2u);
        EXPECT_EQ(queued[0].Book.ReadChapterName, L"第一章");
        EXPECT_EQ(queued[1].Book.ReadChapterName, L"第二章");
    }
    // The service is back; the next start of the program sends the queue.
    service = std::make_unique<StandinProcess>(
        std::vector<std::string>{"--folder", state, "--port", api, "--page-port", pages});
    ASSERT_FALSE(service->Settings().empty());
    UseSettings(*service);
    {
        ProgramRun run(db_, W(folder_.Path().string()));
        EXPECT_TRUE(run.user.Load());
        run.chain.Start();
        run.WaitIdle();
        std::vector<MCSyncBookRecord> queued;
        db_.GetSyncBooks(queued);
        EXPECT_TRUE(queued.empty());
    }
    // What the service holds now, read as the program reads it.
    MCServiceReply history;
    {
        MCWinHttp request;
        request.SetAutoFinish(false);
        request.SetHostTag(W(service->Settings().at("TOMEL_HOST_TAG")));
        ASSERT_TRUE(request.Run(GetHistoryUrl(userId), std::wstring()));
        ASSERT_TRUE(history.Parse(request.GetBodyText()));
    }
    std::wstring chapter;
    for (const Json::Value* r : JsonElements(history.Root(), "data")) {
        if (JsonText(*r, "bookid") == L"1003") chapter = JsonText(*r, "lastchaptertitle");
    }
    EXPECT_EQ(chapter, L"第二章");  // the last of the queued changes
    MCServiceReply categories;
    {
        MCWinHttp request;
        request.SetAutoFinish(false);
        request.SetHostTag(W(service->Settings().at("TOMEL_HOST_TAG")));
        ASSERT_TRUE(request.Run(GetCategoryUrl(userId), std::wstring()));
        ASSERT_TRUE(categories.Parse(request.GetBodyText()));
    }
    EXPECT_EQ(JsonElements(categories.Root(), "data").size(), 3u);
}

}  // namespace
}  // namespace Korvane
