// The rich edit in a window: typing through our own text services, the
// Return notifications, text-change and limit notifications, Tab, the mouse,
// scrolling through the container's bars, caret and painting.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Text.h"
#include "ui/controls/ZRButton.h"
#include "ui/controls/ZRScrollBar.h"
#include "ui/hosting/ZRRichEdit.h"
#include "ui/images/ZRResourceManager.h"
#include "ui/support/HostedTestUtil.h"

namespace Korvane {
namespace {

using platform::VK_LCONTROL;
using platform::VK_LSHIFT;

class RichEditTest : public ui3test::OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        window_ = Open(w_);
    }
    void TearDown() override {
        if (window_) platform::DestroyWindow(window_);
        OffscreenTest::TearDown();
    }
    // A rich edit at (10, 10, 210, 110) with the given attributes, focused.
    ZRRichEdit* Make(std::initializer_list<std::pair<std::wstring, std::wstring>> attributes = {},
                     ZRRect where = {10, 10, 210, 110}) {
        auto* edit = new ZRRichEdit;
        for (const auto& [name, value] : attributes) edit->SetAttribute(name, value);
        Place(w_, edit, where);
        PixelAt(window_, 0, 0);
        Click(where.left + 5, where.top + 5);
        return edit;
    }
    static platform::TextServices* Services(ZRRichEdit* e) {
        return e->GetHost()->GetTextServices();
    }
    static long Caret(ZRRichEdit* e) { return Services(e)->GetSelection().max; }
    std::vector<int> Notes() {
        std::vector<int> n = w_.HeardTypes();
        w_.heard.clear();
        return n;
    }

    ui3test::Ui3Window w_;
    HWindow window_ = nullptr;
};

TEST_F(RichEditTest, ClassInterfacesAndDefaults) {
    ZRRichEdit* e = Make();
    EXPECT_EQ(e->GetClass(), UICLASS_RICHEDIT);
    for (int id : {UICLASS_RICHEDIT, UICLASS_CONTAINER, UICLASS_CONTROL}) {
        EXPECT_EQ(e->GetInterface(id), e) << id;
    }
    EXPECT_EQ(e->GetInterface(UICLASS_BUTTON), nullptr);
    EXPECT_TRUE(e->HasFlag(UIFLAG_TABSTOP));
    EXPECT_TRUE(e->HasFlag(UIFLAG_SETCURSOR));
    ASSERT_NE(e->GetHost(), nullptr);
    EXPECT_TRUE(e->IsFocused());
    EXPECT_EQ(e->GetHost()->GetMaxLength(), 0x7FFF);
    EXPECT_TRUE(e->GetHost()->IsWordWrap());
}

TEST_F(RichEditTest, TypedTextAndEditingKeys) {
    ZRRichEdit* e = Make();
    Type(U"hello world");
    EXPECT_EQ(e->GetText(), L"hello world");
    Key(platform::VK_RETURN);  // inserts a paragraph
    Type(U"\r");               // the character of the same key press adds nothing
    Type(U"x\U0001F600");
    EXPECT_EQ(e->GetText(), L"hello world\nx\U0001F600");
    Key(platform::VK_BACK);
    Key(platform::VK_HOME);
    Key(platform::VK_DELETE);
    EXPECT_EQ(e->GetText(), L"hello world\n");
    Chord(VK_LCONTROL, platform::VK_HOME);
    Chord(VK_LSHIFT, platform::VK_END);
    EXPECT_EQ(Services(e)->GetSelection().min, 0);
    EXPECT_EQ(Services(e)->GetSelection().max, 11);
    Type(U"bye");
    EXPECT_EQ(e->GetText(), L"bye\n");
    Chord(VK_LCONTROL, 'A');
    Key(platform::VK_BACK);
    EXPECT_EQ(e->GetText(), L"");
}

