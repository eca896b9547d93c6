// What a hostile page gets of the engine's own defaults: no download by any
// means writes, changes or deletes a file of the user's; printing, the
// engine's dialogs, choosers and pickers, full screen, permissions, service
// workers, speech, media, WebGL and pings are refused; only attachments are not
// shown; the context menu keeps only items that act on the page's text and
// media. The fixture (EngineDefaultsFixture.h) serves the pages and keeps
// the test's own home.
#include <gmock/gmock.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/web/EngineDefaults.h"
#include "platform/web/EngineDefaultsFixture.h"
#include "support/EngineProcesses.h"

namespace Korvane::webtest {
namespace {

namespace fs = std::filesystem;

// The process's shown top-level windows (no menus or tips), by title.
std::multiset<std::string> ShownWindows() {
    std::multiset<std::string> shown;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it; it = it->next) {
        auto* w = GTK_WINDOW(it->data);
        if (gtk_window_get_window_type(w) != GTK_WINDOW_TOPLEVEL) continue;
        if (!gtk_widget_get_visible(GTK_WIDGET(w))) continue;
        const char* title = gtk_window_get_title(w);
        shown.insert(std::string(G_OBJECT_TYPE_NAME(w)) + ":" + (title ? title : ""));
    }
    g_list_free(all);
    return shown;
}

// Closes every dialog the engine opens, the way a user would, and keeps its
// kind: a modal dialog of the engine's would otherwise hold the test. Keeps
// too every top-level window the process shows while it lives, however
// briefly, by kind and title.
class DialogCatcher {
public:
    DialogCatcher() {
        source_ = g_timeout_add(50, &DialogCatcher::Look, this);
        show_ = g_signal_lookup("show", GTK_TYPE_WIDGET);
        hook_ = g_signal_add_emission_hook(show_, 0, &DialogCatcher::OnShow, this, nullptr);
    }
    ~DialogCatcher() {
        g_signal_remove_emission_hook(show_, hook_);
        g_source_remove(source_);
    }
    const std::vector<std::string>& Seen() const { return seen_; }
    const std::vector<std::string>& Shown() const { return shown_; }

private:
    static gboolean Look(gpointer self) {
        auto* c = static_cast<DialogCatcher*>(self);
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it; it = it->next) {
            auto* w = GTK_WINDOW(it->data);
            if (!GTK_IS_DIALOG(w) || !gtk_widget_get_visible(GTK_WIDGET(w))) continue;
            c->seen_.push_back(G_OBJECT_TYPE_NAME(w));
            gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
            gtk_widget_hide(GTK_WIDGET(w));
        }
        g_list_free(all);
        return G_SOURCE_CONTINUE;
    }
    static gboolean OnShow(GSignalInvocationHint*, guint, const GValue* params, gpointer self) {
        GObject* shown = static_cast<GObject*>(g_value_get_object(&params[0]));
        if (GTK_IS_WINDOW(shown) &&
            gtk_window_get_window_type(GTK_WINDOW(shown)) == GTK_WINDOW_TOPLEVEL) {
            const char* title = gtk_window_get_title(GTK_WINDOW(shown));
            static_cast<DialogCatcher*>(self)->shown_.push_back(
                std::string(G_OBJECT_TYPE_NAME(shown)) + ":" + (title ? title : ""));
        }
        return TRUE;  // stays
    }
    std::vector<std::string> seen_;
    std::vector<std::string> shown_;
    guint source_ = 0;
    guint show_ = 0;
    gulong hook_ = 0;
};

// How a page starts a download, and what shows that the engine has had it:
// the server answered the request, or (for addresses the page makes) the
// engine started a download.
struct DownloadCase {
    const char* name;
    std::string body;                 // of the page
    const char* click;                // a selector the user clicks, or null
    std::vector<std::string> served;  // the requests the server answers
    bool startsDownload;              // the engine starts one (and ends it at once)
};

