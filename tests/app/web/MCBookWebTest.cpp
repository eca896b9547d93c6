// The start-page view in a real window: the store pages of the built
// resource pack, their calls through window.external to the owner, the
// static address handed to the category page, pages showing data as text,
// and the waiting and empty states. Screenshots go to
// $TOMEL_SCREENSHOT_DIR (default /tmp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/web/MCBookWeb.h"
#include "base/Paths.h"
#include "base/UrlCoding.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/ResourcePack.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"

namespace Korvane {
namespace {

// Records what the pages ask of the main window.
class RecordingOwner : public IBookWeb {
public:
    void BackPrevious(int viewId) override { Log(L"back " + std::to_wstring(viewId)); }
    void Search(const std::wstring& keyword, int type, int viewId) override {
        Log(L"search [" + keyword + L"] " + std::to_wstring(type) + L" " + std::to_wstring(viewId));
    }
    void CategoryHtml(int a, int b, int c) override {
        Log(L"category " + std::to_wstring(a) + L" " + std::to_wstring(b) + L" " +
            std::to_wstring(c));
    }
    void GotoUrl(const std::wstring& path) override { Log(L"url [" + path + L"]"); }
    void GotoBook(const std::wstring& name, const std::wstring& id, const std::wstring& newest,
                  int type, int viewId) override {
        Log(L"book [" + name + L"] [" + id + L"] [" + newest + L"] " + std::to_wstring(type) +
            L" " + std::to_wstring(viewId));
    }
    void Log(const std::wstring& line) { calls.push_back(line); }
    std::vector<std::wstring> calls;
};

constexpr int kViewId = 132;

class StartPages : public ::testing::Test {
public:
    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        // The pages as a user gets them: unpacked from the built pack.
        ExtractResourcePackAt(
            platform::Utf8ToWide(std::string(TOMEL_BINARY_DIR) + "/pack/BookResource.dll"),
            GetDataFolder());
        view = new MCBookWeb;
        view->SetId(kViewId);
        view->SetSink(&owner);
        view->SetStaticDomain([this] { return domain; });
        window = std::make_unique<testsupport::RootWindow<MCBookWeb>>(view, L"StartPages");
        window->Create(nullptr, L"store", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 0, 1000,
                       680);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] { return view->GetWebView() != nullptr && view->GetPos().right > 0; }, 5000));
    }
    void TearDown() override {
        if (window && platform::IsWindow(window->Handle())) {
            platform::DestroyWindow(window->Handle());
        }
        testsupport::Idle(50);
        window.reset();
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }

    std::wstring Eval(const std::wstring& script) {
        return testsupport::EvalScriptText(*view, script);
    }
    bool Open(const std::wstring& path, const std::wstring& ready = L"true") {
        view->Navigate(path);
        return testsupport::PumpUntil(
            [&] {
                return view->GetLocationUrl().find(path.substr(path.rfind(L'/') + 1)) !=
                           std::wstring::npos &&
                       Eval(L"document.readyState == 'complete' && (" + ready + L")") == L"true";
            },
            15000, 50);
    }
    bool WaitForCalls(std::size_t n) {
        return testsupport::PumpUntil([&] { return owner.calls.size() >= n; }, 5000, 20);
    }
    bool WaitForCall(const std::wstring& call) {
        return testsupport::PumpUntil(
            [&] {
                return std::find(owner.calls.begin(), owner.calls.end(), call) != owner.calls.end();
            },
            5000, 20);
    }
    void Screenshot(const std::string& name) {
        // The view paints a moment after its document changes.
        testsupport::Idle(1500);
        const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
        const std::string folder = out ? out : "/tmp";
        testsupport::RunCommand("import -window root -crop 1000x680+0+0 " + folder + "/" + name +
                                ".png 2>/dev/null");
    }

    RecordingOwner owner;
    std::wstring domain;
    MCBookWeb* view = nullptr;  // the window's root
    std::unique_ptr<testsupport::RootWindow<MCBookWeb>> window;
};

