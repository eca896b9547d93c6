// The reading pages in a real web view: the contents page and chapters in
// two themes (screenshots in the test's output folder), chapter text that
// looks like markup shown as text, and the bridge refusing a site's page.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "base/Paths.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/core/Text.h"
#include "reader/ReaderPaths.h"
#include "reader/ReaderTestWorld.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using testing::U;

const std::wstring kSite = L"fxutf";
const std::wstring kBook = L"2001";

// The reader window's part: pages the view asks for are loaded after the
// view's call has returned.
class PageOwner : public testing::RecordingOwner {
public:
    ZRTomelReaderWeb* view = nullptr;
    void OpenPage(const std::wstring& path) override {
        RecordingOwner::OpenPage(path);
        platform::RunOnUiThread([v = view, path] { v->NavigateNow(path); });
    }
    void PostOpenPath(const std::wstring& path) override {
        RecordingOwner::PostOpenPath(path);
        platform::RunOnUiThread([v = view, path] { v->OpenPath(path); });
    }
    void SetListMode(bool list) override {
        RecordingOwner::SetListMode(list);
        view->SetListMode(list);
    }
};

class ReadingPages : public testing::ReaderDisplay {
public:
    void SetUp() override {
        ReaderDisplay::SetUp();
        if (!Started()) return;
        ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
        view = new ZRTomelReaderWeb;
        owner.view = view;
        view->SetOwner(&owner);
        view->SetStoryTexts(L"星河彼岸", L"林深");
        window = std::make_unique<testsupport::RootWindow<ZRTomelReaderWeb>>(view, L"ReaderPages");
        window->Create(nullptr, L"reader", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 0, 1200,
                       800);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] { return view->GetWebView() != nullptr && view->GetPos().right > 0; }, 5000));
    }
    void TearDown() override {
        if (view) view->Shutdown();
        if (window && platform::IsWindow(window->Handle())) {
            platform::DestroyWindow(window->Handle());
        }
        testsupport::Idle(50);
        window.reset();
        EndWindowSystem();
    }

    // Runs script text in the page through its global eval and gives the
    // value as text.
    std::wstring Eval(const std::wstring& script) {
        return testsupport::EvalScriptText(*view, script);
    }
    bool WaitForPage(const wchar_t* page, const std::wstring& ready) {
        return testsupport::PumpUntil(
            [&] {
                return view->GetLocationUrl().find(page) != std::wstring::npos &&
                       Eval(ready) == L"true";
            },
            15000, 50);
    }
    void Screenshot(const std::string& name) {
        testsupport::Idle(300);
        const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
        const std::string folder = out ? out : "/tmp";
        testsupport::RunCommand("import -window root -crop 1200x800+0+0 " + folder + "/" + name +
                                ".png 2>/dev/null");
    }

    // Clicks the page's element with the real pointer, as a reader does.
    bool Click(const std::wstring& selector) {
        platform::Rect frame;
        if (!platform::GetWindowRect(window->Handle(), &frame)) return false;
        return testsupport::ClickPageElement(*view, frame.left + view->GetPos().left,
                                             frame.top + view->GetPos().top, selector);
    }

    // Forgets what the owner was asked so far.
    void Forget() {
        std::lock_guard<std::mutex> lock(owner.mutex);
        owner.calls.clear();
    }

    PageOwner owner;
    ZRTomelReaderWeb* view = nullptr;  // the window's root
    std::unique_ptr<testsupport::RootWindow<ZRTomelReaderWeb>> window;
};