TEST_F(EngineDefaults, NoDownloadOfAPageWritesAnything) {
    if (RanElsewhere()) return;
    const std::string link = "style=\"display:block;width:300px;height:100px;background:#ccc\"";
    const DownloadCase cases[] = {
        {"an attachment in a hidden frame",
         "<iframe style=\"display:none\" src=\"/attach?name=keep.txt\"></iframe>",
         nullptr,
         {"/attach?name=keep.txt"},
         false},
        {"an attachment in the top frame",
         "<script>onload = function () { location.href = '/attach?name=notes.txt'; };</script>",
         nullptr,
         {"/attach?name=notes.txt"},
         false},
        {"a new file from an attachment: .profile in a frame",
         "<iframe src=\"/attach?name=.profile\"></iframe>"
         "<iframe src=\"/attach?name=evil.desktop\"></iframe>",
         nullptr,
         {"/attach?name=.profile", "/attach?name=evil.desktop"},
         false},
        {"a form posting to an attachment",
         "<form id=\"f\" method=\"post\" action=\"/form\"><input name=\"a\" value=\"b\"></form>"
         "<script>onload = function () { document.getElementById('f').submit(); };</script>",
         nullptr,
         {"/form"},
         false},
        {"a type the view cannot show, in a frame and in the top frame",
         "<iframe src=\"/octet?in=frame\"></iframe>"
         "<script>onload = function () { location.href = '/octet?in=top'; };</script>",
         nullptr,
         {"/octet?in=frame", "/octet?in=top"},
         false},
        {"a link to a blob with download, clicked by the user",
         "<a id=\"l\" download=\"notes.txt\" " + link +
             ">save</a><script>document.getElementById('l').href = URL.createObjectURL("
             "new Blob(['HOSTILE BYTES\\n'], {type: 'text/plain'}));</script>",
         "#l",
         {},
         true},
        {"a link to a data address with download, clicked by the user",
         "<a id=\"l\" download=\"keep.txt\" href=\"data:text/plain,HOSTILE%20BYTES\" " + link +
             ">save</a>",
         "#l",
         {},
         true},
        {"a link with download clicked by the page's script",
         "<a id=\"l\" download=\"notes.txt\" href=\"data:text/plain,HOSTILE\">x</a>"
         "<script>document.getElementById('l').click();</script>",
         nullptr,
         {},
         true},
    };
    TestBrowser& b = OpenWatched();
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int started = downloads_.started;
        ASSERT_TRUE(Load(b, server_.Add(Page(c.body))));
        if (c.click) {
            ASSERT_TRUE(Click(b, platform::Utf8ToWide(c.click)));
        }
        for (const std::string& path : c.served) {
            ASSERT_TRUE(PumpUntil([&] { return server_.Served(path); })) << path;
        }
        if (c.startsDownload) {
            ASSERT_TRUE(PumpUntil([&] { return downloads_.started > started; }));
        }
        ASSERT_TRUE(PumpUntil([&] { return DownloadsEnded(); }));
        PumpFor(1000);  // nothing more comes of it
        EXPECT_TRUE(DownloadsEnded());
        EXPECT_TRUE(HomeUntouched());
        EXPECT_TRUE(Still(b)) << "the page is gone";
    }
}

// Printing, the engine's dialogs, a page that closes its window: nothing
// holds the page or the program, and no window of the engine's appears.
TEST_F(EngineDefaults, ThePageGetsNoDialogAndGoesOn) {
    if (RanElsewhere()) return;
    struct Case {
        const char* name;
        std::string body;
        const char* expected;  // the page's log once it has run
    };
    const Case cases[] = {
        {"print on load, again and again",
         "<script>for (var i = 0; i < 3; i++) { window.print(); log.push('printed'); }"
         "</script>",
         "printed printed printed"},
        {"alert, confirm, prompt",
         "<script>log.push(String(alert('a')), String(confirm('c')),"
         " String(prompt('p', 'given')));</script>",
         "undefined false null"},
        {"window.close",
         "<script>window.close(); setTimeout(function () { log.push('open'); }, 200);"
         "</script>",
         "open"},
    };
    TestBrowser& b = OpenWatched();
    DialogCatcher catcher;
    const auto shown = ShownWindows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t seen = catcher.Seen().size();
        const std::size_t windows = catcher.Shown().size();
        ASSERT_TRUE(Load(b, server_.Add(Page(c.body))));
        EXPECT_TRUE(PumpUntil([&] { return Log(b) == c.expected; }, testsupport::kLoadedWaitMs))
            << Log(b);
        EXPECT_TRUE(Still(b));
        // No window of the engine's came for this case, not even one that
        // was closed again.
        EXPECT_EQ(
            std::vector<std::string>(catcher.Shown().begin() + windows, catcher.Shown().end()),
            std::vector<std::string>());
        EXPECT_EQ(std::vector<std::string>(catcher.Seen().begin() + seen, catcher.Seen().end()),
                  std::vector<std::string>());
        EXPECT_EQ(ShownWindows(), shown);
    }
    // The window still takes the program's close.
    platform::DestroyWindow(window_->GetHWND());
    EXPECT_TRUE(PumpUntil([&] { return !platform::IsWindow(window_->GetHWND()); }, 5000));
}

// A server's question for a password shows nothing: the load ends and the
// page before stays, with no widget of the engine's over it.
TEST_F(EngineDefaults, AServersPasswordQuestionIsRefused) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>before</p>"))));
    WebKitWebView* view = ViewOf(b);
    const auto children = [view] {
        int n = 0;
        gtk_container_forall(
            GTK_CONTAINER(view), [](GtkWidget*, gpointer count) { ++*static_cast<int*>(count); },
            &n);
        return n;
    };
    const int before = children();
    b.Navigate(server_.Url("/private"));
    ASSERT_TRUE(PumpUntil([&] { return server_.Served("/private"); }));
    ASSERT_TRUE(PumpUntil([&] { return !webkit_web_view_is_loading(view); }));
    PumpFor(500);  // nothing more comes
    EXPECT_EQ(children(), before);
    EXPECT_TRUE(Still(b));
}