TEST_F(StartPages, PageCallsReachTheOwnerByNameInAnyCase) {
    ASSERT_TRUE(Open(GetSearchIndexPagePath()));
    struct Case {
        const wchar_t* call;      // run in the page
        const wchar_t* expected;  // what the owner was asked
    };
    const Case cases[] = {
        {L"window.external.sEaRcH('斗破苍穹')", L"search [斗破苍穹] 0 132"},
        {L"window.external.SearchEx('诛仙', ' \\t\\r\\n ')", L"search [诛仙] 1 132"},
        {L"window.external.searchex('诛仙', ' 萧鼎 ')", L"search [诛仙+萧鼎] 1 132"},
        {L"window.external.BackPrevious()", L"back 132"},
        {L"window.external.CategoryHtml(3, '7', 1)", L"category 3 7 1"},
        {L"window.external.gotoUrl('/pc/book?id=9')", L"url [/pc/book?id=9]"},
        {L"window.external.GOTOBOOK('凡人修仙传', '1024', '第十章')",
         L"book [凡人修仙传] [1024] [第十章] 1 132"},
        // Fewer arguments than listed read as empty.
        {L"window.external.gotoBook('书')", L"book [书] [] [] 1 132"},
    };
    for (const Case& c : cases) {
        owner.calls.clear();
        Eval(std::wstring(c.call) + L", 1");
        ASSERT_TRUE(WaitForCalls(1)) << platform::WideToUtf8(c.call);
        EXPECT_EQ(owner.calls.front(), c.expected) << platform::WideToUtf8(c.call);
    }
    // A name that is not in the table throws in the page; nothing is called.
    owner.calls.clear();
    EXPECT_EQ(Eval(L"(function(){try{window.external.StartRead('1','2');return 'called'}"
                   L"catch(e){return 'refused'}})()"),
              L"refused");
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(StartPages, WithoutAnOwnerPageCallsDoNothing) {
    view->SetSink(nullptr);
    ASSERT_TRUE(Open(GetSearchIndexPagePath()));
    EXPECT_EQ(Eval(L"(function(){try{window.external.Search('x');return 'ok'}"
                   L"catch(e){return 'threw'}})()"),
              L"ok");
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(StartPages, CategoryPageGetsTheStaticAddressOncePerLoad) {
    domain = L"https://127.0.0.1:9/static/";
    ASSERT_TRUE(Open(GetCategoryPagePath()));
    // A recorder wraps the page's own function for the next loads.
    EXPECT_EQ(Eval(L"typeof setStaticDomain"), L"function");
    Eval(
        L"window.__domains = []; var f = setStaticDomain; setStaticDomain = function(u)"
        L"{ window.__domains.push(u); f(u); }, 1");
    view->OnDocumentComplete(view->GetBrowserFrame(), view->GetLocationUrl());
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return Eval(L"window.__domains.join('|')") == domain; }, 5000, 20));
    // A sub-frame's load gives no call.
    view->OnDocumentComplete(nullptr, view->GetLocationUrl());
    testsupport::Idle(200);
    EXPECT_EQ(Eval(L"window.__domains.length"), L"1");
    // Without an address the page gets nothing.
    domain.clear();
    view->OnDocumentComplete(view->GetBrowserFrame(), view->GetLocationUrl());
    testsupport::Idle(200);
    EXPECT_EQ(Eval(L"window.__domains.length"), L"1");
}

TEST_F(StartPages, OtherPagesGetNoStaticAddress) {
    domain = L"https://127.0.0.1:9/static/";
    ASSERT_TRUE(Open(GetRankPagePath()));
    Eval(L"window.__domains = []; setStaticDomain = function(u){ window.__domains.push(u); }, 1");
    view->OnDocumentComplete(view->GetBrowserFrame(), view->GetLocationUrl());
    testsupport::Idle(200);
    EXPECT_EQ(Eval(L"window.__domains.length"), L"0");
}

// Offline: the ranking and the category page show the waiting rows, not the
// empty box, until the program tells them that what they wait for will not
// come (the ranking's request failed; there is no static address); then the
// empty box says so. The search index shows its own empty state at once.
TEST_F(StartPages, OfflinePagesWaitThenShowTheirEmptyState) {
    struct Case {
        std::wstring path;
        const wchar_t* asked;   // the page's request to the owner, when it makes one
        const wchar_t* failed;  // what the program tells the page then; none: nothing
        const char* shot;
    };
    const Case cases[] = {
        {GetRankPagePath(), L"url [/pc/page/rank?list=hot]",
         L"failCallback('/pc/page/rank?list=hot')", "store-rank-offline"},
        {GetCategoryPagePath(), nullptr, L"setStaticDomain('')", "store-category-offline"},
        {GetSearchIndexPagePath(), nullptr, nullptr, "store-search-index-offline"},
    };
    const std::wstring emptyShown =
        L"!document.getElementById('empty').classList.contains('hidden')";
    const std::wstring loadingShown =
        L"!!document.getElementById('loading') &&"
        L" !document.getElementById('loading').classList.contains('hidden')";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        ASSERT_TRUE(Open(c.path));
        if (c.asked) {
            ASSERT_TRUE(WaitForCall(c.asked));
        }
        if (c.failed) {
            EXPECT_EQ(Eval(loadingShown), L"true");
            EXPECT_EQ(Eval(emptyShown), L"false");
            Eval(std::wstring(c.failed) + L", 1");
            EXPECT_EQ(Eval(loadingShown), L"false");
        }
        EXPECT_EQ(Eval(emptyShown), L"true");
        Screenshot(c.shot);
    }
    for (const auto& [path, shot] : {std::pair{GetSearchLoadingPagePath(), "store-search-loading"},
                                     std::pair{GetSearchNonePagePath(), "store-search-none"},
                                     std::pair{GetReadHistoryPagePath(), "store-history-empty"}}) {
        ASSERT_TRUE(Open(path)) << shot;
        EXPECT_NE(Eval(L"document.body.innerText.trim().length"), L"0") << shot;
        Screenshot(shot);
    }
}

