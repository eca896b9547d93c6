// Typing into a page's form: every key reaches the view, in order, none lost
// or doubled, however fast the keys come.
#include <chrono>

#include "platform/web/WebTestUtil.h"

namespace Korvane::webtest {
namespace {

constexpr const char* kFormPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
    "<input id=\"field\" style=\"width:400px\">"
    "<script>"
    "function field() { return document.getElementById('field'); }"
    "function fieldValue() { return field().value; }"
    "function clearField() { field().value = ''; field().focus(); return 1; }"
    "</script></body></html>";

class TypingTest : public WebTest {
protected:
    std::string FieldValue(TestBrowser& b) {
        if (Call(b, L"fieldValue", {}) != UI_S_OK) return "<no answer>";
        return TestBrowser::Narrow(lastValue_.text);
    }

    // Reads the field until it holds `expected` or the time is up; gives the
    // last value read.
    std::string WaitForField(TestBrowser& b, const std::string& expected) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string value = FieldValue(b);
        while (value != expected && std::chrono::steady_clock::now() < end) {
            PumpFor(200);
            value = FieldValue(b);
        }
        return value;
    }
};

TEST_F(TypingTest, FastTypingReachesTheFieldWhole) {
    std::ofstream(pages_ / "form.html", std::ios::binary) << kFormPage;
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("form.html")));
    b.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return platform::GetFocus() == b.GetHostWindow(); }, 5000));

    struct Case {
        const char* text;  // 30 characters, no quote
        int delayMs;
    };
    for (const Case c :
         {Case{"Shuyou types fast, 5 ms a key!", 5}, Case{"abcdefghijklmnopqrstuvwxyz0123", 1},
          Case{"Shuyou types slowly, 60 ms a k", 60}}) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Call(b, L"clearField", {}), UI_S_OK);
        ASSERT_EQ(WaitForField(b, ""), "");
        testsupport::RunWhilePumping("xdotool type --delay " + std::to_string(c.delayMs) + " '" +
                                     c.text + "'");
        EXPECT_EQ(WaitForField(b, c.text), c.text);
    }
}

// What the host of the view and its top-level window were given of F9.
struct F9Presses {
    static constexpr platform::WParam kF9 = platform::VK_F1 + 8;
    static inline platform::WindowProc hostProc = nullptr, topProc = nullptr;
    static inline platform::HWindow top = nullptr;
    static inline int atHost = 0, atTop = 0;

    // The host takes the key and, as a program may, moves the focus off
    // the view before the view has seen the key.
    static platform::LResult Host(platform::HWindow w, std::uint32_t m, platform::WParam wp,
                                  platform::LParam lp) {
        if (m == platform::WM_KEYDOWN && wp == kF9) {
            ++atHost;
            platform::SetFocus(top);
        }
        return platform::CallWindowProc(hostProc, w, m, wp, lp);
    }
    static platform::LResult Top(platform::HWindow w, std::uint32_t m, platform::WParam wp,
                                 platform::LParam lp) {
        if (m == platform::WM_KEYDOWN && wp == kF9) {
            ++atTop;
        }
        return platform::CallWindowProc(topProc, w, m, wp, lp);
    }
};

// The view hands a key it does not use back to the window system. When the
// key made the program take the focus off the view meanwhile, the copy that
// comes back is still no second press for the window that has the focus now.
TEST_F(TypingTest, AKeyThatTakesTheFocusOffTheViewArrivesOnce) {
    std::ofstream(pages_ / "form.html", std::ios::binary) << kFormPage;
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("form.html")));
    const platform::HWindow host = b.GetHostWindow();
    b.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return platform::GetFocus() == host; }, 5000));
    F9Presses::top = platform::GetAncestorTopLevel(host);
    F9Presses::atHost = F9Presses::atTop = 0;
    F9Presses::hostProc = platform::SetWindowProc(host, &F9Presses::Host);
    F9Presses::topProc = platform::SetWindowProc(F9Presses::top, &F9Presses::Top);

    testsupport::RunWhilePumping("xdotool key F9");
    PumpUntil([] { return F9Presses::atHost > 0; }, 10000);
    PumpFor(1500);
    EXPECT_EQ(F9Presses::atHost, 1);
    EXPECT_EQ(F9Presses::atTop, 0);
    EXPECT_EQ(platform::GetFocus(), F9Presses::top);

    platform::SetWindowProc(F9Presses::top, F9Presses::topProc);
    platform::SetWindowProc(host, F9Presses::hostProc);
}

}  // namespace
}  // namespace Korvane::webtest
