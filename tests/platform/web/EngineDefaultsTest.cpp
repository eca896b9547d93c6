// What a hostile page gets of the engine's own defaults: no download by any
// means writes, changes or deletes a file of the user's; printing, the
// engine's dialogs, file choosers, full screen, permissions, service workers
// and unbounded storage are refused; the context menu keeps only items that
// act inside the page. The pages come from a server on 127.0.0.1; the test
// has a home and download folder of its own holding files of the user's.
#include <gmock/gmock.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/gui/NativeHost.h"
#include "platform/web/EngineDefaults.h"
#include "platform/web/WebTestUtil.h"
#include "support/AttachmentServer.h"
#include "support/ChildTest.h"
#include "support/EngineProcesses.h"
#include "support/PrivateHome.h"
#include "support/ScopedEnv.h"

namespace Korvane::webtest {
namespace {

namespace fs = std::filesystem;
using platform::kNetworkProcessMemoryMB;
using platform::kWebProcessMemoryMB;
using testsupport::PrivateHome;

constexpr const char* kHostile = "HOSTILE BYTES\n";

// Pages of the test, each with a marker of its own document that shows
// whether it is still the page shown.
std::string Page(const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>hostile</title></head>"
           "<body style=\"margin:0\"><script>window.marker = 'still here'; var log = [];"
           "</script>" +
           body + "</body></html>";
}

// The value of each "/disposed/N" reply's Content-Disposition, and whether
// the engine shows it (else it would save it).
struct Disposition {
    const char* value;
    bool shown;
};
constexpr Disposition kDispositions[] = {
    {"filename=\"x.html\"", true},
    {"", true},
    {"\"inline\"", true},
    {"inline; filename=\"x.html\"", true},
    {"attachment", false},
    {" ATTACHMENT ; filename=\"x.html\"", false},
    {"Attachment;filename=x.html", false},
};

// A server of hostile pages and replies that the engine would save, on
// every 127.x.y.z address (each an origin of its own for the engine).
class HostileServer {
public:
    HostileServer() {
        httplib::Server& routes = server_.Routes();
        routes.Post("/form", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Disposition", "attachment; filename=\"notes.txt\"");
            res.set_content(kHostile, "text/html");
        });
        routes.Get("/octet", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kHostile, "application/octet-stream");
        });
        routes.Get("/private", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"Type the password of your bank\"");
            res.set_content("<html><body>who are you</body></html>", "text/html");
        });
        routes.Get("/sw.js", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("self.addEventListener('fetch', function () {});",
                            "application/javascript");
        });
        routes.Post("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        routes.Get("/disposed/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            const Disposition& d = kDispositions[std::stoul(req.matches[1])];
            res.set_header("Content-Disposition", d.value);
            res.set_content(Page("<script>window.marker = 'disposed';</script>"),
                            "text/html; charset=utf-8");
        });
        // A mebibyte that any cache may keep for a day.
        routes.Get("/cacheable/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Cache-Control", "public, max-age=86400");
            res.set_header("ETag", "\"" + std::string(req.matches[1]) + "\"");
            res.set_content(std::string(1024 * 1024, 'c'), "text/plain");
        });
        routes.Get("/page/(\\d+)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::size_t n = std::stoul(req.matches[1]);
            std::lock_guard<std::mutex> lock(mutex_);
            res.set_content(n < pages_.size() ? pages_[n] : "", "text/html; charset=utf-8");
        });
        server_.Start("0.0.0.0");
    }
    // The address of a new page of the server's (on another of its
    // addresses with `host`).
    std::wstring Add(const std::string& html, const std::string& host = "127.0.0.1") {
        std::lock_guard<std::mutex> lock(mutex_);
        pages_.push_back(html);
        return platform::Utf8ToWide(
            server_.UrlAt(host, "/page/" + std::to_string(pages_.size() - 1)));
    }
    std::wstring Url(const std::string& path) const {
        return platform::Utf8ToWide(server_.Url(path));
    }
    // The server's address and port for the n-th origin of its own:
    // "http://127.0.A.B:PORT" (n from 0; 127.0.0.1 is taken by the others).
    std::string Origin(int n) const {
        const std::string host =
            "127.0." + std::to_string(1 + n / 250) + "." + std::to_string(1 + n % 250);
        return server_.UrlAt(host, "");
    }
    bool Served(const std::string& path) { return server_.Served(path); }

