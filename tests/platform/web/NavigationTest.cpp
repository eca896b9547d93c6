// Navigation, the browser events and the host settings on a real view.
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "platform/gui/NativeHost.h"
#include "platform/web/WebTestUtil.h"

namespace Korvane::webtest {
namespace {

using platform::ScriptValue;

// F5 as the message loop meets it: a key message of the view's window while
// the view has the focus.
void PressF5(TestBrowser& b) {
    b.SetFocus();
    PumpFor(50);
    ASSERT_EQ(platform::GetFocus(), b.GetHostWindow());
    platform::PostMessage(b.GetHostWindow(), platform::WM_KEYDOWN, platform::VK_F1 + 4, 0);
    platform::PostMessage(b.GetHostWindow(), platform::WM_KEYUP, platform::VK_F1 + 4, 0);
}

TEST_F(WebTest, ALoadReportsItsStepsAndTheLocation) {
    TestBrowser& b = Open();
    const std::wstring url = PageUrl("bridge.html");
    ASSERT_TRUE(Load(b, url));
    const std::string u = TestBrowser::Narrow(url);
    const std::vector<std::string> expected = {"before " + u, "navigated " + u, "document " + u};
    EXPECT_EQ(b.log, expected);
    EXPECT_EQ(b.GetLocationUrl(), url);
    PumpUntil([&] { return !b.title.empty(); });
    EXPECT_EQ(b.title, L"allowed");
    EXPECT_EQ(b.progressMax, 10000);
    EXPECT_EQ(b.lastProgress, 10000);
    EXPECT_EQ(b.GetNavigateError(), 0);
    // A second page: back becomes possible.
    ASSERT_TRUE(Load(b, PageUrl("child.html")));
    EXPECT_TRUE(b.commands[CSC_NAVIGATEBACK]);
    EXPECT_FALSE(b.commands[CSC_NAVIGATEFORWARD]);
}

TEST_F(WebTest, AnAbsolutePathIsShownAsItsFile) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, platform::Utf8ToWide((pages_ / "child.html").string())));
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("child.html"));
}

TEST_F(WebTest, DocumentCompleteComesOncePerTopFrameLoad) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("frames.html")));
    PumpFor(500);  // the frames have loaded by now
    EXPECT_EQ(b.documents, 1);
    // F5 in the focused view reloads: one more document.
    PressF5(b);
    ASSERT_TRUE(PumpUntil([&] { return b.documents == 2; }));
    PumpFor(500);
    EXPECT_EQ(b.documents, 2);
}

TEST_F(WebTest, F5CanBeSwitchedOff) {
    TestBrowser& b = Open([](TestBrowser& tb) { tb.SetAttribute(L"enablef5", L"false"); });
    ASSERT_TRUE(Load(b, PageUrl("child.html")));
    PressF5(b);
    PumpFor(700);
    EXPECT_EQ(b.documents, 1);
}

TEST_F(WebTest, ErrorsRaiseNavigateError) {
    PageServer server;
    TestBrowser& b = Open();
    // An HTTP error status: the server's page is still shown.
    b.Navigate(server.Url("missing.html"));
    ASSERT_TRUE(PumpUntil([&] { return !b.errors.empty() && b.documents == 1; }));
    EXPECT_EQ(b.errors, std::vector<long>{404});
    EXPECT_EQ(b.GetNavigateError(), 1);
    // A new navigation clears the flag.
    ASSERT_TRUE(Load(b, PageUrl("child.html")));
    EXPECT_EQ(b.GetNavigateError(), 0);
    // Nobody listens on the port any more.
    const std::wstring gone = server.Url("bridge.html");
    server.Stop();
    b.Navigate(gone);
    ASSERT_TRUE(PumpUntil([&] { return b.errors.size() == 2; }));
    EXPECT_EQ(b.errors[1], platform::kNavigateErrorCannotConnect);
    EXPECT_EQ(b.GetNavigateError(), 1);
    // A missing file of ours.
    b.Navigate(PageUrl("no-such-page.html"));
    ASSERT_TRUE(PumpUntil([&] { return b.errors.size() == 3; }));
    PumpFor(300);
    EXPECT_EQ(b.documents, 2);  // failed loads complete no document
}