// The no-result page: a search that found nothing, or one that no site
// answered (the window opens it with "#unreachable"); both lead back.
TEST_F(StartPages, NoResultPageTellsANoHitFromNoSiteReached) {
    struct Case {
        std::wstring address;
        const wchar_t* title;
        const char* shot;
    };
    const Case cases[] = {
        {GetSearchNonePagePath(), L"没有找到相关的书", "store-search-none-nohit"},
        {FileUrlOf(GetSearchNonePagePath()) + L"#unreachable", L"无法连接小说网站",
         "store-search-none-unreachable"},
    };
    // From one to the other only the mark of the address changes, which
    // keeps the document: both ways, twice.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const std::wstring shown =
                L"document.getElementById('title').textContent == '" + std::wstring(c.title) + L"'";
            ASSERT_TRUE(Open(c.address, shown)) << c.shot << " " << round;
            if (round == 0) Screenshot(c.shot);
            owner.calls.clear();
            Eval(L"document.getElementById('back').click(), 1");
            ASSERT_TRUE(WaitForCalls(1)) << c.shot;
            EXPECT_EQ(owner.calls.front(), L"back 132") << c.shot;
        }
    }
}

// The search page's search finds books by their title only: its words (the
// page as shown, the field's placeholder, the page title) name the title and
// never offer a search by author, nor does the no-result page's advice.
TEST_F(StartPages, SearchPagesSayTheySearchByTitleOnly) {
    const std::wstring words =
        L"[document.title, document.body.innerText,"
        L" Array.prototype.map.call(document.querySelectorAll('[placeholder]'),"
        L" function (n) { return n.getAttribute('placeholder'); }).join('|')].join('\\n')";
    // The no-result page follows a search of either kind (the header's search
    // by author too): it names neither as the one searched.
    struct Case {
        std::wstring address;
        const wchar_t* ready;
        bool namesTheTitle;
    };
    const Case cases[] = {
        {GetSearchIndexPagePath(), L"true", true},
        {GetSearchNonePagePath(), L"document.getElementById('hint').textContent != ''", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.address));
        ASSERT_TRUE(Open(c.address, c.ready));
        const std::wstring text = Eval(words);
        EXPECT_EQ(text.find(L"书名") != std::wstring::npos, c.namesTheTitle)
            << platform::WideToUtf8(text);
        EXPECT_EQ(text.find(L"作者"), std::wstring::npos) << platform::WideToUtf8(text);
    }
    ASSERT_TRUE(Open(GetSearchIndexPagePath()));
    EXPECT_EQ(Eval(L"document.getElementById('keyword').placeholder"), L"书名");
}