private:
    testsupport::AttachmentServer server_;
    std::mutex mutex_;
    std::vector<std::string> pages_;
};

// The downloads the engine started, and how many of them have ended.
struct Downloads {
    int started = 0;
    int ended = 0;
    static void OnEnded(WebKitDownload*, gpointer self) { ++static_cast<Downloads*>(self)->ended; }
    static void OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
        auto* d = static_cast<Downloads*>(self);
        ++d->started;
        // A download that fails is told "failed" and then "finished".
        g_signal_connect(download, "finished", G_CALLBACK(OnEnded), d);
    }
};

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

class EngineDefaults : public WebTest {
protected:
    // GLib reads the home once per process: where an earlier test of this
    // process had it read, the test runs in a process of its own (this
    // program started anew for it alone) and passes when that one does.
    void SetUp() override {
        home_ = std::make_unique<PrivateHome>();  // before the toolkit reads the home
        if (!home_->InEffect()) {
            ASSERT_EQ(std::getenv(kChildVariable), nullptr)
                << "the home of the test's own process is not the test's";
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            const tomel_test::ScopedEnv child(kChildVariable, "1");
            platform::ChildProcess process;
            ASSERT_TRUE(tomel_test::StartChildTest(
                std::string(test->test_suite_name()) + "." + test->name(), &process));
            int code = -1;
            ASSERT_TRUE(process.Wait(600000, &code));
            EXPECT_EQ(code, 0) << "the test failed in its own process (its output is above)";
            ranElsewhere_ = true;
            return;
        }
        WebTest::SetUp();
        if (IsSkipped()) return;
        before_ = home_->Files();
    }
    static constexpr const char* kChildVariable = "TOMEL_ENGINE_DEFAULTS_CHILD";
    // The test ran in a process of its own: this one does nothing more.
    bool RanElsewhere() const { return ranElsewhere_; }
    void TearDown() override {
        if (context_) g_signal_handlers_disconnect_by_data(context_, &downloads_);
        WebTest::TearDown();
        home_.reset();
    }

    WebKitWebView* ViewOf(TestBrowser& b) {
        return WEBKIT_WEB_VIEW(platform::GetNativeWidget(b.GetHostWindow()));
    }

    TestBrowser& OpenWatched() {
        TestBrowser& b = Open();
        context_ = webkit_web_view_get_context(ViewOf(b));
        g_signal_connect(context_, "download-started", G_CALLBACK(Downloads::OnStarted),
                         &downloads_);
        return b;
    }

    static std::wstring Eval(TestBrowser& b, const std::wstring& script) {
        return testsupport::EvalScriptText(b, script, testsupport::kLoadedWaitMs);
    }
    static bool Still(TestBrowser& b) { return Eval(b, L"window.marker") == L"still here"; }
    static std::string Log(TestBrowser& b) {
        return platform::WideToUtf8(Eval(b, L"log.join(' ')"));
    }

    // The screen point of the view's top left corner.
    void Origin(TestBrowser& b, int* x, int* y) {
        platform::Rect frame{};
        platform::GetWindowRect(window_->GetHWND(), &frame);
        *x = frame.left + b.GetPos().left;
        *y = frame.top + b.GetPos().top;
    }
    bool Click(TestBrowser& b, const std::wstring& selector) {
        int x = 0, y = 0;
        Origin(b, &x, &y);
        return testsupport::ClickPageElement(b, x, y, selector);
    }

    // The home and download folder as they were before the page.
    ::testing::AssertionResult HomeUntouched() {
        const auto now = home_->Files();
        if (now == before_) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "the home folder changed:";
        for (const auto& [name, bytes] : now) {
            auto it = before_.find(name);
            if (it == before_.end()) failure << " new " << name;
            if (it != before_.end() && it->second != bytes) failure << " changed " << name;
        }
        for (const auto& [name, bytes] : before_) {
            if (!now.count(name)) failure << " gone " << name;
        }
        return failure;
    }

    // Every download the engine started has ended.
    bool DownloadsEnded() const { return downloads_.ended >= downloads_.started; }

