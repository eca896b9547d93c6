// What is dragged from another window and dropped on a page, with real
// pointer input: no drop leads the view away or runs script, whatever target
// the drag offers and whatever bytes it gives for it; text still goes into
// the page's field, a page that takes drops itself still gets them and goes
// where it likes, and the page's own navigation afterwards goes.

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/NativeHost.h"
#include "platform/web/WebTestUtil.h"
#include "support/ToolkitDrag.h"

namespace Korvane::webtest {
namespace {

using testsupport::DragSourceWindow;

// "land" takes no drop (the engine's own way with a drop goes on there);
// "half" takes the drag as it moves over it but leaves the drop to the
// engine; "catch" takes every drop and keeps the text it carried. The page
// logs where a drag went over it and where it dropped, its own leaving, and
// clicks on the marker; "stamp" marks its document, "ran" a dropped script.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>drops</title></head>
<body style="margin:0">
<input id="field" style="display:block;width:200px;height:30px;margin-top:40px">
<div id="land" style="width:300px;height:80px;background:#eee">a place that takes no drop</div>
<div id="catch" style="width:300px;height:80px;background:#ccc">a place that takes drops</div>
<div id="half" style="width:300px;height:80px;background:#ddd">a place that takes the drag only</div>
<div id="marker" style="width:300px;height:40px;background:#bbb">marker</div>
<a id="link" href="#" style="display:block;width:300px;height:30px">a link</a>
<script>
var log = [], caught = "", stamp = "this document", follow = -1, ran = "";
function note(entry) { if (log[log.length - 1] !== entry) log.push(entry); }
["dragover", "drop"].forEach(function (type) {
  document.addEventListener(type, function (e) { note(type + ":" + (e.target.id || e.target.nodeName)); }, true);
});
["pagehide", "beforeunload"].forEach(function (type) {
  window.addEventListener(type, function () { note(type); });
});
var c = document.getElementById("catch");
c.addEventListener("dragenter", function (e) { e.preventDefault(); });
c.addEventListener("dragover", function (e) { e.preventDefault(); });
c.addEventListener("drop", function (e) {
  e.preventDefault();
  caught = e.dataTransfer.getData("text/plain").trim();
  if (follow >= 0) setTimeout(function () { location.href = caught; }, follow);
});
var h = document.getElementById("half");
h.addEventListener("dragenter", function (e) { e.preventDefault(); });
h.addEventListener("dragover", function (e) { e.preventDefault(); });
document.getElementById("marker").addEventListener("click", function () { note("marker"); });
</script></body></html>)";

// A page file that would call the program as soon as it shows.
constexpr const char* kCallingPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>dropped</title></head><body>dropped page
<script>try { window.external.Report("dropped page called"); } catch (e) {}</script>
</body></html>)";

// A link that runs script in the page it is dropped on: it marks the page
// and calls the program.
constexpr const char* kScriptLink =
    "javascript:void(ran='dropped script',window.external.Report('dropped script'))";

// The bytes a program gives for a dragged address under each target, as
// browsers and file managers write them.
struct Target {
    const char* name;
    std::string (*bytes)(const std::string& address);
    bool text;   // a text target: what it carries goes into a field as text
    bool alone;  // the engine answers a drag that offers this target only
};
std::string AsUriList(const std::string& a) {
    return a + "\r\n";
}
std::string AsNetscapeUrl(const std::string& a) {
    return a + "\ndropped";
}
std::string AsMozUrl(const std::string& a) {  // UTF-16, the host's byte order
    glong written = 0;
    gunichar2* wide = g_utf8_to_utf16((a + "\ndropped").c_str(), -1, nullptr, &written, nullptr);
    std::string out(reinterpret_cast<const char*>(wide), static_cast<std::size_t>(written) * 2);
    g_free(wide);
    return out;
}
std::string AsText(const std::string& a) {
    return a;
}
std::string AsMarkup(const std::string& a) {
    return "<meta charset=\"utf-8\"><a href=\"" + a + "\">dropped</a>";
}
const Target kTargets[] = {
    {"text/uri-list", AsUriList, false, true},
    {"_NETSCAPE_URL", AsNetscapeUrl, false, true},
    {"text/x-moz-url", AsMozUrl, false, false},
    {"text/html", AsMarkup, false, true},
    {"text/plain", AsText, true, true},
    {"UTF8_STRING", AsText, true, false},
    {"text/plain;charset=utf-8", AsText, true, true},
    // The engine's own types.
    {"org.webkitgtk.WebKit.custom-pasteboard-data", AsText, false, true},
    {"application/vnd.webkitgtk.smartpaste", AsText, false, true},
};

