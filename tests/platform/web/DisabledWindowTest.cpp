// A page in a disabled window (the owner of a modal dialog) takes no input:
// a real click, wheel or pointer move over it changes nothing in it, and
// nothing dragged from another window drops on it; once the window is
// enabled the same input works, and the page is at the scroll place and with
// the focus it had.
#include <gtk/gtk.h>

#include <string>

#include "platform/gui/NativeHost.h"
#include "platform/web/WebTestUtil.h"
#include "support/ToolkitDrag.h"

namespace Korvane::webtest {
namespace {

// The page logs what reaches it: the pointer into, over and on the target,
// its clicks, where a button went up, the wheel and clicks on the marker
// (which keep the focus where it is).
constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>disabled</title></head>
<body style="margin:0;height:4000px">
<div style="height:60px"></div>
<input id="field" style="display:block;width:200px;height:30px">
<div id="target" style="width:300px;height:120px;background:#ddd">target text to select</div>
<div id="marker" style="width:300px;height:60px;background:#bbb">marker</div>
<div id="land" style="width:300px;height:60px">a place for drops</div>
<script>
var log = [];
var t = document.getElementById("target"), m = document.getElementById("marker");
t.addEventListener("mouseenter", function () { log.push("enter"); });
t.addEventListener("mousemove", function () { if (log[log.length - 1] !== "move") log.push("move"); });
t.addEventListener("mousedown", function () { log.push("down"); });
t.addEventListener("click", function () { log.push("click"); });
window.addEventListener("wheel", function () { log.push("wheel"); });
m.addEventListener("mousedown", function (e) { e.preventDefault(); });
document.addEventListener("mouseup", function (e) { log.push("up:" + (e.target.id || e.target.nodeName)); });
m.addEventListener("click", function () { log.push("marker"); });
["dragenter", "dragover", "drop", "dragleave"].forEach(function (type) {
  document.addEventListener(type, function () { if (log[log.length - 1] !== type) log.push(type); });
});
</script></body></html>)";

class DisabledWindow : public OnePageTest {
protected:
    DisabledWindow() : OnePageTest("disabled.html", kPage, false) {}

    // The page loaded and scrolled a little, its field focused with the
    // keyboard in the view, the pointer away from the window.
    TestBrowser& OpenPage() {
        TestBrowser& b = OnePageTest::OpenPage();
        b.SetFocus();
        EXPECT_TRUE(PumpUntil([&] { return platform::GetFocus() == b.GetHostWindow(); }, 5000));
        EXPECT_TRUE(PumpUntil([&] {
            return Eval(b,
                        L"document.getElementById('field').focus(); window.scrollTo(0, 20);"
                        L" String(document.hasFocus() && document.activeElement.id === "
                        L"'field' && window.scrollY === 20)") == L"true";
        }));
        Eval(b, L"log = []; 'ok'");
        return b;
    }

    // Clicks the marker and waits until the page has it: input that went
    // to the page before has reached it by then.
    void ClickMarker(TestBrowser& b) {
        testsupport::Xdo(ElementAt(b, L"marker") + " click 1");
        ASSERT_TRUE(
            PumpUntil([&] { return Eval(b, L"String(log.indexOf('marker') >= 0)") == L"true"; }));
    }

    // The toolkit window of the top-level window the page lies in.
    static GdkWindow* PageWindow(TestBrowser& b) {
        auto* view = static_cast<GtkWidget*>(platform::GetNativeWidget(b.GetHostWindow()));
        return gtk_widget_get_window(gtk_widget_get_toplevel(view));
    }

