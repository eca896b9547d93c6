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

}  // namespace
}  // namespace Korvane::webtest