// The page is one of ours: a page that leaves it for a dropped page file
// would hand that file the bridge's calls if it were ours too, and a
// dropped script would have them at once.
class Drop : public OnePageTest {
protected:
    Drop() : OnePageTest("drops.html", kPage, true) {}

    static std::wstring Log(TestBrowser& b) { return Eval(b, L"log.join(' ')"); }

    static GtkWidget* ViewOf(TestBrowser& b) {
        return static_cast<GtkWidget*>(platform::GetNativeWidget(b.GetHostWindow()));
    }
    // Drags from the source over its way place onto the element `id` of
    // the page and lets the button go once the page has had the drag over it
    // and the view has answered there; then waits until the drag has ended
    // at the source: the page has answered the drop by then.
    void DropOnto(DragSourceWindow& source, TestBrowser& b, const std::wstring& id) {
        const std::string to = ElementAt(b, id);
        ASSERT_TRUE(PumpUntil([&] { return source.Shown(); }, 10000));
        const int begun = source.Begun();
        testsupport::Xdo(source.SourceAt() + " mousedown 1 mousemove_relative 20 0");
        ASSERT_TRUE(PumpUntil([&] { return source.Begun() > begun; }, 10000));
        testsupport::Xdo(source.WayAt());
        ASSERT_TRUE(PumpUntil([&] { return source.OverWay(); }, 10000));
        Eval(b, L"log = []; 'ok'");
        testsupport::Xdo(to);
        // The engine takes what a drag carries when it comes in, and shows
        // the page the drag with a move after that.
        GdkWindow* page = gtk_widget_get_window(gtk_widget_get_toplevel(ViewOf(b)));
        auto answered = [&] {
            return source.Over(page) && source.Action() != DragSourceWindow::kWayAction &&
                   Log(b).find(L"dragover:" + id) != std::wstring::npos;
        };
        for (int step = 0; step < 20 && !PumpUntil(answered, 500); ++step) {
            testsupport::Xdo(step % 2 ? "mousemove_relative -- -1 0" : "mousemove_relative 1 0");
        }
        const bool over = answered();
        const int ended = source.Ended();
        const GdkDragAction action = source.Action();
        testsupport::Xdo("mouseup 1");
        const bool done = PumpUntil([&] { return source.Ended() > ended; }, 10000);
        if (!done) {  // the next drag would find this one going on
            testsupport::Xdo("key Escape");
            PumpUntil([&] { return source.Ended() > ended; }, 5000);
        }
        ASSERT_TRUE(over) << "action " << action
                          << ", the page's log: " << platform::WideToUtf8(Log(b));
        ASSERT_TRUE(done) << "the drag source still waits for the drop's end";
    }

    // Clicks the marker and waits until the page has it: what the drop set
    // going in the page before has happened by then. A view that left the
    // page ends the wait.
    void ClickMarker(TestBrowser& b) {
        testsupport::Xdo(ElementAt(b, L"marker") + " click 1");
        ASSERT_TRUE(PumpUntil([&] {
            return b.GetLocationUrl() != PageUrl("drops.html") || Log(b).ends_with(L"marker");
        }));
    }

    // Whether the view heard of a navigation to `address`.
    static bool WentTo(TestBrowser& b, const std::string& address) {
        for (const std::string& line : b.log) {
            if (line.find(address) != std::string::npos) return true;
        }
        return false;
    }

    // The page as it loaded, unless the view still shows it as it was.
    void Fresh(TestBrowser& b) {
        if (b.GetLocationUrl() != PageUrl("drops.html") ||
            Eval(b, L"stamp + ran + document.getElementById('field').value") != L"this document") {
            ASSERT_TRUE(Load(b, PageUrl("drops.html")));
        }
        b.log.clear();
        b.reports.clear();
    }

    // After a drop: the view shows its page's document, heard of no
    // navigation to `name`, ran no dropped script, and nothing called the
    // program.
    void ExpectStayed(TestBrowser& b, const char* name) {
        EXPECT_EQ(Eval(b, L"stamp"), L"this document");
        EXPECT_EQ(Eval(b, L"ran"), L"");
        EXPECT_EQ(b.GetLocationUrl(), PageUrl("drops.html"));
        EXPECT_FALSE(WentTo(b, name)) << testing::PrintToString(b.log);
        EXPECT_TRUE(b.reports.empty());
    }

