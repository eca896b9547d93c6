// What is dragged from another window and dropped on a page, with real
// pointer input: a file, a page file or a link leads the view nowhere, even
// where the page does not take the drop itself; text still goes into the
// page's field, and a page that takes drops itself still gets them.

#include <algorithm>
#include <string>
#include <utility>

#include "platform/web/WebTestUtil.h"
#include "support/ToolkitDrag.h"

namespace Korvane::webtest {
namespace {

// "land" takes no drop (the engine's own way with a drop goes on there);
// "half" takes the drag as it moves over it but leaves the drop to the
// engine; "catch" takes every drop and keeps the address it carried. The page logs
// where a drag went over it and where it dropped, its own leaving, and
// clicks on the marker; "stamp" marks its document.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>drops</title></head>
<body style="margin:0">
<input id="field" style="display:block;width:200px;height:30px;margin-top:40px">
<div id="land" style="width:300px;height:80px;background:#eee">a place that takes no drop</div>
<div id="catch" style="width:300px;height:80px;background:#ccc">a place that takes drops</div>
<div id="half" style="width:300px;height:80px;background:#ddd">a place that takes the drag only</div>
<div id="marker" style="width:300px;height:40px;background:#bbb">marker</div>
<script>
var log = [], caught = "", stamp = "this document", follow = -1;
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
  caught = e.dataTransfer.getData("URL").trim();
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

// The page is one of ours: a page that leaves it for a dropped page file
// would hand that file the bridge's calls if it were ours too.
class Drop : public OnePageTest {
protected:
    Drop() : OnePageTest("drops.html", kPage, true) {}

    static std::wstring Log(TestBrowser& b) { return Eval(b, L"log.join(' ')"); }

    // Drags from the source over its way place onto the element `id` of
    // the page, waits until the page has had the drag over it there, lets
    // the button go and waits until the drag has ended at the source: the
    // page has answered the drop by then.
    void DropOnto(testsupport::DragSourceWindow& source, TestBrowser& b, const std::wstring& id) {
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
        auto over = [&] { return Log(b).find(L"dragover:" + id) != std::wstring::npos; };
        for (int step = 0; step < 20 && !PumpUntil(over, 500); ++step) {
            testsupport::Xdo(step % 2 ? "mousemove_relative -- -1 0" : "mousemove_relative 1 0");
        }
        ASSERT_TRUE(over()) << "the page's log: " << platform::WideToUtf8(Log(b));
        const int ended = source.Ended();
        testsupport::Xdo("mouseup 1");
        ASSERT_TRUE(PumpUntil([&] { return source.Ended() > ended; }, 10000))
            << "the drag source still waits for the drop's end";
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

    // Drops `uri` from another window onto the place `id` of the page as it
    // loaded; the view stays: the page's log is `log`, its document the
    // same, no navigation to `name` heard of, and nothing called the program.
    void DropAndStay(TestBrowser& b, const std::string& uri, const std::wstring& id,
                     const std::wstring& log, const char* name) {
        testsupport::DragSourceWindow source(testsupport::DragSourceWindow::Offer::Link, uri, 760,
                                             100);
        ASSERT_TRUE(Load(b, PageUrl("drops.html")));
        ASSERT_NO_FATAL_FAILURE(DropOnto(source, b, id));
        ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
        EXPECT_EQ(Log(b), log);
        EXPECT_EQ(Eval(b, L"stamp"), L"this document");
        EXPECT_EQ(b.GetLocationUrl(), PageUrl("drops.html"));
        EXPECT_FALSE(WentTo(b, name));
        EXPECT_TRUE(b.reports.empty());
    }

    // Whether the view heard of a navigation to `address`.
    static bool WentTo(TestBrowser& b, const std::string& address) {
        for (const std::string& line : b.log) {
            if (line.find(address) != std::string::npos) return true;
        }
        return false;
    }
};

// A file as a file manager drags it (a file:// URI list), a page file lying
// in the data folder and a link from another window, each in spellings the
// engine reads as the same address (another way to write the host, the
// scheme or the path), dropped where the page takes no drop: the view stays
// on its page, its document never leaves, and the dropped page never calls
// the program.
TEST_F(Drop, NoDropLeadsTheViewAway) {
    PageServer server;
    const std::string folder = DataFolder();
    const std::filesystem::path notes = std::filesystem::path(folder) / "notes.txt";
    std::ofstream(notes, std::ios::binary) << "a user's notes";
    const std::filesystem::path evil = std::filesystem::path(folder) / "evil-in-data.html";
    std::ofstream(evil, std::ios::binary) << kCallingPage;
    const std::string link = platform::WideToUtf8(server.Url("child.html"));
    const std::string port = link.substr(0, link.rfind('/')).substr(link.rfind(':') + 1);
    std::string backslashed = evil.string().substr(1);
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    struct Case {
        const char* what;
        std::string uri;
        const char* name;  // of the file, in any address the view went to
    };
    const Case cases[] = {
        {"a file", "file://" + notes.string(), "notes.txt"},
        {"a page file of the data folder", "file://" + evil.string(), "evil-in-data.html"},
        {"the page file on localhost", "file://localhost" + evil.string(), "evil-in-data.html"},
        {"the page file, scheme and host in capitals", "FILE://LOCALHOST" + evil.string(),
         "evil-in-data.html"},
        {"the page file by backslashes", "file:///" + backslashed, "evil-in-data.html"},
        {"the page file by a step up", "file://" + folder + "/pages/%2e%2E/evil-in-data.html",
         "evil-in-data.html"},
        {"a link", link, "child.html"},
        {"a link to 127.1", "http://127.1:" + port + "/child.html", "child.html"},
        {"a link to 0x7f.1", "http://0x7f.1:" + port + "/child.html", "child.html"},
        {"a link to one number", "http://2130706433:" + port + "/child.html", "child.html"},
        {"a link to octal parts", "http://0177.0.0.01:" + port + "/child.html", "child.html"},
        {"a link by a backslash", "http://127.0.0.1:" + port + "\\child.html", "child.html"},
        {"a link in capitals", "HTTP://LocalHost:" + port + "/CHILD.html/../child.html",
         "child.html"},
    };
    TestBrowser& b = OpenPage();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.uri);
        ASSERT_NO_FATAL_FAILURE(DropAndStay(b, c.uri, L"land", L"dragover:land marker", c.name));
    }
}

// A place that takes the drag as it moves over it but not its drop (the
// page hears the drop and leaves it to the engine): a link or a page file
// dropped there leads the view nowhere either.
TEST_F(Drop, ADropThePageHearsButLeavesToTheEngineLeadsNowhere) {
    PageServer server;
    const std::filesystem::path evil = std::filesystem::path(DataFolder()) / "evil-in-data.html";
    std::ofstream(evil, std::ios::binary) << kCallingPage;
    const std::string link = platform::WideToUtf8(server.Url("child.html"));
    TestBrowser& b = OpenPage();
    const std::pair<std::string, const char*> drops[] = {
        {link, "child.html"}, {"file://" + evil.string(), "evil-in-data.html"}};
    for (const auto& [uri, name] : drops) {
        SCOPED_TRACE(uri);
        ASSERT_NO_FATAL_FAILURE(
            DropAndStay(b, uri, L"half", L"dragover:half drop:half marker", name));
    }
}

// Text dropped into the page's field goes in; a link dropped where the page
// takes drops reaches the page's own handler, and the view stays.
TEST_F(Drop, TextGoesIntoTheFieldAndThePageTakesItsOwnDrops) {
    PageServer server;
    const std::string link = platform::WideToUtf8(server.Url("child.html"));
    TestBrowser& b = OpenPage();
    {
        testsupport::DragSourceWindow source(testsupport::DragSourceWindow::Offer::Link, link, 760,
                                             100);
        ASSERT_NO_FATAL_FAILURE(DropOnto(source, b, L"catch"));
        EXPECT_TRUE(PumpUntil([&] { return Eval(b, L"caught") == platform::Utf8ToWide(link); }))
            << platform::WideToUtf8(Log(b));
    }
    {
        testsupport::DragSourceWindow source(testsupport::DragSourceWindow::Offer::Text,
                                             "dropped words", 760, 100);
        ASSERT_NO_FATAL_FAILURE(DropOnto(source, b, L"field"));
        EXPECT_TRUE(PumpUntil([&] {
            return Eval(b, L"document.getElementById('field').value") == L"dropped words";
        })) << platform::WideToUtf8(Log(b));
    }
    ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
    EXPECT_EQ(Eval(b, L"stamp"), L"this document");
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("drops.html"));
    EXPECT_FALSE(WentTo(b, link));
}

