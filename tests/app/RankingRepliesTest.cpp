// The ranking's replies as the page receives them from the program's request
// (gotoUrl), served by a real HTTP server: one entry that cannot be read as it
// stands leaves its neighbours, half a surrogate pair reads as U+FFFD, an
// entry nested past the bound reads as null (the page leaves it out), a
// number past a double's range reads as the largest double, and every reply
// ends its request; a reply that is no JSON is a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/web/MCPageRequest.h"
#include "platform/core/JsonParse.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace Korvane {
namespace {

std::string Nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(RankingReplies, TheRankingKeepsEveryEntryItCanRead) {
    ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
    std::mutex mutex;
    std::string body;
    tomel_test::TestServer server;
    server.Http().Get("/pc/page/rank", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> guard(mutex);
        res.set_content(body, "application/json");
    });
    server.Start();
    tomel_test::ScopedEnv api("TOMEL_SERVICE_API_BASE", server.Base());

    struct Case {
        const char* what;
        std::string entry;
        std::wstring read;  // the entry as the page receives it
    };
    const std::string deep =
        R"({"book_name":"深","x":)" + Nested(platform::kJsonMaxDepth - 2) + "}";
    const Case cases[] = {
        {"half a pair", R"({"book_name":"\ud800断"})", L"{\"book_name\":\"\uFFFD断\"}"},
        {"a high half before another escape", R"({"book_name":"\ud800\u0041"})",
         L"{\"book_name\":\"\uFFFDA\"}"},
        {"a low half alone", R"({"book_name":"x\udc00"})", L"{\"book_name\":\"x\uFFFD\"}"},
        {"past the bound", deep, L"null"},
        {"1001 deep", Nested(1001), L"null"},
        {"100000 deep, in an object", R"({"book_name":"深","x":)" + Nested(100000) + "}", L"null"},
        {"a number past a double's range", R"({"book_name":"数","n":1e999})",
         L"{\"book_name\":\"数\",\"n\":1.7976931348623157e+308}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> guard(mutex);
            body = R"({"list":"hot","books":[{"book_name":"剑来"},)" + c.entry +
                   R"(,{"book_name":"雪中悍刀行"}]})";
        }
        MCPageRequest request;
        std::vector<std::wstring> heard;
        request.OnReply([&heard](const std::wstring& reply) { heard.push_back(reply); });
        request.Send(L"/pc/page/rank?list=hot");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((request.IsRunning() || heard.empty()) && std::chrono::steady_clock::now() < end) {
            testsupport::PumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(request.IsRunning());
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], L"{\"books\":[{\"book_name\":\"剑来\"}," + c.read +
                                L",{\"book_name\":\"雪中悍刀行\"}],\"list\":\"hot\"}");
    }
    platform::ShutdownWindowSystem();
}

// A status-200 reply the program cannot read as JSON (a network's login page
// in the service's place, a cut reply) is a failure: the page hears the
// path through its failure handler, never an empty reply.
TEST(RankingReplies, AReplyThatIsNoJsonIsAFailure) {
    ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
    std::mutex mutex;
    std::string body;
    tomel_test::TestServer server;
    server.Http().Get("/pc/page/rank", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> guard(mutex);
        res.set_content(body, "text/html; charset=utf-8");
    });
    server.Start();
    tomel_test::ScopedEnv api("TOMEL_SERVICE_API_BASE", server.Base());

    const char* bodies[] = {
        "<!DOCTYPE html><html><head><title>登录</title></head><body>请先登录网络</body></html>",
        "",
        R"({"list":"hot","books":[{"book_name":"剑来"})",
    };
    for (const char* b : bodies) {
        SCOPED_TRACE(b);
        {
            std::lock_guard<std::mutex> guard(mutex);
            body = b;
        }
        MCPageRequest request;
        std::vector<std::wstring> heard;
        request.OnReply(
            [&heard](const std::wstring& reply) { heard.push_back(L"reply " + reply); });
        request.OnFailure(
            [&heard](const std::wstring& path) { heard.push_back(L"failed " + path); });
        request.Send(L"/pc/page/rank?list=new");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((request.IsRunning() || heard.empty()) && std::chrono::steady_clock::now() < end) {
            testsupport::PumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(heard, std::vector<std::wstring>{L"failed /pc/page/rank?list=new"});
        EXPECT_TRUE(request.ReplyText().empty());
    }
    platform::ShutdownWindowSystem();
}

}  // namespace
}  // namespace Korvane
