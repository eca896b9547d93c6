// Keys in a page: a key press of the user's in the view is the user's act as
// a click is (Enter on a focused link with a target hands its one address
// to the desktop), once per press and until a new page, however long the
// key is held; a key a program sends, or one a page's script makes, hands
// out nothing.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/web/WebTestUtil.h"
#include "support/ToolkitWindows.h"

// Last: Xlib defines plain names (None, Bool) that the others use.
#include <gdk/gdkx.h>

#include "support/KeyRepeat.h"

namespace Korvane::webtest {
namespace {

using testsupport::KeyRepeatOn;

// Another top-level window of the test's, which takes the keyboard from
// the program's window while a key is held, and counts the keys it gets.
class OtherWindow {
public:
    OtherWindow() : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
        gtk_window_set_title(GTK_WINDOW(window_), "other");
        gtk_window_move(GTK_WINDOW(window_), 700, 50);
        gtk_window_resize(GTK_WINDOW(window_), 100, 100);
        g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), &presses);
        g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKey), &releases);
        gtk_widget_show(window_);
    }
    ~OtherWindow() { gtk_widget_destroy(window_); }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    // Gives this window the keyboard and waits until it has it.
    void TakeKeyboard() {
        EXPECT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(window_); }));
        FocusXWindow(gtk_widget_get_window(window_));
        EXPECT_TRUE(PumpUntil([&] { return gtk_window_is_active(GTK_WINDOW(window_)); }));
    }
    // Gives the keyboard back to the program's window.
    static void GiveBack() {
        GtkWindow* top = testsupport::ToolkitWindowTitled("web");
        ASSERT_NE(top, nullptr);
        FocusXWindow(gtk_widget_get_window(GTK_WIDGET(top)));
        EXPECT_TRUE(PumpUntil([&] { return gtk_window_is_active(top); }));
    }

    int presses = 0;
    int releases = 0;

private:
    static void FocusXWindow(GdkWindow* window) {
        testsupport::Xdo("windowfocus --sync " + std::to_string(gdk_x11_window_get_xid(window)));
    }
    static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer count) {
        ++*static_cast<int*>(count);
        return FALSE;
    }

    GtkWidget* window_;
};