    // Drops `offers` from another window onto the place `id` of the page;
    // the view stays (ExpectStayed).
    void DropAndStay(TestBrowser& b, std::vector<DragSourceWindow::Target> offers,
                     const std::wstring& id, const char* name) {
        ASSERT_NO_FATAL_FAILURE(Fresh(b));
        DragSourceWindow source(offers, 760, 100);
        ASSERT_NO_FATAL_FAILURE(DropOnto(source, b, id));
        ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
        ExpectStayed(b, name);
    }

    // A page file lying in the data folder that calls the program.
    static std::string DataPage() {
        const std::filesystem::path page =
            std::filesystem::path(DataFolder()) / "evil-in-data.html";
        std::ofstream(page, std::ios::binary) << kCallingPage;
        return page.string();
    }
};

// Addresses the engine reads otherwise than a program reading the drag
// would (an ideographic space around, a CR inside, an IPv6 host ending in a
// colon), a script link, a plain link and a page file of the data folder,
// each under every target a drag may carry it as, in the bytes another
// program gives: dropped where the page takes no drop, and on its field,
// none leads the view away or runs script; text goes into the field.
TEST_F(Drop, NoDropLeadsTheViewAwayOrRunsScript) {
    PageServer server;
    const std::string data = DataPage();
    const std::string link = platform::WideToUtf8(server.Url("child.html"));
    const std::string port = link.substr(0, link.rfind('/')).substr(link.rfind(':') + 1);
    const std::string wide = "\xE3\x80\x80";  // U+3000, an ideographic space
    const std::string dataDir = data.substr(0, data.rfind('/'));
    struct Case {
        const char* what;
        std::string address;
        const char* name;  // of the page, in any address the view went to
    };
    const Case cases[] = {
        {"a script link", kScriptLink, "javascript"},
        {"a link", link, "child.html"},
        {"a page file of the data folder", "file://" + data, "evil-in-data.html"},
        {"a link between ideographic spaces", wide + link + wide, "child.html"},
        {"a page file between ideographic spaces", wide + "file://" + data + wide,
         "evil-in-data.html"},
        {"a link with a CR inside", "http://127.0.0.1:" + port + "/chi\rld.html", "child.html"},
        {"a page file with a CR inside", "file://" + dataDir + "/evil-in-d\rata.html",
         "evil-in-data.html"},
        {"a link to [::1:]", "http://[::1:]:" + port + "/child.html", "child.html"},
        {"a link to [::ffff:7f00:1:]", "http://[::ffff:7f00:1:]:" + port + "/child.html",
         "child.html"},
    };
    TestBrowser& b = OpenPage();
    for (const Case& c : cases) {
        for (const Target& t : kTargets) {
            if (!t.alone) continue;  // a drag that offers it among others has it
            SCOPED_TRACE(std::string(c.what) + " as " + t.name);
            ASSERT_NO_FATAL_FAILURE(
                DropAndStay(b, {{t.name, t.bytes(c.address)}}, L"land", c.name));
            ASSERT_NO_FATAL_FAILURE(
                DropAndStay(b, {{t.name, t.bytes(c.address)}}, L"field", c.name));
            // The text goes in (a line break in it as a space; text/plain
            // with no charset read as Latin-1).
            if (t.text) {
                EXPECT_NE(Eval(b, L"document.getElementById('field').value"), L"");
            }
        }
    }
}

// The spellings of a file, a page file of the data folder and a link a file
// manager or the toolkit writes as a URI list, dropped where the page takes
// no drop: the view stays on its page.
TEST_F(Drop, NoSpellingOfAFileOrLinkLeadsTheViewAway) {
    PageServer server;
    const std::string folder = DataFolder();
    const std::filesystem::path notes = std::filesystem::path(folder) / "notes.txt";
    std::ofstream(notes, std::ios::binary) << "a user's notes";
    const std::string evil = DataPage();
    const std::string link = platform::WideToUtf8(server.Url("child.html"));
    const std::string port = link.substr(0, link.rfind('/')).substr(link.rfind(':') + 1);
    std::string backslashed = evil.substr(1);
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    struct Case {
        const char* what;
        std::string uri;
        const char* name;
    };
    const Case cases[] = {
        {"a file", "file://" + notes.string(), "notes.txt"},
        {"the page file on localhost", "file://localhost" + evil, "evil-in-data.html"},
        {"the page file, scheme and host in capitals", "FILE://LOCALHOST" + evil,
         "evil-in-data.html"},
        {"the page file by backslashes", "file:///" + backslashed, "evil-in-data.html"},
        {"the page file by a step up", "file://" + folder + "/pages/%2e%2E/evil-in-data.html",
         "evil-in-data.html"},
        {"a link to 0x7f.1", "http://0x7f.1:" + port + "/child.html", "child.html"},
        {"a link in capitals", "HTTP://LocalHost:" + port + "/CHILD.html/../child.html",
         "child.html"},
    };
    TestBrowser& b = OpenPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.uri);
        ASSERT_NO_FATAL_FAILURE(Fresh(b));
        DragSourceWindow source(DragSourceWindow::Offer::Link, c.uri, 760, 100);
        ASSERT_NO_FATAL_FAILURE(DropOnto(source, b, L"land"));
        ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
        ExpectStayed(b, c.name);
    }
}