TEST_F(WebTest, BeforeNavigateCanCancel) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    b.blockUrl = L"child.html";
    b.log.clear();
    ASSERT_EQ(Call(b, L"go", {PageUrl("child.html")}), UI_S_OK);
    PumpFor(700);
    ASSERT_FALSE(b.log.empty());
    EXPECT_EQ(b.log[0].rfind("before ", 0), 0u);
    EXPECT_EQ(b.log.size(), 1u);
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("bridge.html"));
}

// An address of a scheme the engine does not fetch (a program's own command
// link, a mail link) gets no response from anywhere: it is reported with the
// frame it moves, the page stays, and its failure is no navigate error. A
// page's script that moves to a mail or telephone address hands nothing to
// the desktop (only a click does: MailLinkTest.cpp).
TEST_F(WebTest, AnAddressOfAnUnknownSchemeIsReportedWithItsFrame) {
    std::vector<std::string> opened;
    platform::SetOutsideOpener([&](const std::string& uri) { opened.push_back(uri); });
    TestBrowser& b = Open();
    const std::wstring top = PageUrl("named-frames.html");
    ASSERT_TRUE(Load(b, top));
    ASSERT_TRUE(PumpUntil([&] { return b.log.size() >= 6; }, 5000));
    PumpFor(300);
    b.blockUrl = L"tomelcommand:";
    struct Case {
        const wchar_t* function;  // frameGo moves the page's first frame, topGo the page
        const wchar_t* address;
        const char* reported;
    } const cases[] = {
        {L"frameGo", L"tomelcommand:research", "before tomelcommand:research (frame)"},
        {L"topGo", L"tomelcommand:research", "before tomelcommand:research"},
        // Not cancelled: nothing else happens.
        {L"topGo", L"other:thing", "before other:thing"},
        {L"frameGo", L"mailto:help@example.com", "before mailto:help@example.com (frame)"},
        {L"topGo", L"mailto:help@example.com", "before mailto:help@example.com"},
        {L"topGo", L"tel:+8610123", "before tel:+8610123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TestBrowser::Narrow(std::wstring(c.function) + L" " + c.address));
        b.log.clear();
        opened.clear();
        ASSERT_EQ(Call(b, c.function, {c.address}), UI_S_OK);
        ASSERT_TRUE(PumpUntil([&] { return !b.log.empty(); }, 5000));
        PumpFor(500);
        EXPECT_EQ(b.log, std::vector<std::string>{c.reported});
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(b.GetLocationUrl(), top);
        EXPECT_TRUE(b.errors.empty());
        EXPECT_EQ(b.documents, 1);
    }
}

// A link to a new window, clicked by the user (PopupTest.cpp has the rule).
TEST_F(WebTest, NewWindowsOpenOutsideUnlessCancelled) {
    std::vector<std::string> opened;
    platform::SetOutsideOpener([&](const std::string& uri) { opened.push_back(uri); });
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("popups.html")));
    platform::Rect frame;
    ASSERT_TRUE(platform::GetWindowRect(window_->GetHWND(), &frame));
    const int x = frame.left + b.GetPos().left, y = frame.top + b.GetPos().top;
    const auto beforeClick = std::chrono::steady_clock::now();
    ASSERT_TRUE(testsupport::ClickPageElement(b, x, y, L"#link"));
    ASSERT_TRUE(PumpUntil([&] { return !b.newWindows.empty(); }));
    EXPECT_EQ(b.newWindows[0], "http://example.invalid/link.html");
    EXPECT_EQ(b.newWindowFrom, TestBrowser::Narrow(PageUrl("popups.html")));
    // A press hands one window out within five seconds of it: on a machine
    // so loaded that the engine asked later, the address may stay in.
    if (std::chrono::steady_clock::now() - beforeClick < std::chrono::seconds(5))
        EXPECT_EQ(opened, std::vector<std::string>{"http://example.invalid/link.html"});
    else
        EXPECT_LE(opened.size(), 1u);
    const std::size_t openedByLink = opened.size();
    b.cancelNewWindow = true;
    ASSERT_TRUE(testsupport::ClickPageElement(b, x, y, L"#five"));
    ASSERT_TRUE(PumpUntil([&] { return b.title == L"click done"; }));
    PumpFor(500);
    EXPECT_EQ(opened.size(), openedByLink);
    EXPECT_EQ(b.newWindows.size(), 1u);  // cancelled in the first handler
}