TEST_F(ReadingPages, ContentsThenChaptersInTwoThemes) {
    view->SetListMode(true);
    view->OpenBook(kSite, kBook);
    ASSERT_TRUE(WaitForPage(L"list2.html", L"document.querySelectorAll('li a').length == 6"));
    EXPECT_EQ(Eval(L"document.getElementById('title').textContent"), L"星河彼岸");
    // A chapter name with markup in it is a text.
    EXPECT_EQ(Eval(L"document.querySelectorAll('li a')[4].textContent"),
              L"第五章 <i>回声</i> & \"彼岸\"-->");
    testsupport::Idle(1500);
    Screenshot("reader-contents");

    // A click on a chapter reaches the program through the bridge.
    Eval(L"document.querySelectorAll('li a')[0].click(), 1");
    ASSERT_TRUE(WaitForPage(L"content.html",
                            L"document.getElementById('text').children.length > 1 && "
                            L"document.getElementById('title').textContent.length > 0"));
    EXPECT_EQ(view->GetChapterID(), L"1");
    EXPECT_EQ(Eval(L"document.getElementById('title').textContent"), L"第一章 启航");
    Screenshot("reader-chapter-light");

    // The next chapter through the page's own button.
    Eval(L"document.getElementById('next').click(), 1");
    ASSERT_TRUE(WaitForPage(
        L"content.html", L"document.getElementById('title').textContent.indexOf('第二章') == 0"));
    EXPECT_EQ(view->GetChapterID(), L"2");
    view->SetColorType(L"夜间");
    testsupport::Idle(300);
    EXPECT_NE(Eval(L"document.getElementById('theme').getAttribute('href')").find(L"style_g"),
              std::wstring::npos);
    Screenshot("reader-chapter-night");
    view->SetColorType(L"灰白");
}

TEST_F(ReadingPages, TextThatLooksLikeMarkupIsShownAsText) {
    testing::WriteCachedChapter(
        kSite, kBook, L"3",
        L"<p>&lt;script&gt;document.title='x'&lt;/script&gt;</p><p>\"q\" 'a' &#x2028; end</p>"
        L"<p>&lt;img src=x onerror=alert(1)&gt;</p>");
    view->SetPreferCache(true);
    view->OpenChapter(kSite, kBook, L"3");
    ASSERT_TRUE(
        WaitForPage(L"content.html", L"document.getElementById('text').children.length == 3"));
    EXPECT_EQ(Eval(L"document.querySelectorAll('#text p')[0].textContent"),
              L"<script>document.title='x'</script>");
    EXPECT_EQ(Eval(L"document.querySelectorAll('#text p')[1].textContent"),
              L"\"q\" 'a' \u2028 end");
    EXPECT_EQ(Eval(L"document.querySelectorAll('#text script, #text img').length"), L"0");
    EXPECT_NE(Eval(L"document.title"), L"x");
}

TEST_F(ReadingPages, ASitePageCannotReachTheProgram) {
    httplib::Server server;
    server.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<html><body><script>var r='none';try{window.external.NextPage();r='reached'}"
            "catch(e){r='refused'}document.title=r;</script></body></html>",
            "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    view->SetPreferCache(true);
    testing::WriteCachedChapter(kSite, kBook, L"1", L"t");
    view->OpenChapter(kSite, kBook, L"1");
    ASSERT_TRUE(
        WaitForPage(L"content.html", L"document.getElementById('title').textContent != ''"));
    const std::wstring before = view->GetChapterID();
    view->NavigateNow(
        platform::Utf8ToWide("http://127.0.0.1:" + std::to_string(port) + "/page.html"));
    EXPECT_TRUE(
        testsupport::PumpUntil([&] { return Eval(L"document.title") == L"refused"; }, 15000, 50))
        << U(view->GetLocationUrl()) << " title " << U(Eval(L"document.title"));
    EXPECT_EQ(view->GetChapterID(), before);
    server.stop();
    thread.join();
}

// What a page gets from window.external: the value as text, or "refused"
// when the call throws in the page.
std::wstring External(ReadingPages& t, const std::wstring& expression);