    // Drags from the source over its way place to the screen place `to`
    // (xdotool words) on the page, and waits until the page's window has
    // answered there: with an action it takes, or with none.
    void DragOnto(testsupport::DragSourceWindow& source, TestBrowser& b, const std::string& to,
                  bool taken) {
        ASSERT_TRUE(PumpUntil([&] { return source.Shown(); }, 10000));
        const int begun = source.Begun();
        testsupport::Xdo(source.SourceAt() + " mousedown 1 mousemove_relative 20 0");
        ASSERT_TRUE(PumpUntil([&] { return source.Begun() > begun; }, 10000));
        testsupport::Xdo(source.WayAt());
        ASSERT_TRUE(PumpUntil([&] { return source.OverWay(); }, 10000));
        testsupport::Xdo(to);
        // The page answers a drag that has come in with the next move over it.
        GdkWindow* page = PageWindow(b);
        auto answered = [&] {
            const GdkDragAction action = source.Action();
            return source.Over(page) && action != source.kWayAction && (action != 0) == taken;
        };
        for (int step = 0; step < 20 && !PumpUntil(answered, 500); ++step) {
            testsupport::Xdo(step % 2 ? "mousemove_relative -- -1 0" : "mousemove_relative 1 0");
        }
        ASSERT_TRUE(answered()) << "over the page: " << source.Over(page) << ", action "
                                << source.Action()
                                << "; the page's log: " << platform::WideToUtf8(Log(b));
    }

    // Lets the button go and waits until the drag has ended at the source.
    static void Release(testsupport::DragSourceWindow& source) {
        const int ended = source.Ended();
        testsupport::Xdo("mouseup 1");
        ASSERT_TRUE(PumpUntil([&] { return source.Ended() > ended; }, 10000))
            << "the drag source still waits for the drop's end";
    }

    std::wstring Log(TestBrowser& b) { return Eval(b, L"log.join(' ')"); }
    int ScrollY(TestBrowser& b) { return std::stoi(Eval(b, L"String(window.scrollY)")); }
    bool FieldFocused(TestBrowser& b) {
        return platform::GetFocus() == b.GetHostWindow() &&
               Eval(b, L"String(document.hasFocus() && document.activeElement.id === 'field')") ==
                   L"true";
    }
};

// Clicks, the wheel and the pointer over a page of a disabled window reach
// nothing; enabled again, the page takes the same input where it was.
TEST_F(DisabledWindow, ItsPageTakesNoPointerInputUntilEnabled) {
    TestBrowser& b = OpenPage();
    const platform::HWindow top = window_->GetHWND();
    const std::string target = ElementAt(b, L"target");

    platform::EnableWindow(top, false);
    testsupport::Xdo(target + " click 1");
    testsupport::Xdo("click 5 click 5 click 5");
    platform::EnableWindow(top, true);
    ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
    EXPECT_EQ(Log(b), L"up:marker marker");
    EXPECT_EQ(ScrollY(b), 20);
    EXPECT_EQ(Eval(b, L"document.location.search"), L"");
    EXPECT_TRUE(FieldFocused(b));

    // Enabled: the same input works.
    testsupport::Xdo(target + " click 1");
    ASSERT_TRUE(PumpUntil([&] {
        return Log(b) == L"up:marker marker enter move down up:target click";
    })) << platform::WideToUtf8(Log(b));
    testsupport::Xdo("click 5");
    ASSERT_TRUE(PumpUntil([&] { return ScrollY(b) > 20; })) << platform::WideToUtf8(Log(b));
}

// A press the page took before its window was disabled gets its release,
// outside the page: nothing stays dragged once the window takes input
// again, and the element pressed gets no click behind the dialog.
TEST_F(DisabledWindow, APressTakenBeforeEndsWithoutAClick) {
    TestBrowser& b = OpenPage();
    const platform::HWindow top = window_->GetHWND();
    testsupport::Xdo(ElementAt(b, L"target") + " mousedown 1");
    ASSERT_TRUE(PumpUntil([&] { return Log(b) == L"enter move down"; }))
        << platform::WideToUtf8(Log(b));
    platform::EnableWindow(top, false);
    testsupport::Xdo("mousemove_relative 120 0 mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return Log(b) == L"enter move down up:HTML"; }))
        << platform::WideToUtf8(Log(b));
    platform::EnableWindow(top, true);
    testsupport::Xdo("mousemove_relative 0 40");
    ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
    EXPECT_EQ(Eval(b, L"window.getSelection().toString()"), L"");
    EXPECT_EQ(Log(b).find(L"click"), std::wstring::npos) << platform::WideToUtf8(Log(b));
}

// Text dragged from another window onto the field of a page in a disabled
// window finds no target there and goes nowhere; enabled again, the page
// takes the same drop.
TEST_F(DisabledWindow, TextDraggedOntoItsFieldDropsOnlyOnceEnabled) {
    TestBrowser& b = OpenPage();
    const platform::HWindow top = window_->GetHWND();
    testsupport::DragSourceWindow source(testsupport::DragSourceWindow::Offer::Text,
                                         "dropped words", 760, 100);
    const std::string field = ElementAt(b, L"field");

    platform::EnableWindow(top, false);
    ASSERT_NO_FATAL_FAILURE(DragOnto(source, b, field, false));
    ASSERT_NO_FATAL_FAILURE(Release(source));
    platform::EnableWindow(top, true);
    ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
    EXPECT_EQ(Log(b), L"up:marker marker");
    EXPECT_EQ(Eval(b, L"document.getElementById('field').value"), L"");

    ASSERT_NO_FATAL_FAILURE(DragOnto(source, b, field, true));
    ASSERT_NO_FATAL_FAILURE(Release(source));
    EXPECT_TRUE(PumpUntil([&] {
        return Eval(b, L"document.getElementById('field').value") == L"dropped words";
    })) << platform::WideToUtf8(Log(b));
}

// A link dragged from another window onto a page in a disabled window does
// not reach the page, nor take it there; enabled again, the same drag comes
// into the page, which the view never lets it lead anywhere.
TEST_F(DisabledWindow, ALinkDraggedOntoItsPageReachesItOnlyOnceEnabled) {
    PageServer server;
    const std::wstring link = server.Url("child.html");
    TestBrowser& b = OpenPage();
    const platform::HWindow top = window_->GetHWND();
    testsupport::DragSourceWindow source(testsupport::DragSourceWindow::Offer::Link,
                                         platform::WideToUtf8(link), 760, 100);
    const std::string land = ElementAt(b, L"land");
    auto wentThere = [&] {
        for (const std::string& line : b.log) {
            if (line.find(platform::WideToUtf8(link)) != std::string::npos) return true;
        }
        return false;
    };

    platform::EnableWindow(top, false);
    ASSERT_NO_FATAL_FAILURE(DragOnto(source, b, land, false));
    ASSERT_NO_FATAL_FAILURE(Release(source));
    platform::EnableWindow(top, true);
    ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
    EXPECT_EQ(Log(b), L"up:marker marker");
    EXPECT_FALSE(wentThere());
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("disabled.html"));

    Eval(b, L"log = []; 'ok'");
    ASSERT_NO_FATAL_FAILURE(DragOnto(source, b, land, false));
    ASSERT_NO_FATAL_FAILURE(Release(source));
    ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
    const std::wstring log = Log(b);
    EXPECT_TRUE(log.starts_with(L"dragenter") && log.ends_with(L"up:marker marker"))
        << platform::WideToUtf8(log);
    EXPECT_FALSE(wentThere());
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("disabled.html"));
}