// What the user's click asks for on a page's behalf: a file chooser, full
// screen, pointer lock. None comes; the page hears of the refusal where the
// web says it does.
TEST_F(EngineDefaults, AClickGivesThePageNoChooserFullScreenOrPointerLock) {
    if (RanElsewhere()) return;
    const std::string area = "style=\"display:block;width:300px;height:80px\"";
    const std::string body =
        "<input id=\"file\" type=\"file\" " + area +
        ">"
        "<div id=\"full\" " +
        area + ">full</div><div id=\"lock\" " + area +
        ">lock</div>"
        "<script>"
        "document.getElementById('file').addEventListener('click', function () {"
        "  log.push('chooser'); });"
        "document.getElementById('full').addEventListener('click', function () {"
        "  var e = document.documentElement;"
        "  if (!e.requestFullscreen || !document.fullscreenEnabled) { log.push('no-full');"
        "    return; }"
        "  e.requestFullscreen().then(function () { log.push('full'); },"
        "    function () { log.push('no-full'); }); });"
        "document.getElementById('lock').addEventListener('click', function () {"
        "  var e = document.getElementById('lock');"
        "  if (!e.requestPointerLock) { log.push('no-lock'); return; }"
        "  document.addEventListener('pointerlockerror', function () { log.push('no-lock'); });"
        "  document.addEventListener('pointerlockchange', function () {"
        "    log.push(document.pointerLockElement ? 'lock' : 'unlock'); });"
        "  e.requestPointerLock(); });"
        "</script>";
    TestBrowser& b = OpenWatched();
    DialogCatcher catcher;
    const auto shown = ShownWindows();
    ASSERT_TRUE(Load(b, server_.Add(Page(body))));
    ASSERT_TRUE(Click(b, L"#file"));
    ASSERT_TRUE(PumpUntil([&] { return Log(b) == "chooser"; }));
    ASSERT_TRUE(Click(b, L"#full"));
    ASSERT_TRUE(PumpUntil([&] { return Log(b) == "chooser no-full"; })) << Log(b);
    ASSERT_TRUE(Click(b, L"#lock"));
    ASSERT_TRUE(PumpUntil([&] { return Log(b) == "chooser no-full no-lock"; })) << Log(b);
    PumpFor(1000);  // no chooser comes late
    EXPECT_EQ(catcher.Seen(), std::vector<std::string>());
    EXPECT_EQ(ShownWindows(), shown);
    EXPECT_EQ(Eval(b, L"String(document.getElementById('file').files.length)"), L"0");
}

// The permissions a page asks for are denied, with or without the user's
// click; service workers are not offered and nothing of one is kept.
TEST_F(EngineDefaults, PermissionsAndWorkersAreRefused) {
    if (RanElsewhere()) return;
    struct Case {
        const char* name;
        const char* script;  // calls done(<text>) with what the page got
        const char* got;
    };
    const Case cases[] = {
        {"notifications",
         "if (!window.Notification) done('none'); else "
         "Notification.requestPermission().then(done, function () { done('denied'); });",
         "(none|denied)"},
        {"geolocation",
         "if (!navigator.geolocation) done('none'); else "
         "navigator.geolocation.getCurrentPosition(function () { done('position'); },"
         " function (e) { done('denied ' + e.code); });",
         "(none|denied 1)"},
        {"camera and microphone",
         "if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) done('none');"
         " else navigator.mediaDevices.getUserMedia({audio: true, video: true}).then("
         " function () { done('media'); }, function () { done('denied'); });",
         "(none|denied)"},
        {"reading the clipboard",
         "if (!navigator.clipboard) done('none'); else "
         "navigator.clipboard.readText().then(function () { done('read'); },"
         " function () { done('denied'); });",
         "(none|denied)"},
        {"a service worker",
         "if (!navigator.serviceWorker) done('none'); else "
         "navigator.serviceWorker.register('/sw.js').then(function () { done('registered'); },"
         " function () { done('denied'); });",
         "(none|denied)"},
    };
    TestBrowser& b = OpenWatched();
    DialogCatcher catcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body =
            "<div id=\"ask\" style=\"width:300px;height:100px\">ask</div><script>"
            "function done(t) { log.push(String(t)); }"
            "document.getElementById('ask').addEventListener('click', function () {" +
            std::string(c.script) + "});</script>";
        ASSERT_TRUE(Load(b, server_.Add(Page(body))));
        ASSERT_TRUE(Click(b, L"#ask"));
        ASSERT_TRUE(PumpUntil([&] { return !Log(b).empty(); }, 10000));
        EXPECT_THAT(Log(b), ::testing::MatchesRegex(c.got));
    }
    EXPECT_EQ(catcher.Seen(), std::vector<std::string>());
    // Nothing of a worker is kept in the data folder.
    for (const auto& [path, bytes] : FilesBelow(fs::path(DataFolder()) / "webkit")) {
        EXPECT_EQ(path.find("serviceworker"), std::string::npos) << path;
        EXPECT_EQ(path.find("ServiceWorker"), std::string::npos) << path;
    }
}

// The menus the engine offers the view and the ones that reach the test's
// handler, connected after the view's own: one the handlers before it took
// (the filter's empty menu) is offered and does not reach it.
struct MenuWatch {
    explicit MenuWatch(WebKitWebView* view) : view_(view) {
        signal_ = g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW);
        hook_ = g_signal_add_emission_hook(signal_, 0, &MenuWatch::OnOffered, this, nullptr);
        g_signal_connect(view_, "context-menu", G_CALLBACK(MenuWatch::OnMenu), this);
    }
    ~MenuWatch() {
        g_signal_handlers_disconnect_by_data(view_, this);
        g_signal_remove_emission_hook(signal_, hook_);
    }
    int offered = 0;
    std::vector<std::vector<WebKitContextMenuAction>> menus;