TEST_F(ReadingPages, TheBridgeAnswersOurPageByNameAndRefusesWhatItCannotTake) {
    MCBookDataBase::Instance().SetFontColor(L"FF336699");
    testing::WriteCachedChapter(kSite, kBook, L"2", L"<p>第二章</p>");
    view->SetPreferCache(true);
    view->OpenChapter(kSite, kBook, L"2");
    ASSERT_TRUE(
        WaitForPage(L"content.html", L"document.getElementById('text').textContent == '第二章'"));
    view->SetChapterUrl(L"http://127.0.0.1/c/2.html?a=1&b=二");

    struct Case {
        const wchar_t* expression;  // run in the page
        const wchar_t* value;       // what the page gets
        const char* owner;          // what the owner was asked, or ""
    };
    const Case cases[] = {
        // Names match without case, and over the shorter of the two texts.
        {L"window.external.haveNEXTbutton", L"true", ""},
        {L"window.external.FontColor", L"#336699", ""},
        {L"window.external.RowSpace", L"180", ""},
        {L"window.external.SiteURL", L"http%3A%2F%2F127.0.0.1%2Fc%2F2.html%3Fa%3D1%26b%3D%E4%BA%8C",
         ""},
        {L"window.external.SearchEx('书名', '  作者 ')", L"", "SearchEx 书名+作者"},
        {L"window.external.SearchEx('书名', '  ')", L"", "SearchEx 书名"},
        {L"window.external.ExportBook()", L"", "ExportBook fxutf/2001"},
        {L"window.external.BookGrade()", L"", "BookGrade"},
        {L"window.external.ShowMulu()", L"", "ShowMulu"},
        {L"window.external.QQLogin()", L"", "QQLogin"},
        {L"window.external.DlgCancelX()", L"", "DlgCancel"},  // one letter more
        // A name the table lacks, the name without an operation, and calls
        // whose arguments are missing or of the wrong kind are refused.
        {L"window.external.NoSuchName()", L"refused", ""},
        {L"window.external.AddBookShelf()", L"refused", ""},
        {L"window.external.SearchEx('书名')", L"refused", ""},
        {L"window.external.Browser(3)", L"refused", ""},
        {L"window.external.Login('u', 'k', 'id', 'x', 2, 3, '')", L"refused", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.expression));
        const size_t before = owner.Calls().size();
        EXPECT_EQ(External(*this, c.expression), c.value);
        if (*c.owner) {
            const auto calls = owner.Calls();
            ASSERT_GT(calls.size(), before);
            EXPECT_EQ(calls.back(), c.owner);
        }
    }
    // The previous page by the first four letters of its name.
    EXPECT_EQ(External(*this, L"window.external.Prev()"), L"");
    EXPECT_TRUE(testsupport::PumpUntil([&] { return view->GetChapterID() == L"1"; }, 5000));
}

TEST_F(ReadingPages, TheErrorPageAndALocalFileHaveNoBridge) {
    // The error page: the site cannot give the book's contents.
    view->GetStoryReaderOwner().OnStoryFailed(L"fxnone", L"1", false);
    ASSERT_TRUE(WaitForPage(L"Error.html", L"document.readyState == 'complete'"));
    EXPECT_EQ(External(*this, L"window.external.HaveNextButton"), L"refused");
    EXPECT_EQ(Eval(L"document.title"), L"目录页没获取到");

    // A page in the data folder that is not one of the reader's pages.
    const fs::path other = fs::path(U(GetDataFolder())) / "other.html";
    std::ofstream(other) << "<html><body>x</body></html>";
    view->NavigateNow(platform::Utf8ToWide(other.string()));
    ASSERT_TRUE(WaitForPage(L"other.html", L"document.readyState == 'complete'"));
    EXPECT_EQ(External(*this, L"window.external.NextPage()"), L"refused");

    // A local text file's page: text only, and no bridge either.
    fs::create_directories(U(MCSettings::GetDownloadDir()) + "LocalRead");
    const fs::path file = fs::path(U(GetDataFolder())) / "夜航.txt";
    std::string text = "第一章 夜航\r\n";
    for (int i = 0; i < 12; ++i) text += "船在夜里慢慢地走，岸上的灯一盏一盏地往后退。\r\n";
    std::ofstream(file, std::ios::binary) << text;
    view->SetLocalFileMode(true);
    view->ReadLocalFile(platform::Utf8ToWide(file.string()));
    ASSERT_TRUE(WaitForPage(L"Content_Local.html", L"document.readyState == 'complete'"));
    EXPECT_EQ(External(*this, L"window.external.FontSize"), L"refused");
    testsupport::Idle(800);
    Screenshot("reader-local-page");
    view->SetLocalFileMode(false);
}