// A link as a browser drags it (every target at once) and a page file of
// the data folder, dropped on a place that takes the drag as it moves over
// it but not its drop (the page hears the drop and leaves it to the
// engine): the view stays.
TEST_F(Drop, ADropThePageHearsButLeavesToTheEngineLeadsNowhere) {
    PageServer server;
    const std::string data = DataPage();
    const std::string link = platform::WideToUtf8(server.Url("child.html"));
    TestBrowser& b = OpenPage();
    const std::pair<std::string, const char*> drops[] = {
        {link, "child.html"}, {"file://" + data, "evil-in-data.html"}, {kScriptLink, "javascript"}};
    for (const auto& [address, name] : drops) {
        SCOPED_TRACE(address);
        std::vector<DragSourceWindow::Target> offers;
        for (const Target& t : kTargets) offers.emplace_back(t.name, t.bytes(address));
        ASSERT_NO_FATAL_FAILURE(DropAndStay(b, offers, L"half", name));
        EXPECT_NE(Log(b).find(L"drop:half"), std::wstring::npos) << platform::WideToUtf8(Log(b));
    }
}

// A page that takes a dropped link itself gets it, and goes there when it
// likes: by a timer set when it took the drop, at once or a moment later.
// After a drop the page did not take, the page's own way there goes, and so
// does a link the user clicks.
TEST_F(Drop, APageGoesWhereItLikesAfterADrop) {
    PageServer server;
    const std::string link = platform::WideToUtf8(server.Url("child.html"));
    std::vector<DragSourceWindow::Target> offers;
    for (const Target& t : kTargets) offers.emplace_back(t.name, t.bytes(link));
    TestBrowser& b = OpenPage();
    for (const int delay : {0, 300}) {
        SCOPED_TRACE("the page's timer after " + std::to_string(delay) + " ms");
        ASSERT_TRUE(Load(b, PageUrl("drops.html")));
        Eval(b, L"follow = " + std::to_wstring(delay) + L"; 'ok'");
        DragSourceWindow source(offers, 760, 100);
        const int documents = b.documents;
        ASSERT_NO_FATAL_FAILURE(DropOnto(source, b, L"catch"));
        EXPECT_TRUE(PumpUntil([&] {
            return b.GetLocationUrl() == platform::Utf8ToWide(link) && b.documents > documents;
        })) << platform::WideToUtf8(Log(b));
    }
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a link clicked" : "the page's own way");
        ASSERT_NO_FATAL_FAILURE(DropAndStay(b, offers, L"land", "child.html"));
        const std::wstring to = click ? PageUrl("child.html") : platform::Utf8ToWide(link);
        const int documents = b.documents;
        if (click) {
            Eval(b,
                 L"document.getElementById('link').href = '" + PageUrl("child.html") + L"'; 'ok'");
            testsupport::Xdo(ElementAt(b, L"link") + " click 1");
        } else {
            Eval(b, L"location.href = '" + to + L"'; 'ok'");
        }
        EXPECT_TRUE(PumpUntil([&] { return b.GetLocationUrl() == to && b.documents > documents; }))
            << platform::WideToUtf8(Log(b));
    }
}

// Text dropped into the page's field goes in, and a page that takes drops
// gets the text dropped there.
TEST_F(Drop, TextGoesIntoTheFieldAndThePageTakesItsOwnDrops) {
    TestBrowser& b = OpenPage();
    for (const std::wstring& id : {std::wstring(L"field"), std::wstring(L"catch")}) {
        SCOPED_TRACE(platform::WideToUtf8(id));
        DragSourceWindow source(DragSourceWindow::Offer::Text, "dropped words", 760, 100);
        ASSERT_NO_FATAL_FAILURE(DropOnto(source, b, id));
    }
    EXPECT_TRUE(PumpUntil([&] {
        return Eval(b, L"document.getElementById('field').value + '|' + caught") ==
               L"dropped words|dropped words";
    })) << platform::WideToUtf8(Log(b));
    ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
    EXPECT_EQ(Eval(b, L"stamp"), L"this document");
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("drops.html"));
}

}  // namespace
}  // namespace Korvane::webtest