TEST_F(RichEditTest, CaretMovesByCharacterWordAndLine) {
    ZRRichEdit* e = Make();
    e->SetText(L"one two\nthree");
    Chord(VK_LCONTROL, platform::VK_HOME);
    struct Step {
        int modifier;
        int vk;
        long caret;
    };
    const Step steps[] = {
        {0, platform::VK_RIGHT, 1},
        {VK_LCONTROL, platform::VK_RIGHT, 4},
        {0, platform::VK_END, 7},
        {0, platform::VK_DOWN, 13},
        {0, platform::VK_HOME, 8},
        {0, platform::VK_UP, 0},
        {VK_LCONTROL, platform::VK_END, 13},
        {VK_LCONTROL, platform::VK_LEFT, 8},
        {0, platform::VK_LEFT, 7},
    };
    for (const Step& s : steps) {
        if (s.modifier) {
            Chord(s.modifier, s.vk);
        } else {
            Key(s.vk);
        }
        EXPECT_EQ(Caret(e), s.caret) << "key " << s.vk;
    }
}

TEST_F(RichEditTest, ReturnAndCtrlReturnNotifications) {
    struct Case {
        const char* what;
        bool wantReturn, wantCtrlReturn, ctrl;
        std::vector<int> notes;
        std::wstring text;
    };
    const Case cases[] = {
        {"Return wanted", true, true, false, {}, L"a\n"},
        {"Return not wanted", false, true, false, {UINOTIFY_RETURN}, L"a"},
        {"Ctrl+Return not wanted", true, false, true, {UINOTIFY_CTRLRETURN}, L"a"},
        {"Ctrl+Return not wanted, nor Return", false, false, true, {UINOTIFY_CTRLRETURN}, L"a"},
        {"Ctrl+Return wanted, Return not", false, true, true, {UINOTIFY_RETURN}, L"a"},
        {"Ctrl+Return wanted", true, true, true, {}, L"a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZRRichEdit* e = Make({{L"wantreturn", c.wantReturn ? L"true" : L"false"},
                              {L"wantctrlreturn", c.wantCtrlReturn ? L"true" : L"false"}});
        Type(U"a");
        Notes();
        if (c.ctrl) {
            Chord(VK_LCONTROL, platform::VK_RETURN);
        } else {
            Key(platform::VK_RETURN);
        }
        EXPECT_EQ(Notes(), c.notes);
        EXPECT_EQ(e->GetText(), c.text);
        w_.root->Remove(e);
    }
}

TEST_F(RichEditTest, TextChangedOnlyWhenTheTextDiffers) {
    ZRRichEdit* e = Make({{L"event_change", L"true"}});
    Type(U"ab");
    EXPECT_EQ(Notes(), (std::vector<int>{UINOTIFY_TEXTCHANGED, UINOTIFY_TEXTCHANGED}));
    e->SetText(L"ab");  // the same text again
    EXPECT_EQ(Notes(), std::vector<int>{});
    e->SetText(L"abc");
    EXPECT_EQ(Notes(), std::vector<int>{UINOTIFY_TEXTCHANGED});
    e->SetEventChange(false);
    Type(U"d");
    EXPECT_EQ(Notes(), std::vector<int>{});
    EXPECT_EQ(e->GetText(), L"abcd");
}

TEST_F(RichEditTest, LimitCountsUtf16UnitsAndReportsReachingIt) {
    ZRRichEdit* e = Make({{L"limittext", L"4"}});
    Type(U"ab\U0001F600c");  // a, b and a pair of UTF-16 units fill the limit
    EXPECT_EQ(e->GetText(), L"ab\U0001F600");
    EXPECT_EQ(Notes(), std::vector<int>{UINOTIFY_MAXTEXT});
    e->SetText(L"123456");
    EXPECT_EQ(e->GetText(), L"1234");
    EXPECT_EQ(Notes(), std::vector<int>{UINOTIFY_MAXTEXT});

    struct Case {
        const wchar_t* value;
        int limit;
    };
    const Case cases[] = {{L"0", 0x7FFF}, {L"-3", 0x7FFF}, {L"10", 10}, {L"12abc", 12}};
    for (const Case& c : cases) {
        e->SetAttribute(L"limittext", c.value);
        EXPECT_EQ(e->GetHost()->GetMaxLength(), c.limit) << c.value;
    }
}

TEST_F(RichEditTest, ReadOnlyRefusesTypingButNotSetText) {
    ZRRichEdit* e = Make({{L"readonly", L"true"}});
    Type(U"abc");
    Key(platform::VK_RETURN);
    EXPECT_EQ(e->GetText(), L"");
    e->SetText(L"set");
    EXPECT_EQ(e->GetText(), L"set");
    Key(platform::VK_BACK);
    EXPECT_EQ(e->GetText(), L"set");
    e->SetReadOnly(false);
    Chord(VK_LCONTROL, platform::VK_END);
    Type(U"!");
    EXPECT_EQ(e->GetText(), L"set!");
}