// A drag the page took while its window took input, let go once the window
// is disabled, drops nothing: the drop fails at once, so the source's drag
// ends, and the page sees the drag leave.
TEST_F(DisabledWindow, ADropLetGoAfterTheWindowIsDisabledFails) {
    TestBrowser& b = OpenPage();
    const platform::HWindow top = window_->GetHWND();
    testsupport::DragSourceWindow source(testsupport::DragSourceWindow::Offer::Text,
                                         "dropped words", 760, 100);
    ASSERT_NO_FATAL_FAILURE(DragOnto(source, b, ElementAt(b, L"field"), true));
    platform::EnableWindow(top, false);
    ASSERT_NO_FATAL_FAILURE(Release(source));
    platform::EnableWindow(top, true);
    ASSERT_NO_FATAL_FAILURE(ClickMarker(b));
    const std::wstring log = Log(b);
    EXPECT_EQ(log.find(L"drop"), std::wstring::npos) << platform::WideToUtf8(log);
    EXPECT_TRUE(log.starts_with(L"dragenter") && log.ends_with(L"dragleave up:marker marker"))
        << platform::WideToUtf8(log);
    EXPECT_EQ(Eval(b, L"document.getElementById('field').value"), L"");
}

}  // namespace
}  // namespace Korvane::webtest