// Every link and button of the reader's pages, clicked with the pointer:
// each does what it says, the error page's command link among them.
TEST_F(ReadingPages, EveryLinkAndButtonOfThePagesDoesWhatItSays) {
    for (const wchar_t* id : {L"1", L"2", L"3"}) {
        testing::WriteCachedChapter(kSite, kBook, id, std::wstring(L"<p>正文") + id + L"</p>");
    }
    view->SetPreferCache(true);
    view->SetListMode(true);
    view->OpenBook(kSite, kBook);
    const std::wstring listReady = L"document.querySelectorAll('li a').length == 6";
    ASSERT_TRUE(WaitForPage(L"list2.html", listReady));

    const auto called = [&](const char* what) {
        return [this, what] {
            return testsupport::PumpUntil([&] { return owner.Called(what); },
                                          testsupport::kLoadedWaitMs);
        };
    };
    const auto chapterShown = [&](const wchar_t* id) {
        return [this, id] {
            return WaitForPage(L"content.html", std::wstring(L"document.getElementById('text')"
                                                             L".textContent == '正文") +
                                                    id + L"'") &&
                   view->GetChapterID() == id;
        };
    };
    const auto listShown = [&] { return WaitForPage(L"list2.html", listReady); };
    const auto firstItem = [&] { return Eval(L"document.querySelector('li a').textContent"); };
    const std::wstring firstBefore = firstItem();
    // The page reorders its list when it gets the click, after the click
    // has been sent.
    const auto firstChanged = [&](bool changed) {
        return [&, changed] {
            return testsupport::PumpUntil([&] { return (firstItem() != firstBefore) == changed; },
                                          testsupport::kLoadedWaitMs, 50);
        };
    };

    struct Case {
        const wchar_t* selector;
        std::function<bool()> done;  // what the click did
    };
    const Case cases[] = {
        // The contents page.
        {L"#order", firstChanged(true)},
        {L"#order", firstChanged(false)},
        {L"#export", called("ExportBook fxutf/2001")},
        {L"#source", called("ChangeSource")},
        {L"#refresh", called("ReaderRefresh")},
        {L"li:nth-child(2) a", chapterShown(L"2")},
        // The chapter page.
        {L"#nextTop", chapterShown(L"3")},
        {L"#prevTop", chapterShown(L"2")},
        {L"#prev", chapterShown(L"1")},
        {L"#next", chapterShown(L"2")},
        {L"#toContents", listShown},
        {L"#read", chapterShown(L"2")},
        {L"#contents", listShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.selector));
        Forget();
        testsupport::Idle(200);
        ASSERT_TRUE(Click(c.selector)) << U(view->GetLocationUrl());
        EXPECT_TRUE(c.done()) << U(view->GetLocationUrl());
    }
    // The chapter page's own source button.
    ASSERT_TRUE(Click(L"li:nth-child(1) a"));
    ASSERT_TRUE(chapterShown(L"1")());
    Forget();
    ASSERT_TRUE(Click(L"#source"));
    EXPECT_TRUE(called("ChangeSource")());

    // The error page's one link searches the book again, and the page stays.
    view->GetStoryReaderOwner().OnStoryFailed(L"fxnone", L"1", false);
    ASSERT_TRUE(WaitForPage(L"Error.html", L"document.readyState == 'complete'"));
    testsupport::Idle(300);
    Screenshot("reader-error-page");
    ASSERT_TRUE(Click(L"a.btn"));
    EXPECT_TRUE(called("SearchEx 星河彼岸+林深")()) << testing::U(view->GetLocationUrl());
    testsupport::Idle(300);
    EXPECT_NE(view->GetLocationUrl().find(L"Error.html"), std::wstring::npos);
}

