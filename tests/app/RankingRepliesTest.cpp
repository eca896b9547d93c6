// The ranking's replies as the page receives them from the program's request
// (gotoUrl), served by a real HTTP server: one entry that cannot be read as it
// stands leaves its neighbours, half a surrogate pair reads as U+FFFD, an
// entry nested past the bound reads as null (the page leaves it out), a
// number past a double's range reads as the largest double, and every reply
// ends its request; a reply that is no JSON, or past the bounds of every
// service reply, is a failure.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/web/MCPageRequest.h"
#include "platform/core/JsonParse.h"
#include "platform/gui/Window.h"
#include "service/MCServiceReply.h"
#include "support/OffscreenUi.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace Korvane {
namespace {

std::string Nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// The service's ranking address on 127.0.0.1, answering with `Body` in the
// content type it was made with; the window system runs offscreen meanwhile.
class RankService {
public:
    explicit RankService(const char* contentType) {
        platform::InitWindowSystem(platform::WindowBackend::Offscreen);
        server_.Http().Get("/pc/page/rank",
                           [this, contentType](const httplib::Request&, httplib::Response& res) {
                               std::lock_guard<std::mutex> guard(mutex_);
                               res.set_content(body_, contentType);
                           });
        server_.Start();
        api_ = std::make_unique<tomel_test::ScopedEnv>("TOMEL_SERVICE_API_BASE", server_.Base());
    }
    ~RankService() { platform::ShutdownWindowSystem(); }
    void SetBody(std::string body) {
        std::lock_guard<std::mutex> guard(mutex_);
        body_ = std::move(body);
    }

private:
    std::mutex mutex_;
    std::string body_;
    tomel_test::TestServer server_;
    std::unique_ptr<tomel_test::ScopedEnv> api_;
};

// Sends `path` and pumps until the request has ended and been heard.
void SendAndWait(MCPageRequest& request, const std::wstring& path,
                 const std::vector<std::wstring>& heard) {
    request.Send(path);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((request.IsRunning() || heard.empty()) && std::chrono::steady_clock::now() < end) {
        testsupport::PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(RankingReplies, TheRankingKeepsEveryEntryItCanRead) {
    RankService service("application/json");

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
        service.SetBody(R"({"list":"hot","books":[{"book_name":"剑来"},)" + c.entry +
                        R"(,{"book_name":"雪中悍刀行"}]})");
        MCPageRequest request;
        std::vector<std::wstring> heard;
        request.OnReply([&heard](const std::wstring& reply) { heard.push_back(reply); });
        SendAndWait(request, L"/pc/page/rank?list=hot", heard);
        EXPECT_FALSE(request.IsRunning());
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], L"{\"books\":[{\"book_name\":\"剑来\"}," + c.read +
                                L",{\"book_name\":\"雪中悍刀行\"}],\"list\":\"hot\"}");
    }
}

// A status-200 reply the program cannot read as JSON (a network's login page
// in the service's place, a cut reply) is a failure: the page hears the
// path through its failure handler, never an empty reply.
TEST(RankingReplies, AReplyThatIsNoJsonIsAFailure) {
    RankService service("text/html; charset=utf-8");

    const char* bodies[] = {
        "<!DOCTYPE html><html><head><title>登录</title></head><body>请先登录网络</body></html>",
        "",
        R"({"list":"hot","books":[{"book_name":"剑来"})",
    };
    for (const char* b : bodies) {
        SCOPED_TRACE(b);
        service.SetBody(b);
        MCPageRequest request;
        std::vector<std::wstring> heard;
        request.OnReply(
            [&heard](const std::wstring& reply) { heard.push_back(L"reply " + reply); });
        request.OnFailure(
            [&heard](const std::wstring& path) { heard.push_back(L"failed " + path); });
        SendAndWait(request, L"/pc/page/rank?list=new", heard);
        EXPECT_EQ(heard, std::vector<std::wstring>{L"failed /pc/page/rank?list=new"});
        EXPECT_TRUE(request.ReplyText().empty());
    }
}

// A reply past the bounds of every service reply, in bytes or in elements,
// is the list's failure before it is parsed; one at the bounds is taken. The
// elements count as the parser reads them: a quote in a comment opens no
// text that would hide the commas after it.
TEST(RankingReplies, AReplyPastTheServiceBoundsIsAFailure) {
    RankService service("application/json");

    const std::string list = R"({"list":"hot","books":[{"book_name":"剑来"}]})";
    const std::wstring read = L"{\"books\":[{\"book_name\":\"剑来\"}],\"list\":\"hot\"}";
    // `list` holds 4 elements: its two objects, its list and the comma
    // between its members. Each entry added is one more.
    auto withEntries = [](std::size_t elements, const char* entry) {
        std::string body = R"({"list":"hot","books":[{"book_name":"剑来"})";
        for (std::size_t i = 4; i < elements; ++i) body += entry;
        return body + "]}";
    };
    auto padded = [&list](std::size_t bytes) {
        return list + std::string(bytes - list.size(), ' ');
    };
    std::wstring atBound = L"{\"books\":[{\"book_name\":\"剑来\"}";
    for (std::size_t i = 4; i < kMaxReplyElements; ++i) atBound += L",0";
    atBound += L"],\"list\":\"hot\"}";
    struct Case {
        const char* what;
        std::string body;
        std::wstring read;  // empty: the list's failure
    };
    const Case cases[] = {
        {"bytes at the bound", padded(kMaxReplyBytes), read},
        {"a byte past the bound", padded(kMaxReplyBytes + 1), L""},
        {"elements at the bound", withEntries(kMaxReplyElements, R"(,/*"*/0)"), atBound},
        {"an element past the bound", withEntries(kMaxReplyElements + 1, R"(,/*"*/0)"), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.SetBody(c.body);
        MCPageRequest request;
        std::vector<std::wstring> heard;
        request.OnReply([&heard](const std::wstring& reply) { heard.push_back(reply); });
        request.OnFailure(
            [&heard](const std::wstring& path) { heard.push_back(L"failed " + path); });
        SendAndWait(request, L"/pc/page/rank?list=hot", heard);
        ASSERT_EQ(heard.size(), 1u);
        // What was heard is named by its start and length: a reply may be
        // a megabyte long.
        const std::wstring start = heard[0].substr(0, 40);
        if (c.read.empty()) {
            EXPECT_TRUE(heard[0] == L"failed /pc/page/rank?list=hot")
                << "heard " << heard[0].size() << " characters: " << start;
            EXPECT_TRUE(request.ReplyText().empty());
        } else {
            EXPECT_TRUE(heard[0] == c.read)
                << "heard " << heard[0].size() << " characters: " << start;
        }
    }
}

}  // namespace
}  // namespace Korvane