TEST_F(StartPages, RankingShowsBooksAsTextAndOpensTheOneClicked) {
    ASSERT_TRUE(Open(GetRankPagePath()));
    Eval(
        LR"(showRank('hot', JSON.stringify({books: [
        {book_name: '凡人修仙传', story_id: '1024', author: '忘语', last_chapter: '第两千章 飞升'},
        {book_name: '<img src=x onerror=document.title=1>', story_id: '7', author: '佚名'},
        {book_name: '诡秘之主', story_id: '88', author: '爱潜水的乌贼', last_chapter: '完本感言'},
        {title: '', story_id: '9'}]})), 1)");
    EXPECT_EQ(Eval(L"document.querySelectorAll('#books .book').length"), L"3");
    EXPECT_EQ(Eval(L"document.querySelectorAll('#books .book .name')[1].textContent"),
              L"<img src=x onerror=document.title=1>");
    EXPECT_EQ(Eval(L"document.querySelectorAll('#books img').length"), L"0");
    EXPECT_EQ(Eval(L"document.getElementById('empty').classList.contains('hidden')"), L"true");
    Screenshot("store-rank");

    // The click asks the window to open the book (the page's own calls for
    // its lists may come at any time: the one asked for is looked for).
    owner.calls.clear();
    Eval(L"document.querySelectorAll('#books .book')[0].click(), 1");
    ASSERT_TRUE(WaitForCall(L"book [凡人修仙传] [1024] [第两千章 飞升] 1 132"));

    // Another list waits for its answer; one with nothing in it shows the
    // empty box, saying so.
    Eval(L"document.querySelectorAll('#tabs .tab')[1].click(), 1");
    EXPECT_EQ(Eval(L"document.getElementById('loading').classList.contains('hidden')"), L"false");
    EXPECT_EQ(Eval(L"document.getElementById('empty').classList.contains('hidden')"), L"true");
    Eval(L"successCallback(JSON.stringify({list: 'new', books: []})), 1");
    EXPECT_EQ(Eval(L"document.getElementById('empty').classList.contains('hidden')"), L"false");
    EXPECT_EQ(Eval(L"document.getElementById('empty').getAttribute('data-why')"), L"none");
}

// One entry the page cannot read (no object, a name that is no text) leaves
// the others on the page, and one with half a surrogate pair shows; switching
// lists keeps working. The same for the service's answer to the page's own
// request.
TEST_F(StartPages, RankingShowsEveryEntryItCanRead) {
    const std::wstring books =
        LR"([null, 7, "text", {"book_name": {"toString": 1}, "story_id": "1"},
        {"book_name": ["a"], "title": "剑来", "story_id": {"x": 1}, "author": {"toString": 1}},
        {"book_name": "\ud800断章", "story_id": "2", "last_chapter": 12},
        {"book_name": "诡秘之主", "story_id": "88", "author": "爱潜水的乌贼"}])";
    const std::wstring shown =
        LR"(Array.prototype.map.call(document.querySelectorAll('#books .book .name'),
        function (n) { return n.textContent; }).join('|') === '剑来|\ud800断章|诡秘之主')";
    const auto quietly = [](const std::wstring& script) {
        return L"(function(){try{" + script + L"; return 'ok'}catch(e){return String(e)}})()";
    };
    struct Case {
        const char* how;
        std::wstring fill;  // page script
    };
    const Case cases[] = {
        {"showRank", L"showRank('hot', JSON.stringify({books: " + books + L"}))"},
        {"successCallback",
         L"successCallback(JSON.stringify({list: 'hot', books: " + books + L"}))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A fresh page each time: the one shown before is marked.
        Eval(L"window.__stale = true, 1");
        ASSERT_TRUE(Open(GetRankPagePath(), L"!window.__stale"));
        EXPECT_EQ(Eval(quietly(c.fill)), L"ok");
        EXPECT_EQ(Eval(shown), L"true");
        EXPECT_EQ(Eval(L"document.querySelectorAll('#books .book .meta')[1].textContent"), L"12");
        EXPECT_EQ(Eval(L"document.querySelectorAll('#books .book .meta')[2].textContent"),
                  L"爱潜水的乌贼");
        // Away to another list and back: no throw, the same rows.
        EXPECT_EQ(Eval(quietly(L"var t = document.querySelectorAll('#tabs .tab');"
                               L"t[1].click(); t[0].click()")),
                  L"ok");
        EXPECT_EQ(Eval(shown), L"true");
    }
    // A list name that is no list of the page changes nothing.
    EXPECT_EQ(Eval(quietly(L"showRank({toString: 1}, '[]'); showRank('constructor', '[]')")),
              L"ok");
    EXPECT_EQ(Eval(shown), L"true");
}

// The category and search index pages leave out what they cannot read too.
TEST_F(StartPages, TheOtherPagesLeaveOutEntriesTheyCannotRead) {
    struct Case {
        std::wstring page;
        const wchar_t* fill;
        const wchar_t* shown;  // selector of the entries shown
        const wchar_t* texts;
    };
    const Case cases[] = {
        {GetCategoryPagePath(),
         L"showCategories([null, {id: 3, name: {toString: 1}}, {id: {}, name: '武侠'},"
         L" {id: 5, name: '都市'}])",
         L"#tabs .tab", L"都市"},
        {GetSearchIndexPagePath(), L"showHotWords([null, 7, {title: {toString: 1}}, '遮天'])",
         L"#words .word", L"遮天"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.shown));
        ASSERT_TRUE(Open(c.page));
        EXPECT_EQ(Eval(L"(function(){try{" + std::wstring(c.fill) +
                       L"; return 'ok'}catch(e){return String(e)}})()"),
                  L"ok");
        EXPECT_EQ(
            Eval(L"Array.prototype.map.call(document.querySelectorAll('" + std::wstring(c.shown) +
                 L"'), function (n) { return n.textContent; })" + L".join('|')"),
            c.texts);
    }
}

