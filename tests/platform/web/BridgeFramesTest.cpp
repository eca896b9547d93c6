// Frames inside our own pages never reach the program, whatever they try.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/web/WebTestUtil.h"

namespace Korvane::webtest {
namespace {

using platform::ScriptValue;

bool IsAttack(const std::vector<ScriptValue>& report) {
    return !report.empty() && report[0].text.rfind(L"attack:", 0) == 0;
}

// A frame inside one of our file pages that knows the page's key tries every
// way it has to call the program (attack.js): by hand, with fetch, a beacon,
// through the page's window.external, from a worker, from a frame of its own
// with an address of no origin, and with a form into itself or into the page.
// A sandboxed frame's requests carry the same origin as the file page's
// ("null"), and so do those of a frame of no origin inside any frame. None
// gets an answer, the program is never called for it, the page stays and
// keeps its own bridge.
TEST_F(WebTest, FramesInsideOurPageNeverReachTheProgram) {
    PageServer server;
    const std::wstring code = platform::Utf8ToWide(ReadFixture("attack.js"));
    struct Case {
        const char* frame;
        std::wstring url;  // empty: the page writes the frame's document
        const wchar_t* sandbox;
    };
    const wchar_t* mayMoveThePage = L"allow-scripts allow-forms allow-top-navigation";
    const Case cases[] = {
        {"sandboxed, written by the page", L"", L"allow-scripts"},
        {"sandboxed, of another site", server.Url("attack.html"), L"allow-scripts"},
        {"of another site, not sandboxed", server.Url("attack.html"), L"none"},
        {"sandboxed, posting into the page", server.Url("attack.html#top"), mayMoveThePage},
    };
    const char* ways[] = {"xhr", "own-key", "fetch", "beacon", "parent", "worker", "nested"};
    TestBrowser& b = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        ASSERT_TRUE(Load(b, PageUrl("framed.html")));
        b.reports.clear();
        ASSERT_EQ(Call(b, L"addFrame", {c.sandbox, c.url, code}), UI_S_OK);
        // The page reports what the frame got when all its ways answered;
        // its form comes after that.
        const auto fromFrame = [&] {
            return std::find_if(b.reports.begin(), b.reports.end(), [](const auto& r) {
                return r.size() == 2 && r[0].text == L"frame";
            });
        };
        ASSERT_TRUE(PumpUntil([&] { return fromFrame() != b.reports.end(); }));
        const std::string got = TestBrowser::Narrow(fromFrame()->at(1).text);
        PumpFor(1500);
        for (const char* way : ways) {
            EXPECT_NE(got.find("\"" + std::string(way) + "\":\"blocked\""), std::string::npos)
                << way << " got " << got;
        }
        EXPECT_TRUE(std::none_of(b.reports.begin(), b.reports.end(), IsAttack));
        EXPECT_EQ(b.GetLocationUrl(), PageUrl("framed.html"));
        b.reports.clear();
        ASSERT_EQ(Call(b, L"report", {L"still"}), UI_S_OK);
        EXPECT_EQ(b.reports,
                  std::vector<std::vector<ScriptValue>>{{ScriptValue::FromText(L"still")}});
    }
}

}  // namespace
}  // namespace Korvane::webtest