class PageKeys : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        if (IsSkipped()) return;
        platform::SetOutsideOpener([this](const std::string& uri) { opened_.push_back(uri); });
    }

    // Loads a page, gives its view the keyboard and focuses an element of it
    // (the page's own focus, as a Tab of the user's would).
    // An empty `url` keeps the page shown.
    void LoadAndFocus(TestBrowser& b, const std::wstring& url, const std::wstring& selector) {
        if (!url.empty()) {
            ASSERT_TRUE(Load(b, url));
        }
        b.SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return platform::GetFocus() == b.GetHostWindow(); }, 5000));
        ASSERT_TRUE(PumpUntil(
            [&] {
                return testsupport::EvalScriptText(
                           b, L"var e = document.querySelector('" + selector +
                                  L"'); e.focus(); String(document.hasFocus() && "
                                  L"document.activeElement === e)") == L"true";
            },
            5000));
    }

    // The page counts the key events it gets (window.keyDowns, keyUps).
    static void CountKeys(TestBrowser& b) {
        testsupport::EvalScriptText(
            b,
            L"window.keyDowns = 0; window.keyUps = 0;"
            L" window.addEventListener('keydown', function () { window.keyDowns++; }, true);"
            L" window.addEventListener('keyup', function () { window.keyUps++; }, true);");
    }
    static int PageCount(TestBrowser& b, const wchar_t* name) {
        const std::wstring n =
            testsupport::EvalScriptText(b, std::wstring(L"String(") + name + L")");
        return n.empty() ? -1 : std::stoi(n);
    }

    // Holds `key` down as a user does until the page has had it repeat a
    // few times, then lets it go and waits for the page to see the release.
    static void HoldKey(TestBrowser& b, const std::string& key) {
        testsupport::Xdo("keydown " + key);
        EXPECT_TRUE(PumpUntil([&] { return PageCount(b, L"window.keyDowns") >= 5; }));
        testsupport::Xdo("keyup " + key);
        ASSERT_TRUE(PumpUntil([&] { return PageCount(b, L"window.keyUps") >= 1; }));
    }

    // Presses `key` and holds it until the page has had `downs` key downs
    // (its press and repeats), calling `during` meanwhile, then lets it go
    // and waits for the page to see the release.
    static void HoldKeyFor(TestBrowser& b, const std::string& key, int downs,
                           const std::function<void()>& during = {}) {
        testsupport::Xdo("keydown " + key);
        EXPECT_TRUE(PumpUntil([&] { return PageCount(b, L"window.keyDowns") >= 3; }));
        if (during) during();
        EXPECT_TRUE(PumpUntil([&] { return PageCount(b, L"window.keyDowns") >= downs; }));
        testsupport::Xdo("keyup " + key);
        // A list's pop-up open at the time takes the release.
        ASSERT_TRUE(PumpUntil([&] { return PageCount(b, L"window.keyUps") >= 1 || ShownPopup(); }));
    }

    // Whether a list's pop-up is shown: a pop-up window of the process of
    // the kind a list's is (the toolkit's own drag windows, 1 by 1 outside
    // the screen, stay mapped for good after a drag in the process).
    static bool ShownPopup() {
        bool shown = false;
        GList* all = gtk_window_list_toplevels();
        for (GList* it = all; it; it = it->next) {
            GtkWindow* w = GTK_WINDOW(it->data);
            const GdkWindowTypeHint hint = gtk_window_get_type_hint(w);
            const bool list = hint == GDK_WINDOW_TYPE_HINT_COMBO ||
                              hint == GDK_WINDOW_TYPE_HINT_DROPDOWN_MENU ||
                              hint == GDK_WINDOW_TYPE_HINT_POPUP_MENU;
            if (gtk_window_get_window_type(w) == GTK_WINDOW_POPUP && list &&
                gtk_widget_get_mapped(GTK_WIDGET(w))) {
                shown = true;
            }
        }
        g_list_free(all);
        return shown;
    }

    // A list's pop-up a held key left open has the keyboard: Escape closes
    // it, as the user would. Whether there was one.
    static bool CloseShownPopup() {
        if (!ShownPopup()) return false;
        testsupport::Xdo("key Escape");
        EXPECT_TRUE(PumpUntil([] { return !ShownPopup(); }));
        return true;
    }

    static std::string Listed(const std::vector<std::string>& addresses) {
        std::string out;
        for (const std::string& a : addresses) out += a + "\n";
        return out;
    }

    // A key another program sent to the program's top-level window (an X
    // event it sent, as remote controls do): the toolkit marks it sent.
    static void SendKeyFromAProgram(guint keyval) {
        GtkWindow* top = testsupport::ToolkitWindowTitled("web");
        ASSERT_NE(top, nullptr);
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(top));
        GdkDisplay* display = gdk_window_get_display(window);
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval,
                                                      &keys, &count));
        for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
            GdkEvent* e = gdk_event_new(type);
            e->key.window = GDK_WINDOW(g_object_ref(window));
            e->key.send_event = TRUE;
            e->key.time = GDK_CURRENT_TIME;
            e->key.keyval = keyval;
            e->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
            e->key.string = g_strdup("");
            gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
            gdk_event_put(e);
            gdk_event_free(e);
        }
        g_free(keys);
    }

    // The program calls a page function that asks for a window, named
    // after `tag`, and waits until the page has asked, then a while for
    // anything to follow.
    void OpenFromTheProgram(TestBrowser& b, const std::wstring& tag) {
        b.title.clear();
        testsupport::EvalScriptText(b, L"openMany(1, '" + tag + L"')");
        ASSERT_TRUE(PumpUntil([&] { return b.title == tag + L" done"; }));
        PumpFor(500);
    }

    std::vector<std::string> opened_;
};

