// New windows that pages ask for: the desktop's browser starts only for a
// click of the user's, once for each click, from whatever frame; a page's
// script alone (while it loads, from a timer, a click it makes itself)
// starts nothing, whether the page is ours or not.
#include <chrono>
#include <string>
#include <vector>

#include "platform/web/WebTestUtil.h"
#include "support/DesktopHandler.h"

namespace Korvane::webtest {
namespace {

// An address as one parameter of another's query.
std::wstring Escaped(const std::wstring& address) {
    static const char* hex = "0123456789ABCDEF";
    std::wstring out;
    for (const wchar_t c : address) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) {
            out += c;
        } else {
            out += L'%';
            out += static_cast<wchar_t>(hex[(c >> 4) & 15]);
            out += static_cast<wchar_t>(hex[c & 15]);
        }
    }
    return out;
}

// The desktop of this test program: its browser handles http and https.
const testsupport::DesktopHandler& g_desktop = testsupport::DesktopHandler::ForProcess();

class Popups : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        if (IsSkipped()) return;
        platform::SetOutsideOpener([this](const std::string& uri) { opened_.push_back(uri); });
    }

    // Loads a page and waits until it (or its frame) says in its title that
    // it has asked for its windows.
    void LoadAndWait(TestBrowser& b, const std::wstring& url, const std::wstring& title) {
        b.title.clear();
        ASSERT_TRUE(Load(b, url));
        ASSERT_TRUE(PumpUntil([&] { return b.title == title; })) << TestBrowser::Narrow(b.title);
        PumpFor(500);
    }

    // Clicks with the real pointer at a point of the view.
    void ClickAt(TestBrowser& b, int x, int y) {
        platform::Rect frame;
        ASSERT_TRUE(platform::GetWindowRect(window_->GetHWND(), &frame));
        testsupport::Xdo(
            testsupport::At(frame.left + b.GetPos().left + x, frame.top + b.GetPos().top + y) +
            " click 1");
    }

    // Clicks the middle of an element of the top page.
    void Click(TestBrowser& b, const wchar_t* selector) {
        platform::Rect frame;
        ASSERT_TRUE(platform::GetWindowRect(window_->GetHWND(), &frame));
        ASSERT_TRUE(testsupport::ClickPageElement(b, frame.left + b.GetPos().left,
                                                  frame.top + b.GetPos().top, selector));
    }

    // Clicks the button whose handler asks for five windows and waits until
    // it has, then a while for anything that would follow. Tells whether the
    // first request came within the click's time.
    bool ClickFive(TestBrowser& b) {
        EXPECT_EQ(testsupport::EvalScriptText(b, L"document.title = 'clicking'"), L"clicking");
        EXPECT_TRUE(PumpUntil([&] { return b.title == L"clicking"; }));
        const PressClock press;
        Click(b, L"#five");
        EXPECT_TRUE(PumpUntil([&] { return b.title == L"click done"; }, 10000));
        PumpFor(500);
        return press.InTime(b);
    }

    // The program calls a page function that asks for one window, and waits
    // until the page has asked, then a while for anything that would follow.
    void OpenFromTheProgram(TestBrowser& b) {
        b.title.clear();
        testsupport::EvalScriptText(b, L"openMany(1, 'program')");
        ASSERT_TRUE(PumpUntil([&] { return b.title == L"program done"; }));
        PumpFor(500);
    }

    // A click on the page's link opens its one window.
    void ExpectLinkOpens(TestBrowser& b) {
        opened_.clear();
        const PressClock press;
        Click(b, L"#link");
        ASSERT_TRUE(PumpUntil([&] { return press.Asked(b); }, 10000));
        PumpFor(500);
        ExpectHandedOut(opened_, {"http://example.invalid/link.html"}, press.InTime(b));
    }

    std::vector<std::string> opened_;
    PageServer site_;   // a site that is not ours
    PageServer other_;  // another one, framed in pages
};

TEST_F(Popups, APageScriptAloneOpensNothing) {
    struct Case {
        const char* what;
        std::wstring url;
        std::wstring title;  // the page's word that it has asked
    };
    const Case cases[] = {
        {"our page, while it loads", PageUrl("popups.html?load=10"), L"load done"},
        {"our page, from a timer", PageUrl("popups.html?timer=5"), L"timer done"},
        {"our page, clicks it makes itself", PageUrl("popups.html?synthesised=3"),
         L"synthesised done"},
        {"a site's page, while it loads", site_.Url("popups.html?load=10"), L"load done"},
        {"a frame of another site in a site's page",
         site_.Url("popups.html?frame=" +
                   platform::WideToUtf8(Escaped(other_.Url("popups.html?load=10")))),
         L"frame load done"},
        {"a frame of another site in our page, from a timer",
         PageUrl("popups.html") + L"?frame=" + Escaped(other_.Url("popups.html?timer=5")),
         L"frame timer done"},
        {"a frame of another site, clicks it makes itself",
         PageUrl("popups.html") + L"?frame=" + Escaped(other_.Url("popups.html?synthesised=3")),
         L"frame synthesised done"},
    };
    TestBrowser& b = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadAndWait(b, c.url, c.title);
        EXPECT_TRUE(opened_.empty()) << opened_.front();
        EXPECT_TRUE(b.newWindows.empty()) << b.newWindows.front();
        opened_.clear();
    }
    // The view still lets a click of the user's through.
    ASSERT_TRUE(Load(b, PageUrl("popups.html")));
    ExpectLinkOpens(b);
}

