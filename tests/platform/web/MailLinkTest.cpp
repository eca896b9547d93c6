// Mail and telephone addresses that a page hands to the desktop: only when
// the user clicked, once for each click, never with a file to attach.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/web/OutsideAddress.h"
#include "platform/web/WebTestUtil.h"

namespace Korvane::webtest {
namespace {

TEST(OutsideAddress, ParametersThatNameALocalFileAreDropped) {
    struct Case {
        const char* address;
        const char* handed;
    };
    const Case cases[] = {
        {"mailto:help@example.com", "mailto:help@example.com"},
        {"mailto:a@b.c?subject=Hi&body=Thanks%20a%20lot",
         "mailto:a@b.c?subject=Hi&body=Thanks%20a%20lot"},
        {"tel:+8610123", "tel:+8610123"},
        // By name, however it is written.
        {"mailto:a@b.c?subject=Hi&attach=/etc/passwd", "mailto:a@b.c?subject=Hi"},
        {"mailto:a@b.c?attach=/etc/passwd", "mailto:a@b.c"},
        {"mailto:a@b.c?Attachment=notes.txt&cc=d@e.f", "mailto:a@b.c?cc=d@e.f"},
        {"mailto:a@b.c?ATTACHMENTS=notes.txt", "mailto:a@b.c"},
        {"mailto:a@b.c?att%61ch=notes.txt", "mailto:a@b.c"},
        {"mailto:a@b.c?%20attach=notes.txt", "mailto:a@b.c"},
        {"mailto:a@b.c?attach", "mailto:a@b.c"},
        {"mailto:a@b.c?subject=x;attach=/etc/passwd;cc=d@e.f", "mailto:a@b.c?subject=x;cc=d@e.f"},
        {"mailto:a@b.c?attach=x&subject=y;cc=d@e.f", "mailto:a@b.c?subject=y;cc=d@e.f"},
        {"tel:+8610123?attach=/etc/passwd", "tel:+8610123"},
        // By value, under any name: a path or a file's address, encoded once
        // or more, after blanks or quotes.
        {"mailto:a@b.c?body=%2Fetc%2Fpasswd&subject=Hi", "mailto:a@b.c?subject=Hi"},
        {"mailto:a@b.c?x=%252Fetc%252Fpasswd", "mailto:a@b.c"},
        {"mailto:a@b.c?x=file:///etc/passwd", "mailto:a@b.c"},
        {"mailto:a@b.c?x=FILE%3A%2F%2F%2Fetc%2Fpasswd", "mailto:a@b.c"},
        {"mailto:a@b.c?x=~/.ssh/id_rsa", "mailto:a@b.c"},
        {"mailto:a@b.c?x=%20%22/etc/passwd%22", "mailto:a@b.c"},
        // A slash or "file" elsewhere in a value names no file.
        {"mailto:a@b.c?subject=see%20/etc&body=a/b%20file:x&n=50%25",
         "mailto:a@b.c?subject=see%20/etc&body=a/b%20file:x&n=50%25"},
        {"mailto:a@b.c?subject=%2", "mailto:a@b.c?subject=%2"},
        {"mailto:a@b.c?&subject=x&", "mailto:a@b.c?&subject=x&"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::WithoutLocalFileParameters(c.address), c.handed) << c.address;
    }
}

class MailLinks : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        if (IsSkipped()) return;
        platform::SetOutsideOpener([this](const std::string& uri) { opened_.push_back(uri); });
    }

    // The lines that begin with `start`.
    static long Count(const std::vector<std::string>& lines, const std::string& start) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }

    // Runs the page's loop and waits until its last address was reported
    // (the earlier ones may give way to the next before the engine starts on
    // them). Its new windows come to the view while the program's call of
    // the page is handled (the first tick's) and are refused by the engine
    // afterwards.
    void RunLoop(TestBrowser& b, int count) {
        const std::string last =
            "before mailto:x@example.com?attach=/etc/passwd&n=" + std::to_string(count - 1);
        b.log.clear();
        ASSERT_EQ(Call(b, L"mailLoop", {std::to_wstring(count)}), UI_S_OK);
        ASSERT_TRUE(
            PumpUntil([&] { return std::find(b.log.begin(), b.log.end(), last) != b.log.end(); }));
        PumpFor(300);
    }

    bool Click(TestBrowser& b, const wchar_t* selector) {
        platform::Rect frame;
        if (!platform::GetWindowRect(window_->GetHWND(), &frame)) return false;
        return testsupport::ClickPageElement(b, frame.left + b.GetPos().left,
                                             frame.top + b.GetPos().top, selector);
    }

    std::vector<std::string> opened_;
};

// A page that moves to mail addresses by itself, with a file to attach, as
// fast as it likes: the desktop's mail program never starts.
TEST_F(MailLinks, APageScriptHandsNothingToTheDesktop) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("mail.html")));
    RunLoop(b, 5);
    EXPECT_TRUE(opened_.empty()) << opened_.front();
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("mail.html"));
}

// A click on a mail link hands out its address once, without the file it
// names, unless the owner cancels it; a click whose page asks for many
// addresses hands out one; and a click that was used lets no later script
// through.
TEST_F(MailLinks, AClickHandsOneAddressToTheDesktop) {
    TestBrowser& b = Open();
    ASSERT_TRUE(Load(b, PageUrl("mail.html")));
    // Cancelled by the owner: it stays in the page.
    b.blockUrl = L"mailto:";
    ASSERT_TRUE(Click(b, L"#link"));
    ASSERT_TRUE(PumpUntil([&] { return Count(b.log, "before mailto:help@") == 1; }, 10000));
    PumpFor(500);
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(b.GetLocationUrl(), PageUrl("mail.html"));

    b.blockUrl.clear();
    ASSERT_TRUE(Click(b, L"#link"));
    ASSERT_TRUE(PumpUntil([&] { return !opened_.empty(); }, 10000));
    PumpFor(500);
    EXPECT_EQ(opened_, std::vector<std::string>{"mailto:help@example.com?subject=Hi"});

    opened_.clear();
    b.newWindows.clear();
    ASSERT_TRUE(Click(b, L"#many"));
    ASSERT_TRUE(PumpUntil([&] { return b.newWindows.size() >= 3; }, 10000));
    PumpFor(500);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].rfind("mailto:", 0), 0u) << opened_[0];

    RunLoop(b, 3);
    EXPECT_EQ(opened_.size(), 1u);
}

}  // namespace
}  // namespace Korvane::webtest