// Enter on a focused link with a target: the user's key opens its one
// window, as a click does; a mail link with a target hands out its address
// with only what a mail link needs. The same key sent by a program, or made
// by the page's script, opens nothing.
TEST_F(PageKeys, EnterOnAFocusedLinkWithATargetHandsOutItsOneAddress) {
    struct Case {
        const char* what;
        const char* page;
        const wchar_t* link;
        int how;  // 0: the user's key, 1: sent by a program, 2: made by the page
        std::vector<std::string> opened;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        {"a new window's link, the user's Enter",
         "popups.html",
         L"#link",
         0,
         {"http://example.invalid/link.html"}},
        {"a mail link with a target, the user's Enter",
         "mail.html",
         L"#targeted",
         0,
         {"mailto:help@example.com?subject=Hi"}},
        {"a new window's link, Enter sent by a program", "popups.html", L"#link", 1, none},
        {"a mail link with a target, Enter sent by a program", "mail.html", L"#targeted", 1, none},
        {"a new window's link, a key the page makes", "popups.html", L"#link", 2, none},
        {"a mail link with a target, a key the page makes", "mail.html", L"#targeted", 2, none},
    };
    TestBrowser& b = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened_.clear();
        b.newWindows.clear();
        LoadAndFocus(b, PageUrl(c.page), c.link);
        const PressClock press;
        if (c.how == 0) {
            testsupport::RunWhilePumping("xdotool key Return");
        } else if (c.how == 1) {
            SendKeyFromAProgram(GDK_KEY_Return);
        } else {
            // From a timer of the page's, outside the program's call: the
            // page focuses the link and makes Enter, and its key handler
            // asks for a window too.
            b.title.clear();
            testsupport::EvalScriptText(
                b, std::wstring(L"setTimeout(function () { setTimeout(function () {"
                                L" var e = document.querySelector('") +
                       c.link +
                       L"'); e.addEventListener('keydown', function () {"
                       L" window.open('http://example.invalid/key.html'); });"
                       L" e.focus();"
                       L" ['keydown', 'keypress', 'keyup'].forEach(function (t) {"
                       L" e.dispatchEvent(new KeyboardEvent(t, {key: 'Enter', code: 'Enter',"
                       L" keyCode: 13, which: 13, bubbles: true, cancelable: true})); });"
                       L" document.title = 'keys made'; }, 50); }, 50)");
            ASSERT_TRUE(PumpUntil([&] { return b.title == L"keys made"; }));
        }
        if (c.opened.empty()) {
            PumpFor(1500);
            EXPECT_EQ(opened_, c.opened);
        } else {
            ASSERT_TRUE(PumpUntil([&] { return press.Asked(b); }, 10000));
            if (press.InTime(b)) {
                ASSERT_TRUE(PumpUntil([&] { return !opened_.empty(); }, 10000));
            }
            PumpFor(500);
            ExpectHandedOut(opened_, c.opened, press.InTime(b));
        }
    }
}