TEST_F(StartPages, SearchIndexSearchesWhatIsTyped) {
    ASSERT_TRUE(Open(GetSearchIndexPagePath()));
    Eval(L"showHotWords(['遮天', {title: '完美世界'}]), 1");
    EXPECT_EQ(Eval(L"document.querySelectorAll('#words .word').length"), L"2");
    Screenshot("store-search-index");
    struct Case {
        const wchar_t* action;
        const wchar_t* expected;  // empty: no call
    };
    const Case cases[] = {
        {L"document.getElementById('keyword').value = '  圣墟 ';"
         L"document.querySelector('#form button').click()",
         L"search [圣墟] 0 132"},
        {L"document.getElementById('keyword').value = '   ';"
         L"document.querySelector('#form button').click()",
         L""},
        {L"document.querySelectorAll('#words .word')[1].click()", L"search [完美世界] 0 132"},
    };
    for (const Case& c : cases) {
        owner.calls.clear();
        Eval(std::wstring(c.action) + L", 1");
        if (*c.expected) {
            ASSERT_TRUE(WaitForCalls(1)) << platform::WideToUtf8(c.action);
            EXPECT_EQ(owner.calls.front(), c.expected);
        } else {
            testsupport::Idle(200);
            EXPECT_TRUE(owner.calls.empty());
        }
        // The form never navigates away.
        EXPECT_NE(view->GetLocationUrl().find(L"search_index.html"), std::wstring::npos);
    }
}

// Every button and book row of the store pages, clicked with the pointer:
// each reaches the main window with what it says.
TEST_F(StartPages, EveryButtonAndBookOfThePagesDoesWhatItSays) {
    platform::Rect frame;
    ASSERT_TRUE(platform::GetWindowRect(window->Handle(), &frame));
    const auto click = [&](const wchar_t* selector) {
        return testsupport::ClickPageElement(*view, frame.left + view->GetPos().left,
                                             frame.top + view->GetPos().top, selector);
    };
    const std::wstring books =
        L"[{book_name: '凡人修仙传', story_id: '1024', author: '忘语', last_chapter: '飞升'},"
        L" {book_name: '诡秘之主', story_id: '88', author: '乌贼', last_chapter: '完本感言'}]";
    struct Case {
        std::wstring page;        // opened first; empty: the page shown stays
        const wchar_t* fill;      // page script that gives it something to show, or ""
        const wchar_t* selector;  // what the pointer clicks
        const wchar_t* expected;  // the owner's call
    };
    const Case cases[] = {
        {GetSearchNonePagePath(), L"", L"#back", L"back 132"},
        {GetSearchIndexPagePath(), L"document.getElementById('keyword').value = '圣墟'",
         L"#form button", L"search [圣墟] 0 132"},
        {L"", L"showHotWords(['遮天', '完美世界'])", L"#words .word", L"search [遮天] 0 132"},
        {GetRankPagePath(), L"showRank('hot', JSON.stringify({books: BOOKS}))",
         L"#books .book:nth-child(2)", L"book [诡秘之主] [88] [完本感言] 1 132"},
        {GetCategoryPagePath(), L"showCategories([{id: 3, name: '玄幻'}, {id: 5, name: '都市'}])",
         L"#tabs .tab:nth-child(2)", L"category 5 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.selector));
        if (!c.page.empty()) {
            ASSERT_TRUE(Open(c.page));
        }
        if (*c.fill) {
            std::wstring fill = c.fill;
            const size_t at = fill.find(L"BOOKS");
            if (at != std::wstring::npos) fill.replace(at, 5, books);
            Eval(fill + L", 1");
        }
        testsupport::Idle(300);
        owner.calls.clear();
        ASSERT_TRUE(click(c.selector));
        ASSERT_TRUE(WaitForCalls(1));
        EXPECT_EQ(owner.calls.back(), c.expected);
    }
}

}  // namespace
}  // namespace Korvane
