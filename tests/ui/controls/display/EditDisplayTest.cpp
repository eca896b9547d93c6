// The edit control's native box under X, driven by real input: typing,
// Return, a click elsewhere, and the edit's colours in the box.
#include "platform/gui/NativeEdit.h"
#include "support/ScreenContrast.h"
#include "ui/controls/ZREdit.h"
#include "ui/support/EditDisplaySupport.h"

namespace Korvane::popupstest {
namespace {

using namespace platform;

using EditDisplay = RealDisplayTest;

TEST_F(EditDisplay, TypingReturnAndAClickElsewhere) {
    HostWindow w;
    auto* edit = w.root->Put(new ZREdit, {20, 30, 220, 60});
    edit->ApplyAttributeList(
        L"normaltextpadding=\"4,4,4,4\" nativebkcolor=\"#FFFFFFE0\" maxchar=\"10\"");
    const HWindow h = Show(w);
    ASSERT_TRUE(h);

    Click(100, 45);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetEditWnd() != nullptr; }));
    const HWindow box = edit->GetEditWnd()->GetHWND();
    EXPECT_TRUE(IsEditNative(box));
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == box; }));
    Rect r;
    GetWindowRect(box, &r);
    EXPECT_EQ(r, (Rect{kLeft + 24, kTop + 34, kLeft + 216, kTop + 56}));
    // The box shows the edit's native background, away from the text.
    std::string pixel;
    EXPECT_TRUE(PumpUntil([&] {
        pixel = ScreenPixel(r.right - 6, (r.top + r.bottom) / 2);
        return pixel == "#FFFFE0";
    })) << pixel;
    Idle(200);
    w.Take();

    Xdo("type --delay 60 abc");
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == L"abc"; })) << edit->GetText().size();
    Idle(100);
    Xdo("key Return");
    ASSERT_TRUE(PumpUntil([&] {
        for (const Heard& n : w.heard) {
            if (n.type == UINOTIFY_RETURN) return true;
        }
        return false;
    }));
    std::vector<Heard> heard = w.Take({UINOTIFY_TEXTCHANGED, UINOTIFY_RETURN});
    ASSERT_EQ(heard.size(), 4u);
    const wchar_t* texts[] = {L"a", L"ab", L"abc"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(heard[static_cast<std::size_t>(i)].type, UINOTIFY_TEXTCHANGED);
        EXPECT_EQ(heard[static_cast<std::size_t>(i)].senderText, texts[i]);
    }
    EXPECT_EQ(heard[3].type, UINOTIFY_RETURN);

    // The limit counts UTF-16 units, Return added nothing.
    Xdo("type --delay 40 0123456789");
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText().size() == 10; }));
    Idle(200);
    EXPECT_EQ(edit->GetText(), L"abc0123456");

    // A click elsewhere in the window: 8, and the box is gone.
    w.Take();
    Click(300, 250);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(box); }));
    const std::vector<Heard> lost = w.Take({UINOTIFY_KILLFOCUS});
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].sender, edit);
    EXPECT_EQ(edit->GetEditWnd(), nullptr);
    EXPECT_EQ(edit->GetText(), L"abc0123456");

    w.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