TEST_F(WebTest, ScrollBarsCanBeSwitchedOff) {
    for (bool bars : {true, false}) {
        SCOPED_TRACE(bars);
        TestBrowser& b = Open([bars](TestBrowser& tb) {
            tb.SetAttribute(L"enablescrollbar", bars ? L"true" : L"false");
        });
        ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
        ASSERT_EQ(Call(b, L"overflow", {}), UI_S_OK);
        ASSERT_FALSE(b.reports.empty());
        EXPECT_EQ(b.reports.back().at(0).text == L"hidden", !bars);
        // The page's own script still scrolls it.
        ASSERT_EQ(Call(b, L"scrollState", {L"250"}), UI_S_OK);
        EXPECT_EQ(lastValue_, ScriptValue::FromInt(250));
        platform::DestroyWindow(window_->GetHWND());
        PumpFor(50);
        window_.reset();
    }
}

TEST_F(WebTest, ScriptCallsNeedADocumentAndAFunction) {
    TestBrowser& b = Open();
    EXPECT_EQ(b.CallScriptFunction(L"report", {L"x"}), UI_E_NOTIMPL);
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    EXPECT_EQ(Call(b, L"noSuchFunction", {L"x"}), UI_E_FAIL);
    // A name is never taken as script: it is only looked up.
    EXPECT_EQ(Call(b, L"report(1);report", {L"x"}), UI_E_FAIL);
    EXPECT_TRUE(b.reports.empty());
    EXPECT_EQ(Call(b, L"report", {L"x"}), UI_S_OK);
}

TEST_F(WebTest, LocationIsReadableFromAnotherThread) {
    TestBrowser& b = Open();
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop) {
            const std::wstring url = b.GetLocationUrl();
            if (!url.empty()) {
                EXPECT_EQ(url.rfind(L"file://", 0), 0u);
            }
            ++reads;
        }
    });
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    ASSERT_TRUE(Load(b, PageUrl("child.html")));
    stop = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("child.html"));
}

TEST_F(WebTest, TheViewFollowsTheControl) {
    TestBrowser& b = Open();
    platform::Rect r;
    ASSERT_TRUE(platform::GetClientRect(b.GetHostWindow(), &r));
    // Inside the 3-D border of two pixels on each side.
    EXPECT_EQ(r.right, b.GetPos().right - b.GetPos().left - 4);
    b.SetAttribute(L"enable3dborder", L"false");
    ASSERT_TRUE(platform::GetClientRect(b.GetHostWindow(), &r));
    EXPECT_EQ(r.right, b.GetPos().right - b.GetPos().left);
    b.SetVisible(false);
    EXPECT_FALSE(platform::IsWindowVisible(b.GetHostWindow()));
    b.SetVisible(true);
    EXPECT_TRUE(platform::IsWindowVisible(b.GetHostWindow()));
    // The first paint told the window once.
    PumpFor(200);
    window_->PaintManager().Invalidate();
    PumpFor(200);
    EXPECT_EQ(std::count(window_->notes.begin(), window_->notes.end(), UINOTIFY_SHOWACTIVEX), 1);
}

TEST_F(WebTest, InitAgainKeepsThePage) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("child.html")));
    platform::WebView* view = b.GetWebView();
    b.Init();
    EXPECT_EQ(b.GetWebView(), view);
    EXPECT_TRUE(b.HasDocument());
}

}  // namespace
}  // namespace Korvane::webtest

namespace Korvane::webtest {
namespace {

TEST_F(WebTest, PageFunctionsHandBackTheirValue) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    ASSERT_EQ(Call(b, L"scrollState", {L"300"}), UI_S_OK);
    EXPECT_EQ(lastValue_, ScriptValue::FromInt(300));
    struct Case {
        const wchar_t* kind;
        ScriptValue value;
    };
    const Case cases[] = {
        {L"text", ScriptValue::FromText(L"t\u2028\U0001F600")},
        {L"number", ScriptValue::FromNumber(2.5)},
        {L"boolean", ScriptValue::FromBool(false)},
        {L"null", ScriptValue::MakeNull()},
        {L"none", ScriptValue()},
        {L"object", ScriptValue::FromText(L"obj")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TestBrowser::Narrow(c.kind));
        ASSERT_EQ(Call(b, L"valueOf", {c.kind}), UI_S_OK);
        EXPECT_TRUE(lastValue_ == c.value) << TestBrowser::Narrow(c.kind);
    }
}

}  // namespace
}  // namespace Korvane::webtest

