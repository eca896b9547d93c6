// Mail and telephone addresses that a page hands to the desktop: only when
// the user clicked, once for each click, with only what a mail link needs.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/web/OutsideAddress.h"
#include "platform/web/WebTestUtil.h"

namespace Korvane::webtest {
namespace {

TEST(OutsideAddress, OnlyWhatAMailLinkNeedsIsHandedOut) {
    struct Case {
        const char* address;
        const char* handed;
    };
    const Case cases[] = {
        {"mailto:help@example.com", "mailto:help@example.com"},
        {"mailto:a@b.c?subject=Hi&body=Thanks%20a%20lot",
         "mailto:a@b.c?subject=Hi&body=Thanks%20a%20lot"},
        {"mailto:a+tag@b.c,d@e.f?to=g@h.i&cc=j@k.l&bcc=m@n.o",
         "mailto:a+tag@b.c,d@e.f?to=g@h.i&cc=j@k.l&bcc=m@n.o"},
        {"mailto:?to=a@b.c", "mailto:?to=a@b.c"},
        {"tel:+8610123", "tel:+8610123"},
        {"tel:+8610123;ext=5", "tel:+8610123;ext=5"},
        // Names compared without case, decoded once, written in lower case.
        {"MAILTO:a@b.c?Subject=Hi&BCC=d@e.f", "mailto:a@b.c?subject=Hi&bcc=d@e.f"},
        {"mailto:a@b.c?%73ubject=Hi", "mailto:a@b.c?subject=Hi"},
        // Any other parameter goes, however it is named.
        {"mailto:a@b.c?subject=Hi&attach=/etc/passwd", "mailto:a@b.c?subject=Hi"},
        {"mailto:a@b.c?Attachment=notes.txt&cc=d@e.f", "mailto:a@b.c?cc=d@e.f"},
        {"mailto:a@b.c?att%61ch=notes.txt", "mailto:a@b.c"},
        {"mailto:a@b.c?%20subject=x&x-mailer=y&in-reply-to=z", "mailto:a@b.c"},
        {"mailto:a@b.c?subject", "mailto:a@b.c"},
        {"mailto:a@b.c?subject=x;attach=/etc/passwd;cc=d@e.f", "mailto:a@b.c?subject=x&cc=d@e.f"},
        {"tel:+8610123?attach=/etc/passwd", "tel:+8610123"},
        // A separator hidden by encoding is no separator: the name it hides
        // in goes, and a value keeps it encoded.
        {"mailto:a@b.c?x%26attach%3D%2Fetc%2Fpasswd", "mailto:a@b.c"},
        {"mailto:a@b.c?subject%3Dx%26attach%3D%2Fetc%2Fpasswd", "mailto:a@b.c"},
        {"mailto:a@b.c?subject=x?attach=/etc/passwd",
         "mailto:a@b.c?subject=x%3Fattach%3D/etc/passwd"},
        {"mailto:a@b.c?subject=Q%26A&body=1+1%3D2", "mailto:a@b.c?subject=Q%26A&body=1%2B1%3D2"},
        // A "?" hidden in the recipients ends them.
        {"mailto:a@b.c%3Fattach=/etc/passwd", "mailto:a@b.c"},
        {"mailto:a@b.c%3fsubject=x?cc=d@e.f", "mailto:a@b.c?cc=d@e.f"},
        {"tel:+8610123%3Fattach=/etc/passwd", "tel:+8610123"},
        // Decoded once only: what a second round would show stays encoded.
        {"mailto:a@b.c?subject=%2526attach%253D", "mailto:a@b.c?subject=%2526attach%253D"},
        {"mailto:a@b.c?body=%2Fetc%2Fpasswd", "mailto:a@b.c?body=/etc/passwd"},
        {"mailto:a@b.c?subject=%E4%BD%A0%e5%a5%bd%20",
         "mailto:a@b.c?subject=%E4%BD%A0%E5%A5%BD%20"},
        {"mailto:a@b.c?subject=%2&body=50%", "mailto:a@b.c?subject=%252&body=50%25"},
        {"mailto:a@b.c?&subject=x&", "mailto:a@b.c?subject=x"},
        // Not a mail or telephone address: as it is.
        {"http://example.com/?attach=x", "http://example.com/?attach=x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::CleanDesktopAddress(c.address), c.handed) << c.address;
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
    const PressClock link;
    ASSERT_TRUE(Click(b, L"#link"));
    ASSERT_TRUE(PumpUntil([&] { return link.Asked(b); }, 10000));
    if (link.InTime(b)) {
        ASSERT_TRUE(PumpUntil([&] { return !opened_.empty(); }, 10000));
    }
    PumpFor(500);
    ExpectHandedOut(opened_, {"mailto:help@example.com?subject=Hi"}, link.InTime(b));

    opened_.clear();
    b.newWindows.clear();
    const PressClock many;
    ASSERT_TRUE(Click(b, L"#many"));
    ASSERT_TRUE(PumpUntil([&] { return b.newWindows.size() >= 3; }, 10000));
    PumpFor(500);
    if (many.InTime(b)) {
        ASSERT_EQ(opened_.size(), 1u);
    }
    ASSERT_LE(opened_.size(), 1u);
    for (const std::string& a : opened_) EXPECT_EQ(a.rfind("mailto:", 0), 0u) << a;

    const std::size_t handed = opened_.size();
    RunLoop(b, 3);
    EXPECT_EQ(opened_.size(), handed);
}

}  // namespace
}  // namespace Korvane::webtest