// A key held down is one press of the user's, however often the desktop
// repeats it: Enter held on a link with a target hands out its one address,
// a letter held in a field whose key handler asks for a window opens one.
// A press after the release is a new one, which lets one more out.
TEST_F(PageKeys, AHeldKeyIsOnePress) {
    struct Case {
        const char* what;
        const wchar_t* focus;
        const char* key;
        std::string first;   // the address the held key hands out
        std::string second;  // the one of the press after its release (its start)
    };
    const Case cases[] = {
        {"Enter on a new window's link", L"#link", "Return", "http://example.invalid/link.html",
         "http://example.invalid/link.html"},
        {"a letter in a field that opens a window on each key", L"#field", "a",
         "http://example.invalid/typed0.html", "http://example.invalid/typed"},
    };
    KeyRepeatOn repeat;
    ASSERT_TRUE(repeat.IsOn());
    TestBrowser& b = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened_.clear();
        ASSERT_TRUE(Load(b, PageUrl("popups.html")));
        testsupport::EvalScriptText(
            b,
            L"var f = document.createElement('input'); f.id = 'field';"
            L" document.body.appendChild(f); var typed = 0;"
            L" f.addEventListener('keydown', function () {"
            L" window.open('http://example.invalid/typed' + typed++ + '.html'); }); 'ok'");
        CountKeys(b);
        LoadAndFocus(b, L"", c.focus);
        const PressClock held;
        HoldKey(b, c.key);
        PumpFor(500);
        ExpectHandedOut(opened_, {c.first}, held.InTime(b));

        const std::size_t before = opened_.size();
        const PressClock again;
        testsupport::Xdo(std::string("key ") + c.key);
        ASSERT_TRUE(PumpUntil([&] { return again.Asked(b); }, 10000));
        if (again.InTime(b)) {
            ASSERT_TRUE(PumpUntil([&] { return opened_.size() > before; }, 10000));
        }
        PumpFor(500);
        ASSERT_LE(opened_.size(), before + 1);
        if (again.InTime(b)) {
            ASSERT_EQ(opened_.size(), before + 1);
        }
        if (opened_.size() > before) {
            EXPECT_EQ(opened_.back().rfind(c.second, 0), 0U) << opened_.back();
        }
    }
}

