// A page in a disabled window (the owner of a modal dialog) takes no input:
// a real click, wheel or pointer move over it changes nothing in it; once
// the window is enabled the same input works, and the page is at the scroll
// place and with the focus it had.
#include <string>

#include "platform/web/WebTestUtil.h"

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
</script></body></html>)";

class DisabledWindow : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        if (IsSkipped()) return;
        std::ofstream(pages_ / "disabled.html", std::ios::binary) << kPage;
    }

    // The page loaded and scrolled a little, its field focused with the
    // keyboard in the view, the pointer away from the window.
    TestBrowser& OpenPage() {
        TestBrowser& b = Open();
        EXPECT_TRUE(Load(b, PageUrl("disabled.html")));
        testsupport::Xdo(testsupport::At(5, 5));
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

    static std::wstring Eval(TestBrowser& b, const std::wstring& script) {
        return testsupport::EvalScriptText(b, script);
    }

    // The xdotool words that move the pointer to the middle of an element.
    std::string At(TestBrowser& b, const std::wstring& id) {
        const std::wstring at =
            Eval(b, L"(function () { var r = document.getElementById('" + id +
                        L"').getBoundingClientRect(); return Math.round(r.left + r.width / 2)"
                        L" + ' ' + Math.round(r.top + r.height / 2); })()");
        const std::size_t blank = at.find(L' ');
        EXPECT_NE(blank, std::wstring::npos);
        if (blank == std::wstring::npos) return "";
        platform::Rect frame;
        EXPECT_TRUE(platform::GetWindowRect(window_->GetHWND(), &frame));
        return testsupport::At(frame.left + b.GetPos().left + std::stoi(at.substr(0, blank)),
                               frame.top + b.GetPos().top + std::stoi(at.substr(blank + 1)));
    }

    // Clicks the marker and waits until the page has it: input that went
    // to the page before has reached it by then.
    void ClickMarker(TestBrowser& b) {
        testsupport::Xdo(At(b, L"marker") + " click 1");
        ASSERT_TRUE(
            PumpUntil([&] { return Eval(b, L"String(log.indexOf('marker') >= 0)") == L"true"; }));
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
    const std::string target = At(b, L"target");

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
    testsupport::Xdo(At(b, L"target") + " mousedown 1");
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

}  // namespace
}  // namespace Korvane::webtest