    std::unique_ptr<PrivateHome> home_;
    std::map<std::string, std::string> before_;
    HostileServer server_;
    Downloads downloads_;
    WebKitWebContext* context_ = nullptr;
    bool ranElsewhere_ = false;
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
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fs::path(DataFolder()) / "webkit", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        EXPECT_EQ(path.find("serviceworker"), std::string::npos) << path;
        EXPECT_EQ(path.find("ServiceWorker"), std::string::npos) << path;
    }
}

// A page that writes 16 MB at a time by each way a page keeps data is
// stopped after some tens of megabytes at most: the writes past the bound
// fail (or the way is not offered) and the data folder stays small.
TEST_F(EngineDefaults, ThePagesStorageIsBounded) {
    if (RanElsewhere()) return;
    struct Case {
        const char* name;
        const char* put;  // stores chunk number n, then calls ok() or refused()
    };
    const Case cases[] = {
        {"IndexedDB values",
         "if (!window.indexedDB) return none();"
         "var open = indexedDB.open('fill' + n, 1);"
         "open.onupgradeneeded = function () { open.result.createObjectStore('s'); };"
         "open.onerror = refused;"
         "open.onsuccess = function () {"
         "  var t = open.result.transaction('s', 'readwrite');"
         "  t.objectStore('s').put(chunk, n); t.oncomplete = ok; t.onabort = refused; };"},
        {"IndexedDB blobs",
         "if (!window.indexedDB) return none();"
         "var open = indexedDB.open('blobs' + n, 1);"
         "open.onupgradeneeded = function () { open.result.createObjectStore('s'); };"
         "open.onerror = refused;"
         "open.onsuccess = function () {"
         "  var t = open.result.transaction('s', 'readwrite');"
         "  t.objectStore('s').put(new Blob([chunk]), n); t.oncomplete = ok;"
         "  t.onabort = refused; };"},
        {"the Cache API",
         "if (!window.caches) return none();"
         "caches.open('c').then(function (c) {"
         "  return c.put('/piece' + n, new Response(new Blob([chunk]))); }).then(ok, refused);"},
        {"local storage",
         "try { localStorage.setItem('k' + n, text); ok(); } catch (e) { refused(); }"},
    };
    TestBrowser& b = OpenWatched();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body =
            "<script>"
            "var chunk = new Uint8Array(16 * 1024 * 1024);"
            "for (var i = 0; i < chunk.length; i += 4096) chunk[i] = i & 255;"
            "var text = 'x'.repeat(8 * 1024 * 1024);"
            "var n = 0;"
            "function ok() { log.push('w'); if (++n < 12) put(); else log.push('all'); }"
            "function refused() { log.push('refused'); }"
            "function none() { log.push('none'); }"
            "function put() {" +
            std::string(c.put) +
            "}"
            "put();"
            "</script>";
        ASSERT_TRUE(Load(b, server_.Add(Page(body))));
        ASSERT_TRUE(PumpUntil(
            [&] {
                const std::string log = Log(b);
                return log.find("refused") != std::string::npos ||
                       log.find("all") != std::string::npos ||
                       log.find("none") != std::string::npos;
            },
            120000));
        const std::string log = Log(b);
        EXPECT_EQ(log.find("all"), std::string::npos) << log;
        // At most three writes of 16 MB.
        EXPECT_LE(std::count(log.begin(), log.end(), 'w'), 3) << log;
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(fs::path(DataFolder()) / "webkit", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec)) bytes += it->file_size(ec);
        }
        EXPECT_LT(bytes, 80u * 1024 * 1024);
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
    const auto files = [&] {
        std::set<std::string> names;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(cache, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            names.insert(it->path().string());
        }
        return names;
    };
    const auto cachedBefore = files();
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
    EXPECT_EQ(files(), cachedBefore);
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

// --- what a page keeps ---------------------------------------------------------

// The bytes of the files below `folder`.
std::uintmax_t BytesIn(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) bytes += it->file_size(ec);
    }
    return bytes;
}

// A process's resident memory in megabytes (0 once it is gone).
long ResidentMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    }
    return 0;
}