// A box asks for its colours in the way its state calls for (read-only:
// WM_CTLCOLORSTATIC); either way it shows the edit's, here light text on a
// dark field (the painted field around it darker still), with its selection
// in the two swapped.
TEST_F(EditDisplay, BoxShowsTheEditsColoursReadOnlyOrNot) {
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "editable");
        HostWindow w;
        auto* edit = w.root->Put(new ZREdit, {20, 30, 220, 60});
        edit->ApplyAttributeList(
            L"normaltextpadding=\"4,4,4,4\" normalbkcolor=\"#FF000000\" "
            L"nativebkcolor=\"#FF15181C\" normaltextcolor=\"#FFC9CED6\" text=\"Field\"");
        edit->ApplyAttributeList(readOnly ? L"readonly=\"true\"" : L"readonly=\"false\"");
        const HWindow h = Show(w);
        ASSERT_TRUE(h);
        Click(100, 45);
        ASSERT_TRUE(PumpUntil(
            [&] { return edit->GetEditWnd() && GetFocus() == edit->GetEditWnd()->GetHWND(); },
            testsupport::kLoadedWaitMs));
        Rect r;
        GetWindowRect(edit->GetEditWnd()->GetHWND(), &r);
        // The box's background away from the text.
        std::string pixel;
        EXPECT_TRUE(PumpUntil(
            [&] {
                pixel = ScreenPixel(r.right - 6, (r.top + r.bottom) / 2);
                return pixel == "#15181C";
            },
            testsupport::kLoadedWaitMs))
            << pixel;
        // Its text as the box opens, all of it selected, then with the caret
        // moved to the end: the background behind the text, and the text
        // readable on it.
        struct Step {
            const char* key;
            std::uint32_t back;
        };
        const Step steps[] = {{nullptr, 0xC9CED6u}, {"End", 0x15181Cu}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.key ? step.key : "opened");
            if (step.key) Xdo(std::string("key ") + step.key);
            testsupport::TextContrast seen;
            EXPECT_TRUE(PumpUntil(
                [&] {
                    seen = testsupport::MeasureText(
                        testsupport::ReadScreen(r.left, r.top, r.right - r.left, r.bottom - r.top));
                    return seen.back == step.back && seen.ratio >= 4.5;
                },
                testsupport::kLoadedWaitMs))
                << seen;
        }
        w.Close();
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
    }
}

TEST_F(EditDisplay, DigitsOnlyBoxRefusesLetters) {
    HostWindow w;
    auto* edit = w.root->Put(new ZREdit, {20, 30, 220, 60});
    edit->ApplyAttributeList(L"numberonly=\"true\"");
    const HWindow h = Show(w);
    ASSERT_TRUE(h);
    Click(100, 45);
    ASSERT_TRUE(PumpUntil(
        [&] { return edit->GetEditWnd() && GetFocus() == edit->GetEditWnd()->GetHWND(); }));
    Idle(200);
    Xdo("type --delay 60 a1b2");
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == L"12"; }));
    Idle(200);
    EXPECT_EQ(edit->GetText(), L"12");
    // Deleting the edit while its box is open takes the box away.
    const HWindow box = edit->GetEditWnd()->GetHWND();
    w.root->Remove(edit);
    EXPECT_FALSE(IsWindow(box));
    Idle(100);
    w.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

TEST_F(EditDisplay, MultiLineAndPasswordBoxes) {
    HostWindow w;
    auto* notes = w.root->Put(new ZREdit, {20, 30, 220, 110});
    notes->ApplyAttributeList(L"multiline=\"true\"");
    auto* secret = w.root->Put(new ZREdit, {20, 150, 220, 180});
    secret->ApplyAttributeList(L"password=\"true\" passwordchar=\"#\"");
    const HWindow h = Show(w);
    ASSERT_TRUE(h);

    Click(100, 50);
    ASSERT_TRUE(PumpUntil(
        [&] { return notes->GetEditWnd() && GetFocus() == notes->GetEditWnd()->GetHWND(); }));
    Idle(200);
    Xdo("type --delay 60 'ab cd'");
    ASSERT_TRUE(PumpUntil([&] { return notes->GetText() == L"ab cd"; }));
    // Ctrl+A selects everything; what is typed then replaces it.
    Xdo("key ctrl+a");
    Idle(150);
    Xdo("type --delay 60 x");
    ASSERT_TRUE(PumpUntil([&] { return notes->GetText() == L"x"; })) << notes->GetText().size();

    Click(100, 165);
    ASSERT_TRUE(PumpUntil([&] { return notes->GetEditWnd() == nullptr; }));
    ASSERT_TRUE(PumpUntil(
        [&] { return secret->GetEditWnd() && GetFocus() == secret->GetEditWnd()->GetHWND(); }));
    const HWindow box = secret->GetEditWnd()->GetHWND();
    EXPECT_EQ(SendMessage(box, EM_GETPASSWORDCHAR, 0, 0), L'#');
    Idle(200);
    Xdo("type --delay 60 pw1");
    ASSERT_TRUE(PumpUntil([&] { return secret->GetText() == L"pw1"; }));
    w.Close();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
}

}  // namespace
}  // namespace Korvane::popupstest