// A held key stays one press whatever the page or the desktop does while
// it is down: a page slow to answer each key (the engine hands the press
// back after newer repeats), a page that moves its focus to a list on each
// key (its pop-up takes the keyboard and gives it back), the window losing
// and regaining the keyboard, a desktop whose repeat waits longer than
// usual. A press after the release is a new one, also one made in another
// window and released there before the keyboard came back.
TEST_F(PageKeys, AHeldKeyStaysOnePressWhateverHappensMeanwhile) {
    // A field whose key handler asks for a window on each key, after
    // `busy` ms of work. A read-only one takes no key: the engine hands each
    // back to the view.
    const auto field = [](int busy, bool readOnly) {
        return L"var f = document.createElement('input'); f.id = 'field';"
               L" f.readOnly = " +
               std::wstring(readOnly ? L"true" : L"false") +
               L"; document.body.appendChild(f); var typed = 0;"
               L" f.addEventListener('keydown', function () {"
               L" var end = Date.now() + " +
               std::to_wstring(busy) +
               L"; while (Date.now() < end) {}"
               L" window.open('http://example.invalid/typed' + typed++ + '.html'); }); 'ok'";
    };
    // A list that takes the page's focus on each key, which also asks for
    // a window.
    const std::wstring list =
        L"var s = document.createElement('select'); s.id = 'list';"
        L" ['one', 'two', 'three'].forEach(function (t) {"
        L" var o = document.createElement('option'); o.textContent = t; s.appendChild(o); });"
        L" document.body.appendChild(s); var listed = 0;"
        L" window.addEventListener('keydown', function () {"
        L" window.open('http://example.invalid/listed' + listed++ + '.html'); s.focus(); },"
        L" true); 'ok'";
    struct Case {
        const char* what;
        std::wstring page;     // what the page adds to popups.html
        const wchar_t* focus;  // the element that has the page's focus
        const char* key;
        unsigned delayMs;     // the desktop's repeat delay
        int downs;            // the key downs the page sees before the release
        bool awayAndBack;     // the window loses the keyboard and gets it back meanwhile
        std::string address;  // the start of every address handed out
    };
    const Case cases[] = {
        {"a slow page, a letter", field(120, true), L"#field", "a", 300, 8, false,
         "http://example.invalid/typed"},
        {"a page that focuses a list, Enter", list, L"#link", "Return", 300, 12, false,
         "http://example.invalid/listed"},
        {"a page that focuses a list, Space", list, L"#link", "space", 300, 12, false,
         "http://example.invalid/listed"},
        {"the window loses the keyboard and gets it back", field(0, false), L"#field", "a", 300, 8,
         true, "http://example.invalid/typed"},
        {"a repeat delay of 3 s", field(0, false), L"#field", "a", 3000, 5, false,
         "http://example.invalid/typed"},
    };
    TestBrowser& b = Open();
    OtherWindow other;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyRepeatOn repeat(c.delayMs);
        ASSERT_TRUE(repeat.IsOn());
        CloseShownPopup();
        opened_.clear();
        ASSERT_TRUE(Load(b, PageUrl("popups.html")));
        ASSERT_EQ(testsupport::EvalScriptText(b, c.page), L"ok");
        CountKeys(b);
        LoadAndFocus(b, L"", c.focus);
        const PressClock press;
        HoldKeyFor(b, c.key, c.downs, [&] {
            if (!c.awayAndBack) return;
            const int before = other.presses;
            other.TakeKeyboard();
            // The repeats go to the other window for a while.
            EXPECT_TRUE(PumpUntil([&] { return other.presses >= before + 3; }));
            const int seen = PageCount(b, L"window.keyDowns");
            OtherWindow::GiveBack();
            EXPECT_TRUE(PumpUntil([&] { return PageCount(b, L"window.keyDowns") >= seen + 3; }));
        });
        // Whatever the page still does with the keys it had.
        PumpFor(500);
        // One address, and the case goes on whatever it gave.
        const std::size_t held = opened_.size();
        if (press.InTime(b)) {
            EXPECT_EQ(held, 1U) << Listed(opened_);
        }
        EXPECT_LE(held, 1U) << Listed(opened_);
        for (const std::string& a : opened_) EXPECT_EQ(a.rfind(c.address, 0), 0U) << a;

        if (c.awayAndBack) {
            // A press made and released in the other window leaves the key up.
            const int released = other.releases;
            other.TakeKeyboard();
            testsupport::Xdo(std::string("key ") + c.key);
            EXPECT_TRUE(PumpUntil([&] { return other.releases > released; }));
            OtherWindow::GiveBack();
            LoadAndFocus(b, L"", c.focus);
        }
        if (CloseShownPopup()) LoadAndFocus(b, L"", c.focus);
        const PressClock again;
        testsupport::Xdo(std::string("key ") + c.key);
        ASSERT_TRUE(PumpUntil([&] { return again.Asked(b); }, 10000));
        if (again.InTime(b)) {
            ASSERT_TRUE(PumpUntil([&] { return opened_.size() > held; }, 10000));
        }
        PumpFor(500);
        ASSERT_LE(opened_.size(), held + 1) << Listed(opened_);
        if (again.InTime(b)) {
            ASSERT_EQ(opened_.size(), held + 1) << Listed(opened_);
        }
        for (const std::string& a : opened_) EXPECT_EQ(a.rfind(c.address, 0), 0U) << a;
    }
}

// One key press of the user's lets one address out, however often the page
// asks afterwards (a key the page does not use comes back to the view once
// more: that is the same press); a new page takes the press's right away.
TEST_F(PageKeys, AKeyPressLetsOneAddressOutUntilANewPage) {
    TestBrowser& b = Open();
    LoadAndFocus(b, PageUrl("popups.html"), L"#link");
    const PressClock press;
    testsupport::RunWhilePumping("xdotool key F9");  // a key the page does nothing with
    PumpFor(500);
    OpenFromTheProgram(b, L"first");
    OpenFromTheProgram(b, L"second");
    ExpectHandedOut(opened_, {"http://example.invalid/first0.html"}, press.InTime(b));

    opened_.clear();
    LoadAndFocus(b, PageUrl("popups.html"), L"#link");
    const auto pressed = std::chrono::steady_clock::now();
    testsupport::RunWhilePumping("xdotool key F9");
    PumpFor(300);
    ASSERT_TRUE(Load(b, PageUrl("popups.html?ready=1")));
    OpenFromTheProgram(b, L"later");
    EXPECT_TRUE(opened_.empty()) << opened_.front();
    // Within the press's time, so that the new page alone took it away.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(5));
}

}  // namespace
}  // namespace Korvane::webtest