// A page that takes a dropped link itself goes there when it likes: by a
// timer set when it took the drop, at once or a moment later. Where the page
// did not take the drop, the engine's own navigation for it is refused, and
// after that the page's own way there goes as well.
TEST_F(Drop, APageGoesWhereItLikesAfterADrop) {
    PageServer server;
    const std::string link = platform::WideToUtf8(server.Url("child.html"));
    TestBrowser& b = OpenPage();
    for (const int delay : {0, 300}) {
        SCOPED_TRACE("the page's timer after " + std::to_string(delay) + " ms");
        ASSERT_TRUE(Load(b, PageUrl("drops.html")));
        Eval(b, L"follow = " + std::to_wstring(delay) + L"; 'ok'");
        testsupport::DragSourceWindow source(testsupport::DragSourceWindow::Offer::Link, link, 760,
                                             100);
        const int documents = b.documents;
        ASSERT_NO_FATAL_FAILURE(DropOnto(source, b, L"catch"));
        EXPECT_TRUE(PumpUntil([&] {
            return b.GetLocationUrl() == platform::Utf8ToWide(link) && b.documents > documents;
        })) << platform::WideToUtf8(Log(b));
    }
    ASSERT_TRUE(Load(b, PageUrl("drops.html")));
    {
        testsupport::DragSourceWindow source(testsupport::DragSourceWindow::Offer::Link, link, 760,
                                             100);
        ASSERT_NO_FATAL_FAILURE(DropOnto(source, b, L"land"));
    }
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("drops.html"));
    Eval(b, L"location.href = '" + platform::Utf8ToWide(link) + L"'; 'ok'");
    EXPECT_TRUE(PumpUntil([&] { return b.GetLocationUrl() == platform::Utf8ToWide(link); }))
        << platform::WideToUtf8(Log(b));
}

}  // namespace
}  // namespace Korvane::webtest