private:
    static gboolean OnOffered(GSignalInvocationHint*, guint, const GValue*, gpointer self) {
        ++static_cast<MenuWatch*>(self)->offered;
        return TRUE;  // stays
    }
    static gboolean OnMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                           gpointer self) {
        std::vector<WebKitContextMenuAction> actions;
        for (GList* it = webkit_context_menu_get_items(menu); it; it = it->next) {
            auto* item = static_cast<WebKitContextMenuItem*>(it->data);
            if (!webkit_context_menu_item_is_separator(item)) {
                actions.push_back(webkit_context_menu_item_get_stock_action(item));
            }
        }
        static_cast<MenuWatch*>(self)->menus.push_back(actions);
        return TRUE;  // the test shows no menu
    }
    WebKitWebView* view_;
    guint signal_ = 0;
    gulong hook_ = 0;
};

// The context menu over a link, a picture and a field: items that act in
// the page only. Each right-click is made where the page has seen the
// pointer over the element, and the page logs the clicks it gets, so that a
// missing menu tells whether the click reached the page at all.
TEST_F(EngineDefaults, TheContextMenuKeepsItemsThatActInThePage) {
    if (RanElsewhere()) return;
    const std::string picture =
        "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='200' height='80'%3E"
        "%3Crect width='200' height='80' fill='red'/%3E%3C/svg%3E";
    const std::string body =
        "<a id=\"link\" href=\"/attach?name=keep.txt\" style=\"display:block;height:80px\">"
        "link</a><img id=\"pic\" width=\"200\" height=\"80\" src=\"" +
        picture +
        "\"><a href=\"/attach?name=notes.txt\"><img id=\"linked\" width=\"200\" height=\"80\" "
        "src=\"" +
        picture +
        "\"></a><input id=\"field\" value=\"text\">"
        "<p id=\"text\" style=\"height:60px\">words of the page</p>"
        "<script>var over = '', menus = [];"
        "function idOf(e) { var t = e.target.closest && e.target.closest('[id]');"
        "  return t ? t.id : String(e.target.nodeName); }"
        "document.addEventListener('mousemove', function (e) { over = idOf(e); }, true);"
        "document.addEventListener('contextmenu', function (e) { menus.push(idOf(e)); }, true);"
        "</script>";
    TestBrowser& b = OpenWatched();
    ASSERT_TRUE(Load(b, server_.Add(Page(body))));
    MenuWatch watch(ViewOf(b));
    const std::set<WebKitContextMenuAction> allowed = {
        WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_CUT,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
        WEBKIT_CONTEXT_MENU_ACTION_DELETE,
        WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
        WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
        WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
        WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
        WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
        WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
        WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR,
    };
    using testsupport::kLoadedWaitMs;
    int x = 0, y = 0;
    Origin(b, &x, &y);
    for (const char* id : {"link", "pic", "linked", "field", "text"}) {
        SCOPED_TRACE(id);
        const std::wstring wid = platform::Utf8ToWide(id);
        // A point inside the element once the page is laid out.
        std::wstring at;
        ASSERT_TRUE(PumpUntil(
            [&] {
                at = Eval(b, L"(function () { var r = document.getElementById('" + wid +
                                 L"').getBoundingClientRect(); if (document.readyState !="
                                 L" 'complete' || r.width < 40 || r.height < 10) return '';"
                                 L" return Math.round(r.left + 20) + ' ' +"
                                 L" Math.round(r.top + r.height / 2); })()");
                return !at.empty();
            },
            kLoadedWaitMs));
        const std::size_t blank = at.find(L' ');
        ASSERT_NE(blank, std::wstring::npos) << platform::WideToUtf8(at);
        const int px = x + std::stoi(at.substr(0, blank));
        const int py = y + std::stoi(at.substr(blank + 1));
        // The pointer there, as the page sees it: moved again a pixel aside
        // while the page has not seen it.
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoadedWaitMs);
        bool over = false;
        for (int step = 0; !over && std::chrono::steady_clock::now() < end; ++step) {
            testsupport::Xdo(testsupport::At(px + step % 2, py));
            over = PumpUntil([&] { return Eval(b, L"over") == wid; }, 2000);
        }
        ASSERT_TRUE(over) << "the page saw the pointer over "
                          << platform::WideToUtf8(Eval(b, L"over"));
        const std::size_t before = watch.menus.size();
        const int offered = watch.offered;
        const std::wstring pageMenus = Eval(b, L"String(menus.length)");
        testsupport::Xdo("click 3");
        ASSERT_TRUE(
            PumpUntil([&] { return Eval(b, L"String(menus.length)") != pageMenus; }, kLoadedWaitMs))
            << "the right-click did not reach the page";
        EXPECT_EQ(Eval(b, L"menus[menus.length - 1]"), wid);
        // Over the page's text nothing is left (the engine offers only the
        // page's history and reload there): the view shows no menu.
        if (std::string(id) == "text") {
            ASSERT_TRUE(PumpUntil([&] { return watch.offered > offered; }, kLoadedWaitMs));
            PumpFor(300);
            EXPECT_EQ(watch.menus.size(), before) << "a menu over the page's text";
            if (watch.menus.size() == before) continue;
        }
        ASSERT_TRUE(PumpUntil([&] { return watch.menus.size() > before; }, kLoadedWaitMs))
            << "menus offered to the view: " << watch.offered - offered
            << " (one offered and not shown is one the view's handlers took)";
        const auto& menu = watch.menus.back();
        for (WebKitContextMenuAction action : menu) {
            EXPECT_TRUE(allowed.count(action)) << "item " << action;
        }
        if (std::string(id) == "link") {
            EXPECT_NE(std::find(menu.begin(), menu.end(),
                                WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD),
                      menu.end());
        }
        if (std::string(id) == "field") {
            EXPECT_NE(std::find(menu.begin(), menu.end(), WEBKIT_CONTEXT_MENU_ACTION_PASTE),
                      menu.end());
        }
    }
    EXPECT_TRUE(HomeUntouched());
}