// Without an opener of the test's, a link's window goes where the programs'
// other addresses go: the desktop's browser, once.
TEST_F(Popups, ALinksWindowReachesTheDesktopsBrowser) {
    platform::SetOutsideOpener({});
    g_desktop.Clear();
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("popups.html")));
    const PressClock press;
    Click(b, L"#link");
    ASSERT_TRUE(PumpUntil([&] { return press.Asked(b); }, 10000));
    if (press.InTime(b)) {
        ASSERT_TRUE(PumpUntil([&] { return !g_desktop.Received().empty(); }, 10000));
    }
    PumpFor(500);
    ExpectHandedOut(g_desktop.Received(), {"browser http://example.invalid/link.html"},
                    press.InTime(b));
}

// One click whose handler asks for five windows opens the first only; each
// click opens one more; a click that loads a page asking for windows while
// it loads opens none.
TEST_F(Popups, AClickOpensOneWindow) {
    for (const std::wstring& url : {PageUrl("popups.html"), site_.Url("popups.html")}) {
        SCOPED_TRACE(TestBrowser::Narrow(url));
        opened_.clear();
        TestBrowser& b = Open();
        ASSERT_TRUE(Load(b, url));
        bool inTime = ClickFive(b);
        EXPECT_EQ(b.newWindows.size(), 5u);  // the owner hears of each
        ExpectHandedOut(opened_, {"http://example.invalid/click0.html"}, inTime);

        opened_.clear();
        inTime = ClickFive(b);
        ExpectHandedOut(opened_, {"http://example.invalid/click0.html"}, inTime);

        const std::size_t before = opened_.size();
        b.title.clear();
        Click(b, L"#next");
        ASSERT_TRUE(PumpUntil([&] { return b.title == L"load done"; }));
        PumpFor(500);
        EXPECT_EQ(opened_.size(), before);
    }
}

// A click that opens nothing (into the page's text) leaves no right to open
// a window later: the engine counts a page function the program calls as
// the user's doing, but once the click has expired such a function opens
// nothing. A click on a link still opens its one window.
TEST_F(Popups, AClickThatOpensNothingExpires) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("popups.html")));
    Click(b, L"#text");
    PumpFor(7000);  // well past the click's five seconds
    OpenFromTheProgram(b);
    EXPECT_TRUE(opened_.empty()) << opened_.front();
    ExpectLinkOpens(b);
}

// A new page takes away the right of a click made in the one before it,
// however soon a page function the program calls asks for a window.
TEST_F(Popups, ANewPageTakesAClickAway) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("popups.html")));
    const auto clicked = std::chrono::steady_clock::now();
    Click(b, L"#text");
    ASSERT_TRUE(Load(b, site_.Url("popups.html")));
    OpenFromTheProgram(b);
    EXPECT_TRUE(opened_.empty()) << opened_.front();
    // Within the click's time, so that the new page alone took it away.
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(5));
    ExpectLinkOpens(b);
}

// A click in a frame of another site is a click of the user's too.
TEST_F(Popups, AClickInAFrameOfAnotherSiteOpensOneWindow) {
    TestBrowser& b = Open();
    LoadAndWait(b, PageUrl("popups.html") + L"?frame=" + Escaped(other_.Url("popups.html?ready=1")),
                L"frame ready");
    // The frame's button, 150 and 90 pixels into the frame.
    const std::wstring at = testsupport::EvalScriptText(
        b,
        L"(function () { var r = document.querySelector('iframe').getBoundingClientRect();"
        L" return Math.round(r.left + 150) + ' ' + Math.round(r.top + 90); })()");
    const std::size_t blank = at.find(L' ');
    ASSERT_NE(blank, std::wstring::npos);
    b.title.clear();
    ClickAt(b, std::stoi(at.substr(0, blank)), std::stoi(at.substr(blank + 1)));
    ASSERT_TRUE(PumpUntil([&] { return b.title == L"frame click done"; }, 10000));
    PumpFor(500);
    EXPECT_EQ(opened_, std::vector<std::string>{"http://example.invalid/click0.html"});
}

}  // namespace
}  // namespace Korvane::webtest