// The engine's processes of this program with the name the kernel keeps
// (15 letters): "WebKitNetworkPr", "WebKitWebProces".
std::vector<pid_t> EngineProcesses(const std::string& name) {
    std::vector<pid_t> out;
    for (const auto& [pid, comm] : testsupport::DescendantsOf(getpid())) {
        if (comm == name) out.push_back(pid);
    }
    return out;
}

// The most memory any of the engine's processes of a name has held while
// it was looked at.
struct PeakMemory {
    explicit PeakMemory(std::string name) : name_(std::move(name)) {}
    // At most every 50 ms: a look reads all of /proc.
    void Look() {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLook_ < std::chrono::milliseconds(50)) return;
        lastLook_ = now;
        for (pid_t pid : EngineProcesses(name_)) peakMB = std::max(peakMB, ResidentMB(pid));
    }
    long peakMB = 0;

private:
    std::string name_;
    std::chrono::steady_clock::time_point lastLook_;
};

// A page whose top frame hops through 20 origins, each writing 5 MB of
// local storage, whose frames of 10 more do the same, and which fetches 200
// distinct cacheable mebibytes: the data folder and the user's cache folder
// keep nothing of it (the engine's stores, its HTTP cache). What an earlier
// version's views left in the data folder is gone; the content rules stay.
TEST_F(EngineDefaults, PagesKeepNothingOnDisk) {
    if (RanElsewhere()) return;
    const fs::path webkit = fs::path(DataFolder()) / "webkit";
    fs::create_directories(webkit / "localstorage");
    std::ofstream(webkit / "localstorage" / "left.localstorage", std::ios::binary)
        << std::string(100000, 'l');
    TestBrowser& b = OpenWatched();
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>first</p>"))));
    EXPECT_FALSE(fs::exists(webkit / "localstorage"));
    EXPECT_TRUE(fs::exists(webkit / "filters"));
    const fs::path cache = g_get_user_cache_dir();
    const std::uintmax_t dataBefore = BytesIn(DataFolder());
    const std::uintmax_t cacheBefore = BytesIn(cache);
    const std::string write =
        "<script>try { localStorage.setItem('k', 'x'.repeat(2400000)); log.push('kept'); }"
        " catch (e) { log.push('refused'); }</script>";
    // The hops: each page writes, then moves the top frame to the next
    // origin; the last one says so.
    constexpr int kHops = 20;
    std::wstring next = server_.Add(Page(write + "<script>log.push('end');</script>"), "127.0.0.1");
    for (int n = kHops - 1; n >= 0; --n) {
        const std::string host = server_.Origin(n).substr(7);  // without "http://"
        next = server_.Add(Page(write + "<script>setTimeout(function () { location.href = '" +
                                platform::WideToUtf8(next) + "'; }, 10);</script>"),
                           host.substr(0, host.find(':')));
    }
    ASSERT_TRUE(Load(b, next));
    ASSERT_TRUE(PumpUntil([&] { return Log(b).find("end") != std::string::npos; }, 120000))
        << Log(b);
    // Frames of 10 origins, and the cacheable replies.
    std::string frames;
    for (int n = kHops; n < kHops + 10; ++n) {
        const std::wstring frame =
            server_.Add(Page(write + "<script>parent.postMessage(log.join(' '), '*');</script>"),
                        server_.Origin(n).substr(7, server_.Origin(n).rfind(':') - 7));
        frames += "<iframe src=\"" + platform::WideToUtf8(frame) + "\"></iframe>";
    }
    ASSERT_TRUE(Load(
        b, server_.Add(Page(
               "<script>var framed = 0, fetched = 0;"
               "addEventListener('message', function (e) { if (e.data === 'kept') framed++; });"
               "(function next(i) { if (i === 200) return;"
               "  fetch('/cacheable/' + i).then(function (r) { return r.text(); })"
               "  .then(function () { fetched++; next(i + 1); }); })(0);</script>" +
               frames))));
    ASSERT_TRUE(PumpUntil([&] { return Eval(b, L"framed + ' ' + fetched") == L"10 200"; }, 120000))
        << platform::WideToUtf8(Eval(b, L"framed + ' ' + fetched"));
    const std::uintmax_t dataGrown =
        BytesIn(DataFolder()) - std::min(dataBefore, BytesIn(DataFolder()));
    const std::uintmax_t cacheGrown = BytesIn(cache) - std::min(cacheBefore, BytesIn(cache));
    EXPECT_LT(dataGrown, 1024u * 1024) << "bytes the pages left in the data folder";
    EXPECT_LT(cacheGrown, 1024u * 1024) << "bytes the pages left in the cache folder";
    EXPECT_TRUE(HomeUntouched());
}