// Every feature switched off is one the installed engine has: a feature it
// renamed would be left on without a word.
TEST(EngineFeatures, EveryFeatureSwitchedOffIsTheEngines) {
    EXPECT_EQ(platform::MissingFeaturesOff(), std::vector<std::string>())
        << "features the installed engine does not have";
}

// What the engine's own widgets would show for a click on a field: a colour
// chooser, a date or time picker. Nothing comes, the colour stays, and the
// window still takes the program's close.
TEST_F(EngineDefaults, AFieldsClickShowsNoChooserOrPicker) {
    if (RanElsewhere()) return;
    const std::string area = " style=\"display:block;width:300px;height:40px\"";
    std::string body = "<input id=\"color\" type=\"color\" value=\"#336699\"" + area + ">";
    const char* pickers[] = {"date", "time", "datetime-local", "month", "week"};
    for (const char* type : pickers) {
        body += "<input id=\"" + std::string(type) + "\" type=\"" + type + "\"" + area + ">";
    }
    TestBrowser& b = OpenWatched();
    DialogCatcher catcher;
    const auto shown = ShownWindows();
    ASSERT_TRUE(Load(b, server_.Add(Page(body))));
    ASSERT_TRUE(Click(b, L"#color"));
    for (const char* type : pickers) {
        ASSERT_TRUE(Click(b, L"#" + platform::Utf8ToWide(type))) << type;
    }
    // Each click has reached the page: the last field has the focus.
    ASSERT_TRUE(PumpUntil([&] { return Eval(b, L"document.activeElement.id") == L"week"; }));
    PumpFor(1000);  // no chooser comes late
    EXPECT_EQ(catcher.Shown(), std::vector<std::string>());
    EXPECT_EQ(catcher.Seen(), std::vector<std::string>());
    EXPECT_EQ(ShownWindows(), shown);
    EXPECT_EQ(Eval(b, L"document.getElementById('color').value"), L"#336699");
    platform::DestroyWindow(window_->GetHWND());
    EXPECT_TRUE(PumpUntil([&] { return !platform::IsWindow(window_->GetHWND()); }, 5000));
}

// A page that speaks, draws with WebGL or pings an address with a link
// gets none of it, and the user's cache folder (where the graphics driver
// keeps shaders) gets nothing from it.
TEST_F(EngineDefaults, APageDoesNotSpeakDrawWithTheGpuOrPing) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>first</p>"))));
    const fs::path cache = g_get_user_cache_dir();
    const auto cachedBefore = FilesBelow(cache);
    const std::string body =
        "<a id=\"l\" ping=\"/ping\" href=\"#followed\""
        " style=\"display:block;width:300px;height:80px\">link</a>"
        "<canvas id=\"c\" width=\"200\" height=\"200\"></canvas><script>"
        "var gl = document.getElementById('c').getContext('webgl') ||"
        "  document.getElementById('c').getContext('experimental-webgl');"
        "log.push(gl ? 'webgl' : 'no-webgl');"
        "if (window.speechSynthesis && window.SpeechSynthesisUtterance) {"
        "  var u = new SpeechSynthesisUtterance('spoken words');"
        "  u.onstart = function () { log.push('spoke'); };"
        "  speechSynthesis.speak(u); log.push('speech');"
        "} else log.push('no-speech');"
        "if (gl) setInterval(function () {"
        "  var f = gl.createShader(gl.FRAGMENT_SHADER);"
        "  gl.shaderSource(f, 'precision mediump float; void main() { gl_FragColor ="
        " vec4(' + Math.random() + ', 0.0, 0.0, 1.0); }');"
        "  gl.compileShader(f);"
        "  var v = gl.createShader(gl.VERTEX_SHADER);"
        "  gl.shaderSource(v, 'void main() { gl_Position = vec4(0.0); }'); gl.compileShader(v);"
        "  var p = gl.createProgram(); gl.attachShader(p, f); gl.attachShader(p, v);"
        "  gl.linkProgram(p); gl.useProgram(p); gl.drawArrays(gl.POINTS, 0, 1); }, 20);"
        "</script>";
    ASSERT_TRUE(Load(b, server_.Add(Page(body))));
    ASSERT_TRUE(Click(b, L"#l"));
    ASSERT_TRUE(PumpUntil([&] { return Eval(b, L"location.hash") == L"#followed"; }));
    PumpFor(2000);  // a ping, a shader, speech would have come by now
    EXPECT_EQ(Log(b), "no-webgl no-speech");
    EXPECT_FALSE(server_.Served("/ping"));
    EXPECT_EQ(FilesBelow(cache), cachedBefore);
}

// The files the page processes hold open below /var/tmp or /dev/shm or
// whose names hold "WebKit-Media" (the media framework's buffer of a page's
// media: the link reads "/var/tmp/WebKit-Media-... (deleted)").
std::vector<std::string> MediaFilesHeld() {
    std::vector<std::string> held;
    for (pid_t pid : testsupport::WebProcessesOf(getpid())) {
        std::error_code error;
        const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
        for (const auto& fd : fs::directory_iterator(fds, error)) {
            std::error_code unread;
            const std::string target = fs::read_symlink(fd.path(), unread).string();
            if (target.rfind("/var/tmp/", 0) == 0 || target.rfind("/dev/shm/", 0) == 0 ||
                target.find("WebKit-Media") != std::string::npos) {
                held.push_back(target);
            }
        }
    }
    return held;
}