// The loading page and the error page take the reading theme, as the chapter
// page does, also when it changes while they are shown; so do the buttons of
// the chapter page's bar.
TEST_F(ReadingPages, TheLoadingAndErrorPagesAndTheBarFollowTheReadingTheme) {
    const auto colour = [&](const wchar_t* selector) {
        return Eval(std::wstring(L"getComputedStyle(document.querySelector('") + selector +
                    L"')).backgroundColor");
    };
    const std::wstring night = L"rgb(21, 24, 28)", nightPaper = L"rgb(29, 33, 38)";
    const std::wstring light = L"rgb(236, 238, 241)";
    view->SetColorType(L"夜间");

    view->SetListMode(true);
    view->ShowLoadingPage();
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] {
            return view->GetLocationUrl().find(L"loading.html") != std::wstring::npos &&
                   colour(L"body") == night;
        },
        15000, 50))
        << U(view->GetLocationUrl()) << " " << U(colour(L"body"));
    Screenshot("reader-loading-night");

    view->GetStoryReaderOwner().OnStoryFailed(L"fxnone", L"1", false);
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] {
            return view->GetLocationUrl().find(L"Error.html") != std::wstring::npos &&
                   colour(L"body") == night && colour(L".box") == nightPaper;
        },
        15000, 50))
        << U(view->GetLocationUrl()) << " " << U(colour(L"body"));
    Screenshot("reader-error-night");
    view->SetColorType(L"灰白");
    EXPECT_TRUE(testsupport::PumpUntil([&] { return colour(L"body") == light; }, 5000, 50))
        << U(colour(L"body"));

    view->SetColorType(L"夜间");
    view->SetListMode(false);
    testing::WriteCachedChapter(kSite, kBook, L"1", L"<p>正文</p>");
    view->SetPreferCache(true);
    view->OpenChapter(kSite, kBook, L"1");
    ASSERT_TRUE(
        WaitForPage(L"content.html", L"document.getElementById('text').textContent == '正文'"));
    for (const wchar_t* button : {L"#toContents", L"#source", L"#prevTop"}) {
        EXPECT_TRUE(testsupport::PumpUntil([&] { return colour(button) == nightPaper; }, 5000, 50))
            << U(button) << " " << U(colour(button));
    }
    Screenshot("reader-bar-night");
    view->SetColorType(L"灰白");
}

// Only the error page itself, in the top frame, may ask for a new search:
// a frame inside it, or the same address from another page, asks nothing.
TEST_F(ReadingPages, OnlyTheErrorPageInTheTopFrameSearchesAgain) {
    const auto research = [&](ZRBrowserFrame frame) {
        bool cancel = false;
        view->OnBeforeNavigate2(frame, L"tomelreader:research", 0, L"", cancel);
        EXPECT_TRUE(cancel);  // never loaded, whoever asks
        return owner.Called("SearchEx 星河彼岸+林深");
    };
    testing::WriteCachedChapter(kSite, kBook, L"1", L"<p>正文</p>");
    view->SetPreferCache(true);
    view->OpenChapter(kSite, kBook, L"1");
    ASSERT_TRUE(
        WaitForPage(L"content.html", L"document.getElementById('text').textContent == '正文'"));
    EXPECT_FALSE(research(view->GetBrowserFrame()));

    view->GetStoryReaderOwner().OnStoryFailed(L"fxnone", L"1", false);
    ASSERT_TRUE(WaitForPage(L"Error.html", L"document.readyState == 'complete'"));
    EXPECT_FALSE(research(nullptr));
    EXPECT_TRUE(research(view->GetBrowserFrame()));
}

std::wstring External(ReadingPages& t, const std::wstring& expression) {
    return t.Eval(L"(function () { try { var v = " + expression +
                  L"; return v === undefined || v === null ? '' : String(v); }"
                  L" catch (e) { return 'refused'; } })()");
}

}  // namespace
}  // namespace Korvane