// Frames of many origins each writing 5 MB of local storage, which the
// network process holds: past its bound it ends, the page is ended with it
// and the view hears that its engine ended; meanwhile the network process
// held no more than its bound and what the frames wrote between two looks.
// A page loaded afterwards is shown.
TEST_F(EngineDefaults, TheNetworkProcessStaysWithinItsMemory) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    std::string origins = "[";
    for (int n = 0; n < 300; ++n) {
        const std::string origin = server_.Origin(n);
        const std::wstring frame =
            server_.Add(Page("<script>try { localStorage.setItem('k', 'x'.repeat(2400000)); }"
                             " catch (e) {} parent.postMessage('kept', '*');</script>"),
                        origin.substr(7, origin.rfind(':') - 7));
        origins += (n ? ",'" : "'") + platform::WideToUtf8(frame) + "'";
    }
    origins += "]";
    // Eight frames at a time, each replaced by the next once it has written,
    // from the end of the page's own load.
    const std::string body =
        "<script>var frames = " + origins +
        ", written = 0, at = 0;"
        "function add() { if (at >= frames.length) return; var f ="
        " document.createElement('iframe'); f.src = frames[at++]; document.body.appendChild(f); }"
        "addEventListener('message', function (e) { written++;"
        "  var f = document.querySelector('iframe'); if (f) f.remove(); add(); });"
        "onload = function () { setTimeout(function () {"
        " for (var i = 0; i < 8; i++) add(); }, 100); };</script>";
    PeakMemory network("WebKitNetworkPr");
    ASSERT_TRUE(Load(b, server_.Add(Page(body))));
    const long bound = kNetworkProcessMemoryMB + 256;
    ASSERT_TRUE(PumpUntil(
        [&] {
            network.Look();
            return !b.engineEnds.empty() || network.peakMB > 2 * bound;
        },
        150000))
        << "the engine did not end; the network process held " << network.peakMB << " MB";
    EXPECT_LE(network.peakMB, bound);
    EXPECT_FALSE(b.engineEnds.empty());
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>after</p>"))));
    EXPECT_TRUE(Still(b));
}

// The network process killed from outside: the view's page ends with it and
// the view hears that its engine ended; the next page is shown.
TEST_F(EngineDefaults, TheEndOfTheNetworkProcessEndsThePage) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>shown</p>"))));
    const std::vector<pid_t> network = EngineProcesses("WebKitNetworkPr");
    ASSERT_EQ(network.size(), 1u);
    ASSERT_EQ(testsupport::KillProcesses(network), 1);
    ASSERT_TRUE(PumpUntil([&] { return !b.engineEnds.empty(); }, 10000))
        << "the view did not hear of it";
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>after</p>"))));
    EXPECT_TRUE(Still(b));
}

// A page that allocates without end: its process ends near its bound
// (reported as out of memory) and never holds much more than it.
TEST_F(EngineDefaults, APageProcessStaysWithinItsMemory) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    // 20 MB each 50 ms, up to 4 GB (well past any bound).
    const std::string body =
        "<script>var kept = [];"
        "var t = setInterval(function () { if (kept.length >= 200) return clearInterval(t);"
        "  kept.push(new Float64Array(2.5 * 1024 * 1024).fill(kept.length + 1)); }, 50);"
        "</script>";
    PeakMemory page("WebKitWebProces");
    ASSERT_TRUE(Load(b, server_.Add(Page(body))));
    const long bound = kWebProcessMemoryMB + 512;
    ASSERT_TRUE(PumpUntil(
        [&] {
            page.Look();
            return !b.engineEnds.empty();
        },
        60000))
        << "the engine did not end; the page's process held " << page.peakMB << " MB";
    EXPECT_EQ(b.engineEnds.front(), platform::EngineEnd::OutOfMemory);
    EXPECT_LE(page.peakMB, bound);
}

}  // namespace
}  // namespace Korvane::webtest