TEST_F(RichEditTest, TabIsTypedOnlyWhenWanted) {
    ZRRichEdit* first = Make();
    auto* next = new ZRButton;
    Place(w_, next, {220, 10, 260, 30});
    Click(15, 15);
    Key(platform::VK_TAB);
    Type(U"\t");
    EXPECT_EQ(first->GetText(), L"\t");
    EXPECT_TRUE(first->IsFocused());

    first->SetAttribute(L"wanttab", L"false");
    Key(platform::VK_TAB);
    Type(U"\t");
    EXPECT_FALSE(first->IsFocused());
    EXPECT_EQ(first->GetText(), L"\t");
}

TEST_F(RichEditTest, SingleLineKeepsOneLine) {
    ZRRichEdit* e = Make({{L"multiline", L"false"}, {L"autohscroll", L"true"}});
    Type(U"abc");
    Key(platform::VK_RETURN);
    e->SetText(L"one\r\ntwo");
    EXPECT_EQ(e->GetText(), L"one");
    EXPECT_EQ(Services(e)->GetLineCount(), 1);
}

TEST_F(RichEditTest, LongLinesWrapUnlessScrollingSideways) {
    const std::wstring text(300, L'm');
    ZRRichEdit* wrapped = Make();
    wrapped->SetText(text);
    EXPECT_GT(Services(wrapped)->GetLineCount(), 1);
    ZRRichEdit* sideways = Make({{L"autohscroll", L"true"}}, {10, 120, 210, 150});
    sideways->SetText(text);
    EXPECT_EQ(Services(sideways)->GetLineCount(), 1);
    Chord(VK_LCONTROL, platform::VK_END);
    EXPECT_GT(Services(sideways)->GetScrollX(), 0) << "the caret is kept in view";
    const ZRRect caret = Services(sideways)->GetCaretRect();
    EXPECT_LT(caret.left, 210);
    EXPECT_GE(caret.left, 10);
}

TEST_F(RichEditTest, VerticalBarFollowsTheTextAndTheWheelScrollsThroughIt) {
    ZRRichEdit* e = Make({{L"vscrollbar", L"true"}, {L"vscrollbarstyle", L""}});
    ZRScrollbar* bar = e->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    e->SetText(L"short");
    PixelAt(window_, 0, 0);
    EXPECT_FALSE(bar->IsVisible());

    std::wstring many;
    for (int i = 0; i < 40; ++i) many += L"line " + std::to_wstring(i) + L"\n";
    e->SetText(many);
    PixelAt(window_, 0, 0);
    ASSERT_TRUE(bar->IsVisible());
    const int lineHeight = Services(e)->GetLineHeight();
    const int client = e->GetHost()->GetClientRect().Height();
    EXPECT_EQ(bar->GetScrollRange(), 41 * lineHeight - client);
    // The caret went to the end with the text: the view followed it.
    EXPECT_EQ(Services(e)->GetScrollY(), bar->GetScrollRange());

    Chord(VK_LCONTROL, platform::VK_HOME);
    EXPECT_EQ(Services(e)->GetScrollY(), 0);
    EXPECT_EQ(bar->GetScrollPos(), 0);

    // A wheel turn without Ctrl goes to the container, which scrolls the text.
    MoveTo(50, 50);
    platform::offscreen::TurnWheel(-120);
    Pump();
    EXPECT_EQ(Services(e)->GetScrollY(), lineHeight);
    EXPECT_EQ(bar->GetScrollPos(), lineHeight);

    // Moving the bar scrolls the text to the same place.
    e->SetScrollPos({0, 3 * lineHeight});
    EXPECT_EQ(Services(e)->GetScrollY(), 3 * lineHeight);
    e->EndDown();
    EXPECT_EQ(Services(e)->GetScrollY(), bar->GetScrollRange());
    e->HomeUp();
    EXPECT_EQ(bar->GetScrollPos(), 0);
}

