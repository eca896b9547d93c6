// The end of the engine's page process: reported to the view's owner, the
// page gone until the view loads again, and nothing of the view left
// waiting for the process that ended.
#include <unistd.h>
#include <webkit2/webkit2.h>

#include "platform/gui/NativeHost.h"
#include "platform/web/WebTestUtil.h"
#include "support/EngineProcesses.h"

namespace Korvane::webtest {
namespace {

using platform::EngineEnd;
using platform::ScriptValue;

// Ends the view's page process: killed as a crash ends it, or by the
// engine's own call.
enum class Ending { Kill, Api };

void EndEngine(TestBrowser& b, Ending how) {
    if (how == Ending::Kill) {
        std::vector<pid_t> running;
        PumpUntil(
            [&] { return !(running = testsupport::SettledWebProcessesOf(getpid())).empty(); });
        EXPECT_GT(testsupport::KillProcesses(running), 0) << "no page process";
        return;
    }
    webkit_web_view_terminate_web_process(
        WEBKIT_WEB_VIEW(platform::GetNativeWidget(b.GetHostWindow())));
}

TEST_F(WebTest, TheEndOfThePageProcessIsReportedAndALoadBringsThePageBack) {
    const struct {
        Ending how;
        EngineEnd reported;
    } cases[] = {{Ending::Kill, EngineEnd::Crashed}, {Ending::Api, EngineEnd::Ended}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how == Ending::Kill ? "killed" : "ended by the engine's call");
        TestBrowser& b = Open();
        ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
        ASSERT_TRUE(b.HasDocument());
        EndEngine(b, c.how);
        ASSERT_TRUE(PumpUntil([&] { return !b.engineEnds.empty(); }, 20000));
        EXPECT_EQ(b.engineEnds, std::vector<EngineEnd>{c.reported});
        // The page is gone: nothing is called in it.
        EXPECT_FALSE(b.HasDocument());
        EXPECT_EQ(b.CallScriptFunction(L"report", {L"x"}), UI_E_NOTIMPL);
        // A reload starts a new process with the page, whose bridge answers.
        const int documents = b.documents;
        b.Reload();
        ASSERT_TRUE(PumpUntil([&] { return b.documents > documents; }, 20000))
            << ::testing::PrintToString(b.log);
        b.reports.clear();
        ASSERT_EQ(Call(b, L"report", {L"back"}), UI_S_OK);
        ASSERT_EQ(b.reports.size(), 1u);
        EXPECT_EQ(b.reports[0].at(0), ScriptValue::FromText(L"back"));
        EXPECT_EQ(b.engineEnds.size(), 1u);
        platform::DestroyWindow(window_->GetHWND());
        PumpFor(50);
        window_.reset();
    }
}

// A page function still running when the process ends reports a failure:
// whoever waits for its answer is not left waiting.
TEST_F(WebTest, APageFunctionRunningWhenTheProcessEndsFails) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    auto answer = std::make_shared<testsupport::ScriptAnswer>();
    ASSERT_EQ(b.CallScriptFunction(L"eval", {L"for (;;) {}"},
                                   [answer](std::int32_t r, const ZRScriptValue& v) {
                                       answer->result = r;
                                       answer->value = v;
                                       answer->arrived = true;
                                   }),
              UI_S_OK);
    PumpFor(300);
    ASSERT_FALSE(answer->arrived);
    EndEngine(b, Ending::Kill);
    ASSERT_TRUE(PumpUntil([&] { return answer->arrived; }, 20000));
    EXPECT_EQ(answer->result, UI_E_FAIL);
    EXPECT_TRUE(PumpUntil([&] { return !b.engineEnds.empty(); }, 20000));
}

// The process ends while the program answers one of its page's bridge calls
// (a handler that waits in a message loop of its own, as a question to the
// user does): the answer goes nowhere, and the view loads and answers its
// next page.
TEST_F(WebTest, TheProcessEndingDuringABridgeCallLeavesNothingWaiting) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    bool ended = false;
    b.onInvoke = [&](int id) {
        if (id != TestBrowser::kEcho || ended) return;
        EndEngine(b, Ending::Kill);
        PumpUntil([&] { return !b.engineEnds.empty(); }, 20000);
        ended = true;
    };
    b.answers[TestBrowser::kEcho] = ScriptValue::FromText(L"late");
    const auto answer = testsupport::CallScriptAndWait(b, L"echo", {L"now"}, 20000);
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(ended);
    EXPECT_EQ(b.engineEnds.size(), 1u);
    EXPECT_FALSE(b.HasDocument());
    const int documents = b.documents;
    b.Reload();
    ASSERT_TRUE(PumpUntil([&] { return b.documents > documents; }, 20000));
    b.reports.clear();
    ASSERT_EQ(Call(b, L"echo", {L"again"}), UI_S_OK);
    ASSERT_EQ(b.reports.size(), 1u);
    EXPECT_EQ(b.reports[0].at(0), ScriptValue::FromText(L"different"));
    EXPECT_EQ(b.reports[0].at(1), ScriptValue::FromText(L"late"));
}

}  // namespace
}  // namespace Korvane::webtest
