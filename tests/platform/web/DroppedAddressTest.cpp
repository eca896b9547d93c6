// The address a dropped link or file names, however it is spelled: the form
// the view compares is the one the engine navigates to, which the display
// case checks against the engine's own parser for every spelling.

#include <gtest/gtest.h>

#include <string>

#include "platform/web/DroppedAddress.h"
#include "platform/web/WebTestUtil.h"

namespace Korvane::webtest {
namespace {

struct Spelling {
    const char* written;
    const char* engine;  // what the engine makes of it, its fragment aside; "": no address
};

// Spellings of one place that a drop may carry, and a few that are no address.
const Spelling kSpellings[] = {
    // Files: "localhost" is no host, backslashes are slashes, steps resolved.
    {"file:///tmp/a.html", "file:///tmp/a.html"},
    {"file://localhost/tmp/a.html", "file:///tmp/a.html"},
    {"FILE://LocalHost/tmp/a.html", "file:///tmp/a.html"},
    {"file:/tmp/a.html", "file:///tmp/a.html"},
    {"file:tmp/a.html", "file:///tmp/a.html"},
    {"file:///tmp\\a.html", "file:///tmp/a.html"},
    {"file:\\\\localhost\\tmp\\a.html", "file:///tmp/a.html"},
    {"file:///tmp/x/../a.html", "file:///tmp/a.html"},
    {"file:///tmp/x/%2e%2E/a.html", "file:///tmp/a.html"},
    {"file:///tmp/x/.%2e/a.html", "file:///tmp/a.html"},
    {"file:///tmp/./a.html#top", "file:///tmp/a.html"},
    {"file:///../../tmp/a.html", "file:///tmp/a.html"},
    {"file:///tmp/a b.html", "file:///tmp/a%20b.html"},
    {"file:///tmp/\xc3\xa4.html", "file:///tmp/%C3%A4.html"},
    {"file:///tmp/%c3%a4.html", "file:///tmp/%c3%a4.html"},
    {"file://0x7f.1/tmp/a.html", "file://127.0.0.1/tmp/a.html"},
    {"file://localhost", "file:///"},
    // IPv4 in its other spellings.
    {"http://127.1:8080/a", "http://127.0.0.1:8080/a"},
    {"http://0x7f.1/", "http://127.0.0.1/"},
    {"http://2130706433/", "http://127.0.0.1/"},
    {"http://0177.0.0.01/", "http://127.0.0.1/"},
    {"http://0x7F000001/", "http://127.0.0.1/"},
    {"http://127.0.1/", "http://127.0.0.1/"},
    {"http://127.0.0.1./", "http://127.0.0.1/"},
    {"http://0x7f.0x0.0x0.0x1/", "http://127.0.0.1/"},
    {"http://%30x7f.1/", "http://127.0.0.1/"},
    {"http://1.2.3.4.5/", ""},
    {"http://256.0.0.1/", ""},
    {"http://1.2.3.09/", ""},
    // IPv6.
    {"http://[::1]:80/", "http://[::1]/"},
    {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
    {"http://[::FFFF:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
    {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
    {"http://[::1/", ""},
    // Scheme, host, port and slashes.
    {"HTTP://Example.COM:80/", "http://example.com/"},
    {"https://example.com:443", "https://example.com/"},
    {"http://example.com:0080/", "http://example.com/"},
    {"http://example.com:/", "http://example.com/"},
    {"http://example.com:99999/", ""},
    {"http://example.com:8x/", ""},
    {"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
    {"http:example.com/a", "http://example.com/a"},
    {"http:///example.com/", "http://example.com/"},
    {" \t http://exa\nmple.com/a\tb \x01", "http://example.com/ab"},
    {"http://ex%61mple.com/", "http://example.com/"},
    {"http://ex%25ample.com/", ""},
    {"http://\xc3\x89XAMPLE.com/", "http://xn--xample-9ua.com/"},
    {"http://\xef\xbd\x85\xef\xbd\x98\xef\xbd\x81\xef\xbd\x8d\xef\xbd\x90\xef\xbd\x8c\xef\xbd\x85"
     ".com/",
     "http://example.com/"},
    {"http://", ""},
    // Path and query.
    {"http://example.com/a/./b/../c?x y#z", "http://example.com/a/c?x%20y"},
    {"http://example.com/a/%2E/b/%2e%2e/c", "http://example.com/a/c"},
    {"http://example.com?q'", "http://example.com/?q%27"},
    {"http://example.com/a\"b<c>d`e{f}g", "http://example.com/a%22b%3Cc%3Ed%60e%7Bf%7Dg"},
    {"http://example.com/%7e?%7E", "http://example.com/%7e?%7E"},
    {"http://example.com/a?b\\c", "http://example.com/a?b\\c"},
    {"http://example.com/100%", "http://example.com/100%"},
    // Who the user is.
    {"http://user:pa ss@example.com/", "http://user:pa%20ss@example.com/"},
    {"http://a@b@example.com/", "http://a%40b@example.com/"},
    {"http://:@example.com/", "http://example.com/"},
    // Other schemes keep their case but for the scheme's.
    {"MAILTO:A@B.c", "mailto:A@B.c"},
    {"about:blank#x", "about:blank"},
    {"foo://Host/a/../b", "foo://Host/b"},
    {"foo:/a/./b", "foo:/a/b"},
    {"http://example.com/a^b|c", "http://example.com/a%5Eb|c"},
    {"http://stra\xc3\x9f"
     "e.de/",
     "http://xn--strae-oqa.de/"},
    {"http://\xce\xa3.com/", "http://xn--4xa.com/"},
    {"http://0x/", "http://0.0.0.0/"},
    {"http://0/", "http://0.0.0.0/"},
    {"http://example.com./", "http://example.com./"},
    {"http://127.0.0.1%2e/", "http://127.0.0.1/"},
    {"http://\xef\xbc\x91\xef\xbc\x92\xef\xbc\x97.0.0.1/", "http://127.0.0.1/"},
    {"http://127\xe3\x80\x82"
     "0.0.1/",
     "http://127.0.0.1/"},
    {"http://a b/", ""},
    {"http://a*b.com/", "http://a*b.com/"},
    {"http://xn--abc.com/", ""},
    {"file://host/x", "file://host/x"},
    {"file:///C:/x/../..", "file:///C:/"},
    {"file://host/C|/x", "file://host/C|/x"},
    {"file://host/C:/x/../..", "file://host/C:/"},
    {"file://C|/x", "file:///C:/x"},
    {"file:c:/x/../../y", "file:///c:/y"},
    {"file:///x/../C|/y", "file:///C:/y"},
    {"ws://EX.com:80", "ws://ex.com/"},
    {"http://[::127.0.0.1]/", "http://[::7f00:1]/"},
    {"http://a.com/\xff\xfe", "http://a.com/%EF%BF%BD%EF%BF%BD"},
    {"blob:http://a.com/x", "blob:http://a.com/x"},
    {"data:text/html,<b>", "data:text/html,<b>"},
    {"javascript:alert(1) ", "javascript:alert(1)"},
    {"http://example.com/ a", "http://example.com/%20a"},
    // No address.
    {"", ""},
    {"example.com/a", ""},
    {"1http://example.com/", ""},
};

TEST(DroppedAddress, EachSpellingReadsAsTheEngineReadsIt) {
    for (const Spelling& s : kSpellings) {
        EXPECT_EQ(platform::CanonicalAddress(s.written), s.engine) << s.written;
        // The engine's form reads as itself.
        EXPECT_EQ(platform::CanonicalAddress(s.engine), s.engine) << s.engine;
    }
}

TEST(DroppedAddress, SpellingsOfOnePlaceAreTheSameAddress) {
    EXPECT_TRUE(platform::SameAddress("file://localhost/tmp/a.html", "file:///tmp/a.html"));
    EXPECT_TRUE(platform::SameAddress("http://127.1:8080/a#x", "http://127.0.0.1:8080/a"));
    EXPECT_FALSE(platform::SameAddress("http://127.0.0.1:8080/a", "http://127.0.0.1:8081/a"));
    EXPECT_FALSE(platform::SameAddress("file:///tmp/a.html", "file:///tmp/A.html"));
    EXPECT_FALSE(platform::SameAddress("http://example.com/a?x", "http://example.com/a"));
    // What the engine takes for no address matches only its own text.
    EXPECT_TRUE(platform::SameAddress("http://[::1/", "http://[::1/"));
    EXPECT_FALSE(platform::SameAddress("", "http://example.com/"));
    EXPECT_FALSE(platform::SameAddress("http://256.0.0.1/", "http://256.0.0.1"));
}

// The engine's navigation for a drop is refused once; a page that took the
// drop, or a drop the page's process is done with, refuses nothing.
TEST(DropWindow, OnlyTheDropsOwnNavigationIsRefused) {
    const std::string dropped = "file://localhost/tmp/a.html";
    const std::string engine = "file:///tmp/a.html";
    platform::DropWindow w;
    w.Start();
    w.Add(dropped);
    EXPECT_FALSE(w.TakeDropNavigation(engine)) << "dragged over the view, not dropped";
    w.Dropped();
    EXPECT_FALSE(w.TakeDropNavigation("file:///tmp/b.html"));
    EXPECT_TRUE(w.TakeDropNavigation(engine));
    EXPECT_FALSE(w.TakeDropNavigation(engine)) << "once refused, the page goes there itself";

    w.Start();
    w.Add(dropped);
    w.Dropped();
    w.PageTook();
    EXPECT_FALSE(w.TakeDropNavigation(engine)) << "the page took the drop";

    w.Start();
    w.Add(dropped);
    const unsigned first = w.Dropped();
    w.Start();
    w.Add(dropped);
    w.Dropped();
    w.EngineDone(first);
    EXPECT_TRUE(w.TakeDropNavigation(engine)) << "an earlier drop's end ends no later one";
    w.Start();
    w.Add(dropped);
    w.EngineDone(w.Dropped());
    EXPECT_FALSE(w.TakeDropNavigation(engine)) << "the page's process is done with the drop";
}

// The engine's own parser (a page's URL objects use it, as the navigation of
// a drop does) makes of each spelling what the view reads.
class EngineAddress : public OnePageTest {
protected:
    EngineAddress() : OnePageTest("address.html", "<!DOCTYPE html><title>address</title>", false) {}
};

std::wstring ScriptText(const std::string& utf8) {
    std::wstring out = L"'";
    for (const wchar_t c : platform::Utf8ToWide(utf8)) {
        if (c < 0x20 || c == L'\\' || c == L'\'') {
            wchar_t escaped[8];
            swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + L"'";
}

TEST_F(EngineAddress, TheEngineReadsEachSpellingSo) {
    TestBrowser& b = OpenPage();
    for (const Spelling& s : kSpellings) {
        const std::wstring script =
            L"(function () { try { var u = new URL(" + ScriptText(s.written) +
            L"); u.hash = ''; return u.href.replace(/#$/, ''); } catch (e) { return ''; } })()";
        EXPECT_EQ(platform::WideToUtf8(Eval(b, script)), platform::CanonicalAddress(s.written))
            << s.written;
    }
}

}  // namespace
}  // namespace Korvane::webtest