TEST_F(RichEditTest, HorizontalBarScrollsALineThatDoesNotWrap) {
    ZRRichEdit* e = Make({{L"hscrollbar", L"true"}, {L"hscrollbarstyle", L""}});
    ZRScrollbar* bar = e->GetHorizontalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(e->GetHost()->IsWordWrap());
    e->SetText(std::wstring(200, L'm'));
    PixelAt(window_, 0, 0);
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_GT(bar->GetScrollRange(), 0);
    EXPECT_EQ(bar->GetScrollPos(), Services(e)->GetScrollX());
    e->HomeLeft();
    EXPECT_EQ(Services(e)->GetScrollX(), 0);
    e->LineRight();
    const int step = Services(e)->GetScrollX();
    EXPECT_GT(step, 0);
    e->PageRight();
    EXPECT_GT(Services(e)->GetScrollX(), step);
    EXPECT_EQ(bar->GetScrollPos(), Services(e)->GetScrollX());
    e->EndRight();
    EXPECT_EQ(Services(e)->GetScrollX(), bar->GetScrollRange());
}

TEST_F(RichEditTest, MouseSetsCaretSelectsAndFocuses) {
    auto* other = new ZRButton;
    Place(w_, other, {220, 10, 260, 30});
    ZRRichEdit* e = Make();
    e->SetText(L"alpha beta\ngamma");
    Click(240, 20);
    EXPECT_FALSE(e->IsFocused());
    // A click far right on the first line puts the caret at its end.
    Click(200, 12);
    EXPECT_TRUE(e->IsFocused());
    EXPECT_EQ(Caret(e), 10);
    // A drag from the start of the text into the second line selects.
    MoveTo(11, 12);
    platform::offscreen::PressButton(platform::offscreen::Button::Left);
    Pump();
    EXPECT_TRUE(e->GetHost()->IsCaptured());
    MoveTo(200, 10 + Services(e)->GetLineHeight() + 3);
    platform::offscreen::ReleaseButton(platform::offscreen::Button::Left);
    Pump();
    EXPECT_FALSE(e->GetHost()->IsCaptured());
    EXPECT_EQ(Services(e)->GetSelection().min, 0);
    EXPECT_EQ(Services(e)->GetSelection().max, 16);
}

TEST_F(RichEditTest, DisabledEditIsStillFoundButTakesNoInput) {
    ZRRichEdit* e = Make();
    e->SetEnabled(false);
    EXPECT_EQ(w_.PaintManager().FindControlAt(50, 50), e);
    Type(U"x");
    Click(50, 50);
    Type(U"y");
    EXPECT_EQ(e->GetText(), L"");
}

TEST_F(RichEditTest, CaretBlinksAndPasswordTextIsMasked) {
    ZRRichEdit* e = Make({{L"normalbkcolor", L"#FFFFFFFF"}});
    PixelAt(window_, 0, 0);
    const ZRRect caret = Services(e)->GetCaretRect();
    ASSERT_FALSE(caret.IsEmpty());
    EXPECT_EQ(e->GetHost()->GetCaretPos(), (ZRPoint{caret.left, caret.top}));
    const int midY = (caret.top + caret.bottom) / 2;
    EXPECT_EQ(PixelAt(window_, caret.left, midY), 0xFF000000u);
    platform::offscreen::AdvanceTime(platform::kCaretBlinkMs);
    EXPECT_EQ(PixelAt(window_, caret.left, midY), 0xFFFFFFFFu);

    // Masked text looks the same whatever it is.
    auto shot = [&](const std::wstring& text) {
        e->SetText(text);
        platform::InvalidateRect(window_, nullptr, false);
        PixelAt(window_, 0, 0);
        auto copy = platform::GetWindowSurface(window_)->Clone();
        return copy;
    };
    auto differs = [](const platform::Bitmap& a, const platform::Bitmap& b) {
        for (int y = 12; y < 40; ++y) {
            for (int x = 12; x < 200; ++x) {
                if (a.GetPixel(x, y) != b.GetPixel(x, y)) return true;
            }
        }
        return false;
    };
    Click(240, 150);  // no focus: no caret in the shots
    auto plainI = shot(L"iiii"), plainW = shot(L"WWWW");
    EXPECT_TRUE(differs(*plainI, *plainW));
    e->SetPasswordMode(true);
    auto maskedI = shot(L"iiii"), maskedW = shot(L"WWWW");
    EXPECT_FALSE(differs(*maskedI, *maskedW));
    EXPECT_TRUE(differs(*maskedI, *plainI));
    EXPECT_EQ(e->GetText(), L"WWWW");
}