namespace Korvane::webtest {
namespace {

class HostWindow : public testsupport::RootWindow<ZRActiveX> {
public:
    explicit HostWindow(ZRActiveX* c) : RootWindow(c, L"TomelWebHostTestWindow") {}
    void Notify(ZRNotifyMsg&) override {}
};

TEST_F(WebTest, AHostMadeBeforeItsWindowCreatesItsViewAtTheFirstLayout) {
    auto* x = new ZRActiveX;
    // As the layout builder applies attributes: no window yet.
    x->SetAttribute(L"clsid", L"Shell.Explorer.2");
    x->SetAttribute(L"delaycreate", L"false");
    EXPECT_EQ(x->GetWebView(), nullptr);
    HostWindow w(x);
    w.Create(nullptr, L"host", platform::WS_POPUP | platform::WS_VISIBLE, 0, 50, 50, 300, 200);
    ASSERT_TRUE(PumpUntil([&] { return x->GetWebView() != nullptr; }, 3000));
    EXPECT_TRUE(platform::IsWindow(x->GetHostWindow()));
    EXPECT_EQ(x->GetNativeWindow(), x->GetHostWindow());
    platform::DestroyWindow(w.GetHWND());
    PumpFor(50);
}

TEST_F(WebTest, AnObjectThatCannotBeMadeLeavesTheControlEmpty) {
    auto* x = new ZRActiveX;
    x->SetAttribute(L"clsid", kFlashPlayerClsid);
    HostWindow w(x);
    w.Create(nullptr, L"host", platform::WS_POPUP | platform::WS_VISIBLE, 0, 50, 50, 300, 200);
    PumpFor(300);
    EXPECT_TRUE(x->IsCreated());
    EXPECT_EQ(x->GetWebView(), nullptr);
    EXPECT_EQ(x->GetHostWindow(), nullptr);
    platform::DestroyWindow(w.GetHWND());
    PumpFor(50);
}

}  // namespace
}  // namespace Korvane::webtest