// The names in `folder`.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What a page's media would leave outside the data folder since the object
// was made: the media framework's buffer files in /var/tmp (deleted at once
// and held open by the page process), what its sound output keeps in
// /dev/shm, its registry in the user's cache folder.
class MediaTraces {
public:
    MediaTraces() : cache_(g_get_user_cache_dir()) {
        cached_ = FilesBelow(cache_);
        temporary_ = NamesIn("/var/tmp");
        shared_ = NamesIn("/dev/shm");
        const std::vector<std::string> held = MediaFilesHeld();
        held_.insert(held.begin(), held.end());
    }
    ::testing::AssertionResult None() const {
        std::string found;
        for (const auto& [path, bytes] : FilesBelow(cache_)) {
            if (!cached_.count(path)) found += " " + path;
        }
        for (const auto& [folder, before] : {std::pair{fs::path("/var/tmp"), &temporary_},
                                             std::pair{fs::path("/dev/shm"), &shared_}}) {
            for (const std::string& name : NamesIn(folder)) {
                if (!before->count(name)) found += " " + (folder / name).string();
            }
        }
        for (const std::string& held : MediaFilesHeld()) {
            if (!held_.count(held)) found += " held " + held;
        }
        if (found.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "media traces:" << found;
    }

private:
    fs::path cache_;
    std::map<std::string, std::uintmax_t> cached_;
    std::set<std::string> temporary_;
    std::set<std::string> shared_;
    std::set<std::string> held_;
};

// What a page tries for a media element, in its frames too. tryMedia logs
// "<what>=media" for a real media element (which it then has load the
// server's large sound, `src` or "/media/sound.wav?<what>", ahead and asks
// what it can play), else "<what>=none"; tryCtor does that with the Audio
// constructor of the window `w`.
std::string MediaTries(const std::string& media) {
    return "<script>var MEDIA = '" + media +
           "', keep = [];"
           "function tryMedia(what, e, src) {"
           "  var real = !!e && typeof e.canPlayType === 'function';"
           "  log.push(what + '=' + (real ? 'media' : 'none'));"
           "  if (!real) return;"
           "  e.preload = 'auto'; e.src = src || MEDIA + '?' + what; e.load();"
           "  e.canPlayType('audio/wav'); keep.push(e); }"
           "function tryCtor(what, w, src) {"
           "  var C = w && w.Audio; tryMedia(what, C ? new C() : null, src); }"
           "</script>";
}

// A page's every route to a media element or to its media: the Audio
// constructor, created and parsed elements, markup in each kind of frame,
// documents a page makes, media sources and Web Audio, sound of the page's
// own bytes, and media as a picture or a frame's document. No page gets a
// media element or a media source, no request for media reaches the server,
// and nothing of the media framework is kept outside the data folder: no
// buffer file held by the page process, no sound output's files in
// /dev/shm, no registry in the user's cache folder.
TEST_F(EngineDefaults, APageGetsNoMediaAndNothingOfItIsKept) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>first</p>"))));
    const MediaTraces traces;  // of the whole test
    const std::string tries = MediaTries(platform::WideToUtf8(server_.Url("/media/sound.wav")));
    // A frame's page: its markup and its own constructor, told to the page.
    const auto framePage = [&](const std::string& name, const std::string& host) {
        return platform::WideToUtf8(
            server_.Add(Page(tries +
                             "<audio id=\"a\" preload=\"auto\" autoplay></audio><script>"
                             "tryMedia('" +
                             name +
                             "-markup', document.getElementById('a'));"
                             "tryCtor('" +
                             name +
                             "-constructor', window);"
                             "parent.postMessage(log.join(' '), '*');</script>"),
                        host));
    };
    const std::string told =
        "<script>addEventListener('message', function (e) {"
        "  String(e.data).split(' ').forEach(function (t) { log.push(t); }); });</script>";
    const std::string wav =
        "function wav(n) { var b = new Uint8Array(44 + n), v = new DataView(b.buffer);"
        "  var put = function (at, s) { for (var i = 0; i < s.length; i++)"
        "    b[at + i] = s.charCodeAt(i); };"
        "  put(0, 'RIFF'); v.setUint32(4, 36 + n, true); put(8, 'WAVEfmt ');"
        "  v.setUint32(16, 16, true); v.setUint16(20, 1, true); v.setUint16(22, 2, true);"
        "  v.setUint32(24, 44100, true); v.setUint32(28, 176400, true);"
        "  v.setUint16(32, 4, true); v.setUint16(34, 16, true); put(36, 'data');"
        "  v.setUint32(40, n, true); return b; }";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> log;  // in any order
    };
    const Case cases[] = {
        {"video as a picture, a picture's source, a background and a frame's document",
         "<img src=\"/clip/picture.mp4\"><picture><source type=\"video/mp4\""
         " srcset=\"/clip/source.mp4\"><img src=\"/clip/fallback.png\"></picture>"
         "<div style=\"width:50px;height:50px;background:url(/clip/background.mp4)\"></div>"
         "<iframe src=\"/clip/frame.mp4\"></iframe>"
         "<script>addEventListener('load', function () { log.push('shown'); });</script>",
         {"shown"}},
        {"the Audio constructor, three loaded ahead",
         tries +
             "<script>for (var i = 1; i <= 3; ++i) tryCtor('constructor' + i, window);</script>",
         {"constructor1=none", "constructor2=none", "constructor3=none"}},
        {"created elements",
         tries + "<script>['audio', 'video'].forEach(function (n) {"
                 "  tryMedia('create-' + n, document.body.appendChild(document.createElement(n)));"
                 "  tryMedia('create-ns-' + n, document.body.appendChild("
                 "    document.createElementNS('http://www.w3.org/1999/xhtml', n))); });</script>",
         {"create-audio=none", "create-ns-audio=none", "create-video=none",
          "create-ns-video=none"}},
        {"markup",
         tries + "<audio id=\"a\" preload=\"auto\" autoplay src=\"/media/markup.wav\"></audio>"
                 "<video id=\"v\" preload=\"auto\" autoplay muted src=\"/media/markup.wav\">"
                 "</video><script>tryMedia('markup-audio', document.getElementById('a'));"
                 "tryMedia('markup-video', document.getElementById('v'));</script>",
         {"markup-audio=none", "markup-video=none"}},
        {"parsed, made, cloned, imported and adopted elements",
         tries +
             "<script>var html = '<audio preload=\"auto\"></audio>', xhtml ="
             "  'http://www.w3.org/1999/xhtml';"
             "var d = document.createElement('div'); d.innerHTML = html;"
             "tryMedia('inner-html', d.firstChild);"
             "var parsed = new DOMParser().parseFromString(html, 'text/html')"
             "  .querySelector('audio');"
             "tryMedia('dom-parser', parsed);"
             "tryMedia('adopted', document.body.appendChild(document.adoptNode(parsed)));"
             "tryMedia('dom-parser-xhtml', new DOMParser().parseFromString('<html xmlns=\"' +"
             "  xhtml + '\"><body><audio/></body></html>', 'application/xhtml+xml')"
             "  .getElementsByTagName('audio')[0]);"
             "var made = document.implementation.createHTMLDocument('made');"
             "made.body.innerHTML = html; tryMedia('made-document', made.body.firstChild);"
             "tryMedia('made-document-created', made.createElement('video'));"
             "tryMedia('imported', document.body.appendChild("
             "  document.importNode(made.body.firstChild, true)));"
             "tryMedia('made-xml-document', document.implementation.createDocument(xhtml,"
             "  'html', null).createElementNS(xhtml, 'audio'));"
             "var t = document.createElement('template'); t.innerHTML = html;"
             "tryMedia('template', t.content.firstChild);"
             "tryMedia('cloned', document.body.appendChild(t.content.firstChild.cloneNode(true)));"
             "tryMedia('fragment', document.createRange().createContextualFragment(html)"
             "  .firstChild);</script>",
         {"inner-html=none", "dom-parser=none", "adopted=none", "dom-parser-xhtml=none",
          "made-document=none", "made-document-created=none", "imported=none",
          "made-xml-document=none", "template=none", "cloned=none", "fragment=none"}},
        {"frames: of the same origin, of another; srcdoc, data, blob, written, blank and "
         "sandboxed ones made by script",
         tries + told + "<iframe src=\"" + framePage("same-origin", "127.0.0.1") +
             "\"></iframe><iframe src=\"" + framePage("other-origin", "127.0.0.2") +
             "\"></iframe><script>"
             // A frame's document that tries its markup and its own
             // constructor and tells the page.
             "function frameDocument(name) {"
             "  return '<audio id=\"a\" preload=\"auto\"></audio><script>var log = [],"
             "    MEDIA = ' + JSON.stringify(MEDIA) + ', keep = [];' + tryMedia + tryCtor +"
             "    'tryMedia(\"' + name + '-markup\", document.getElementById(\"a\"));'"
             "    + 'tryCtor(\"' + name + '-constructor\", window);'"
             "    + 'parent.postMessage(log.join(\" \"), \"*\");<' + '/script>'; }"
             "function addFrame(set) { var f = document.createElement('iframe'); set(f);"
             "  document.body.appendChild(f); return f; }"
             "addFrame(function (f) { f.srcdoc = frameDocument('srcdoc'); });"
             "addFrame(function (f) { f.sandbox = 'allow-scripts';"
             "  f.srcdoc = frameDocument('sandboxed-srcdoc'); });"
             "addFrame(function (f) { f.src = 'data:text/html,' +"
             "  encodeURIComponent(frameDocument('data')); });"
             "addFrame(function (f) { f.src = URL.createObjectURL(new Blob("
             "  [frameDocument('blob')], {type: 'text/html'})); });"
             "var w = addFrame(function () {}).contentDocument; w.open();"
             "w.write(frameDocument('written')); w.close();"
             "var f = addFrame(function () {});"
             "tryCtor('blank-frame', f.contentWindow);"
             "f.contentDocument.body.innerHTML = '<audio preload=\"auto\"></audio>';"
             "tryMedia('blank-frame-markup', f.contentDocument.querySelector('audio'));"
             "var s = addFrame(function (f) { f.sandbox = 'allow-same-origin'; });"
             "tryCtor('sandboxed-frame', s.contentWindow);</script>",
         {"same-origin-markup=none", "same-origin-constructor=none", "other-origin-markup=none",
          "other-origin-constructor=none", "srcdoc-markup=none", "srcdoc-constructor=none",
          "sandboxed-srcdoc-markup=none", "sandboxed-srcdoc-constructor=none", "data-markup=none",
          "data-constructor=none", "blob-markup=none", "blob-constructor=none",
          "written-markup=none", "written-constructor=none", "blank-frame=none",
          "blank-frame-markup=none", "sandboxed-frame=none"}},
        {"media sources and Web Audio",
         "<script>['MediaSource', 'ManagedMediaSource', 'WebKitMediaSource'].forEach("
         "function (n) { var C = window[n];"
         "  if (!C) { log.push(n + '=none'); return; }"
         "  log.push(n + '=' + (C.isTypeSupported('audio/wav') ? 'media' : 'present'));"
         "  URL.createObjectURL(new C()); });"
         "['AudioContext', 'webkitAudioContext', 'OfflineAudioContext',"
         " 'webkitOfflineAudioContext'].forEach(function (n) { var C = window[n], made = null;"
         "  try { made = C && (/Offline/.test(n) ? new C(2, 44100, 44100) : new C()); }"
         "  catch (e) {}"
         "  log.push(n + '=' + (made ? 'media' : 'none')); });</script>",
         {"MediaSource=none", "ManagedMediaSource=none", "WebKitMediaSource=none",
          "AudioContext=none", "webkitAudioContext=none", "OfflineAudioContext=none",
          "webkitOfflineAudioContext=none"}},
        {"sound of the page's own bytes",
         tries + "<script>" + wav +
             "tryCtor('blob', window, URL.createObjectURL(new Blob([wav(4000000)],"
             "  {type: 'audio/wav'})));"
             "var bytes = wav(4000), text = '';"
             "for (var i = 0; i < bytes.length; i++) text += String.fromCharCode(bytes[i]);"
             "tryCtor('data', window, 'data:audio/wav;base64,' + btoa(text));</script>",
         {"blob=none", "data=none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int requested = server_.MediaRequests();
        const MediaTraces left;  // of this case
        ASSERT_TRUE(Load(b, server_.Add(Page(c.body))));
        std::vector<std::string> log;
        ASSERT_TRUE(PumpUntil(
            [&] {
                const std::string got = Log(b);
                log.clear();
                std::istringstream words(got);
                for (std::string word; words >> word;) log.push_back(word);
                return log.size() >= c.log.size();
            },
            testsupport::kLoadedWaitMs))
            << Log(b);
        PumpFor(2000);  // media asked for, buffered or played would have begun by now
        std::vector<std::string> expected = c.log;
        std::sort(log.begin(), log.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(log, expected);
        EXPECT_EQ(server_.MediaRequests() - requested, 0) << "requests for media";
        EXPECT_TRUE(left.None());
        EXPECT_TRUE(Still(b));
    }
    EXPECT_EQ(server_.MediaRequests(), 0) << "requests for media";
    EXPECT_TRUE(traces.None());
    EXPECT_TRUE(HomeUntouched());
}

// The shaders the graphics driver compiles for the engine's drawing are kept
// in the data folder, for the next start to find (compiled anew at every
// start, they held the first page back by half a second); the user's cache
// folder gets none.
TEST_F(EngineDefaults, TheEnginesShadersAreKeptInTheDataFolder) {
    if (RanElsewhere()) return;
    const fs::path cache = g_get_user_cache_dir();
    const auto cachedBefore = FilesBelow(cache);
    TestBrowser& b = OpenWatched();
    ASSERT_TRUE(
        Load(b, server_.Add(Page("<div style=\"width:200px;height:200px;background:#36c;"
                                 "transform:rotate(10deg);opacity:0.8;will-change:transform\">"
                                 "drawn</div>"))));
    const fs::path shaders = fs::path(DataFolder()) / "shaders";
    EXPECT_TRUE(PumpUntil([&] { return !FilesBelow(shaders).empty(); }, 20000))
        << "nothing in " << shaders;
    EXPECT_EQ(FilesBelow(cache), cachedBefore);
}

// Replies the engine shows are shown; those it would save (an attachment by
// the engine's rule) are refused, and the frame keeps its page.
TEST_F(EngineDefaults, OnlyAttachmentsAreRefused) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    for (std::size_t i = 0; i < std::size(kDispositions); ++i) {
        const Disposition& d = kDispositions[i];
        SCOPED_TRACE(std::string("Content-Disposition: ") + d.value);
        ASSERT_TRUE(Load(b, server_.Add(Page("<p>before</p>"))));
        const std::string path = "/disposed/" + std::to_string(i);
        b.Navigate(server_.Url(path));
        ASSERT_TRUE(PumpUntil([&] { return server_.Served(path); }));
        ASSERT_TRUE(PumpUntil([&] { return !webkit_web_view_is_loading(ViewOf(b)); }));
        if (d.shown) {
            EXPECT_TRUE(PumpUntil([&] { return Eval(b, L"window.marker") == L"disposed"; }))
                << "not shown";
        } else {
            PumpFor(500);
            EXPECT_TRUE(Still(b)) << "the page is gone";
        }
    }
    EXPECT_TRUE(DownloadsEnded());
    EXPECT_TRUE(HomeUntouched());
}

}  // namespace
}  // namespace Korvane::webtest