TEST_F(RichEditTest, TextTakesTheColourOfTheState) {
    ZRRichEdit* e =
        Make({{L"normaltextcolor", L"#FFFF0000"}, {L"disabledtextcolor", L"#FF0000FF"}});
    e->SetText(L"MMMM");
    platform::InvalidateRect(window_, nullptr, false);
    PixelAt(window_, 0, 0);
    EXPECT_EQ(e->GetHost()->GetTextColor(), 0xFFFF0000u);
    e->SetEnabled(false);
    platform::InvalidateRect(window_, nullptr, false);
    PixelAt(window_, 0, 0);
    EXPECT_EQ(e->GetHost()->GetTextColor(), 0xFF0000FFu);
    // Some pixel of the text is drawn in it.
    bool blue = false;
    const platform::Bitmap* s = platform::GetWindowSurface(window_);
    for (int y = 10; y < 40 && !blue; ++y) {
        for (int x = 10; x < 100 && !blue; ++x) blue = s->GetPixel(x, y) == 0xFF0000FFu;
    }
    EXPECT_TRUE(blue);
}

TEST_F(RichEditTest, StatusImageFallsBackPastImagesThatDoNotDraw) {
    auto red = std::make_shared<ZRImageRecord>();
    red->bitmap = platform::Bitmap::Create(4, 4);
    red->width = red->height = 4;
    platform::DeviceContext(*red->bitmap).ClearRect({0, 0, 4, 4}, 0xFFFF0000u);
    ZRResourceManager::Instance().AddImageByName(L"ui3-red.png", red);
    // Focused, the selected image comes first; it names no image and is
    // dropped, the normal image is drawn.
    ZRRichEdit* e =
        Make({{L"selectedimage", L"ui3-no-such-image.png"}, {L"normalimage", L"ui3-red.png"}});
    platform::InvalidateRect(window_, nullptr, false);
    EXPECT_EQ(PixelAt(window_, 200, 100), 0xFFFF0000u);
    EXPECT_EQ(e->GetStatusImage(3), L"");
    EXPECT_EQ(e->GetStatusImage(0), L"ui3-red.png");
    ZRResourceManager::Instance().RemoveImage(L"ui3-red.png");
}

TEST_F(RichEditTest, AttributesSetTheHostStyle) {
    struct Case {
        std::wstring name, value;
        std::uint32_t set, cleared;
    };
    const Case cases[] = {
        {L"vscrollbar", L"true", platform::WS_VSCROLL | platform::ES_DISABLENOSCROLL, 0},
        {L"hscrollbar", L"true", platform::WS_HSCROLL | platform::ES_DISABLENOSCROLL, 0},
        {L"autovscroll", L"true", platform::ES_AUTOVSCROLL, 0},
        {L"autohscroll", L"true", platform::ES_AUTOHSCROLL, 0},
        {L"multiline", L"false", 0, platform::ES_MULTILINE},
        {L"multiline", L"no", platform::ES_MULTILINE, 0},
        {L"align", L"center", platform::ES_CENTER, platform::ES_RIGHT},
        {L"align", L"right", platform::ES_RIGHT, platform::ES_CENTER},
        {L"align", L"left", 0, platform::ES_CENTER | platform::ES_RIGHT},
        {L"readonly", L"true", platform::ES_READONLY, 0},
        {L"password", L"true", platform::ES_PASSWORD, 0},
        {L"password", L"True", 0, platform::ES_PASSWORD},
    };
    for (const Case& c : cases) {
        ZRRichEdit e;
        e.SetAttribute(c.name, c.value);
        EXPECT_EQ(e.GetTextHostStyle() & c.set, c.set) << platform::WideToUtf8(c.name);
        EXPECT_EQ(e.GetTextHostStyle() & c.cleared, 0u) << platform::WideToUtf8(c.name);
    }
    ZRRichEdit* centred = Make({{L"align", L"center"}});
    EXPECT_EQ(centred->GetHost()->GetAlignment(), platform::PFA_CENTER);
    const ZRRect caret = Services(centred)->GetCaretRect();
    EXPECT_NEAR(caret.left, 110, 2) << "an empty centred line has its caret in the middle";
}

}  // namespace
}  // namespace Korvane