namespace Korvane::webtest {
namespace {

TEST_F(WebTest, AHandlerMayLetGoOfTheView) {
    TestBrowser& b = Open();
    b.onNavigated = [&] { b.ReleaseControl(); };
    b.Navigate(PageUrl("child.html"));
    ASSERT_TRUE(PumpUntil([&] { return b.GetWebView() == nullptr; }));
    PumpFor(300);
    EXPECT_EQ(b.documents, 0);
    EXPECT_TRUE(b.commands.empty());
    EXPECT_EQ(b.CallScriptFunction(L"f", {}), UI_E_NOTIMPL);
}

// The view's own page versus its iframes: named, unnamed and srcdoc frames,
// and navigations that the top page starts in a frame or in itself.
TEST_F(WebTest, SubFrameNavigationsAreReportedAsFrames) {
    TestBrowser& b = Open();
    const std::wstring top = PageUrl("named-frames.html");
    ASSERT_TRUE(Load(b, top));
    PumpUntil([&] { return b.log.size() >= 6; }, 5000);
    PumpFor(300);
    auto has = [&](const std::string& line) {
        return std::find(b.log.begin(), b.log.end(), line) != b.log.end();
    };
    const std::string t = TestBrowser::Narrow(top);
    const std::string child = TestBrowser::Narrow(PageUrl("child.html"));
    EXPECT_EQ(b.log[0], "before " + t);
    EXPECT_TRUE(has("before " + child + " (frame)"));
    EXPECT_TRUE(has("before " + child + "?unnamed (frame)"));
    EXPECT_TRUE(has("before about:srcdoc (frame)"));
    EXPECT_EQ(std::count_if(b.log.begin(), b.log.end(),
                            [](const std::string& l) {
                                return l.rfind("before ", 0) == 0 &&
                                       l.find("(frame)") == std::string::npos;
                            }),
              1);

    // The page moves a frame: a frame's navigation, the page stays.
    b.log.clear();
    ASSERT_EQ(Call(b, L"frameGo", {PageUrl("child.html?moved")}), UI_S_OK);
    ASSERT_TRUE(PumpUntil([&] { return !b.log.empty(); }, 5000));
    PumpFor(300);
    EXPECT_EQ(b.log, std::vector<std::string>{"before " + child + "?moved (frame)"});
    // A link into a named frame.
    b.log.clear();
    ASSERT_EQ(Call(b, L"clickInto", {}), UI_S_OK);
    ASSERT_TRUE(PumpUntil([&] { return !b.log.empty(); }, 5000));
    PumpFor(300);
    EXPECT_EQ(b.log, std::vector<std::string>{"before " + child + "?target (frame)"});
    EXPECT_EQ(b.GetLocationUrl(), top);

    // A cancelled frame navigation never shows; the page goes on.
    b.log.clear();
    b.blockUrl = L"?blocked";
    ASSERT_EQ(Call(b, L"frameGo", {PageUrl("child.html?blocked")}), UI_S_OK);
    ASSERT_TRUE(PumpUntil([&] { return !b.log.empty(); }, 5000));
    PumpFor(300);
    ASSERT_EQ(Call(b, L"frameAddress", {}), UI_S_OK);
    EXPECT_EQ(lastValue_.text.find(L"blocked"), std::wstring::npos);

    // The page moves itself: the top frame, once.
    b.log.clear();
    ASSERT_EQ(Call(b, L"topGo", {PageUrl("child.html?top")}), UI_S_OK);
    ASSERT_TRUE(PumpUntil([&] { return b.documents == 2; }));
    const std::vector<std::string> expected = {
        "before " + child + "?top", "navigated " + child + "?top", "document " + child + "?top"};
    EXPECT_EQ(b.log, expected);
}

TEST_F(WebTest, ACancelledNavigateErrorKeepsThePreviousPage) {
    PageServer server;
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("child.html")));
    b.cancelError = true;
    b.Navigate(server.Url("missing.html"));
    ASSERT_TRUE(PumpUntil([&] { return !b.errors.empty(); }));
    PumpFor(500);
    EXPECT_EQ(b.errors, std::vector<long>{404});
    EXPECT_EQ(b.documents, 1);
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("child.html"));
    // Not cancelled: the server's page is shown.
    b.cancelError = false;
    b.Navigate(server.Url("missing.html"));
    ASSERT_TRUE(PumpUntil([&] { return b.documents == 2; }));
    EXPECT_EQ(b.GetLocationUrl(), server.Url("missing.html"));
}

// The engine's network side now and then drops a page's connection as
// cancelled with nobody asking, on a loaded machine also the next try of
// the same address. The view loads the address again, a few times in a
// row: a drop past those is reported as an unreachable page. The engine's
// two signals for such a drop are given here as it gives them.
TEST_F(WebTest, ALoadDroppedAsCancelledIsLoadedAgain) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("bridge.html")));
    auto* view = WEBKIT_WEB_VIEW(platform::GetNativeWidget(b.GetHostWindow()));
    ASSERT_NE(view, nullptr);
    const std::string uri = platform::WideToUtf8(PageUrl("child.html"));
    const auto drop = [&] {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "cancelled");
        gboolean handled = FALSE;
        g_signal_emit_by_name(view, "load-failed", WEBKIT_LOAD_STARTED, uri.c_str(), error,
                              &handled);
        g_error_free(error);
        g_signal_emit_by_name(view, "load-changed", WEBKIT_LOAD_FINISHED);
    };
    const int before = b.documents;
    drop();
    ASSERT_TRUE(PumpUntil([&] { return b.documents > before; }));
    EXPECT_TRUE(b.errors.empty());
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("child.html"));

    // Dropped on each of the view's tries but the last: the page comes.
    const int again = b.documents;
    for (int i = 0; i < 3; ++i) drop();
    ASSERT_TRUE(PumpUntil([&] { return b.documents > again; }));
    EXPECT_TRUE(b.errors.empty());
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("child.html"));

    // Dropped once more than the view tries: reported.
    const int loaded = b.documents;
    for (int i = 0; i < 4; ++i) drop();
    ASSERT_TRUE(PumpUntil([&] { return b.documents > loaded; }));
    EXPECT_EQ(b.errors, std::vector<long>{platform::kNavigateErrorCannotConnect});
}

}  // namespace
}  // namespace Korvane::webtest
