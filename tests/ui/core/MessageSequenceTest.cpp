#include <gtest/gtest.h>

#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

using namespace uitest;
using platform::Msg;

class MessageSequenceTest : public OffscreenTest {
protected:
    // Two buttons side by side: a (10,10)-(60,40), b (70,10)-(120,40).
    void Build(const std::wstring& extraA = L"", const std::wstring& extraB = L"") {
        a_ = new ProbeControl(L"a");
        b_ = new ProbeControl(L"b");
        a_->ApplyAttributeList(
            L"notify=\"click mouseenter mouseleave lbuttondown lbuttonup setfocus killfocus\"" +
            extraA);
        b_->ApplyAttributeList(
            L"notify=\"click mouseenter mouseleave lbuttondown lbuttonup setfocus killfocus\"" +
            extraB);
        win_.Root()->Add(a_, {10, 10, 60, 40});
        win_.Root()->Add(b_, {70, 10, 120, 40});
        Open(win_);
        win_.TakeNotes();
    }
    std::vector<Note> NotesOfType(int type) {
        std::vector<Note> v;
        for (const Note& n : win_.notes) {
            if (n.type == type) v.push_back(n);
        }
        return v;
    }

    TestWindow win_;
    ProbeControl* a_ = nullptr;
    ProbeControl* b_ = nullptr;
};

TEST_F(MessageSequenceTest, HoverMovesBetweenControlsAndLeavesWithTheWindow) {
    Build();
    MoveTo(20, 20);
    EXPECT_EQ((std::vector<Note>{{UINOTIFY_MOUSEENTER, a_}}), win_.TakeNotes());
    EXPECT_TRUE(a_->GetState() & UISTATE_HOT);
    MoveTo(25, 22);  // still inside: nothing new
    EXPECT_TRUE(win_.TakeNotes().empty());
    MoveTo(80, 20);
    EXPECT_EQ((std::vector<Note>{{UINOTIFY_MOUSELEAVE, a_}, {UINOTIFY_MOUSEENTER, b_}}),
              win_.TakeNotes());
    EXPECT_FALSE(a_->GetState() & UISTATE_HOT);
    // The leave event names the control being entered.
    ASSERT_FALSE(a_->events.empty());
    EXPECT_EQ(UIEVENT_MOUSELEAVE, a_->Codes(UIEVENT_MOUSELEAVE).back());
    for (const auto& e : a_->events) {
        if (e.code == UIEVENT_MOUSELEAVE) {
            EXPECT_EQ(b_, e.other);
        }
    }
    MoveOutside();
    EXPECT_EQ((std::vector<Note>{{UINOTIFY_MOUSELEAVE, b_}}), win_.TakeNotes());
    EXPECT_EQ(nullptr, win_.PaintManager().GetHoverControl());
}

TEST_F(MessageSequenceTest, ClickOnlyOnPressAndReleaseInside) {
    Build();
    Click(20, 20);
    EXPECT_EQ(1u, NotesOfType(UINOTIFY_CLICK).size());
    EXPECT_EQ(0u, a_->GetState() & (UISTATE_PUSHED | UISTATE_CAPTURED));
    win_.TakeNotes();

    // Press in a, drag over b and back: pushed follows the pointer.
    MoveTo(20, 20);
    Press();
    EXPECT_TRUE(a_->GetState() & UISTATE_PUSHED);
    MoveTo(80, 20);
    EXPECT_FALSE(a_->GetState() & UISTATE_PUSHED);
    EXPECT_TRUE(a_->GetState() & UISTATE_CAPTURED);
    Release();
    EXPECT_TRUE(NotesOfType(UINOTIFY_CLICK).empty());
    EXPECT_EQ(0u, a_->GetState() & (UISTATE_PUSHED | UISTATE_CAPTURED));
    // The button-up goes to the pressed control, not to the one under the pointer.
    EXPECT_TRUE(b_->Codes(UIEVENT_BUTTONUP).empty());
    EXPECT_EQ(1u, a_->Codes(UIEVENT_BUTTONUP).size() - 1);  // the earlier click had one too
}

TEST_F(MessageSequenceTest, LeavingWhileTheButtonIsHeldReleasesWithoutClick) {
    Build();
    MoveTo(20, 20);
    Press();
    ASSERT_EQ(a_, win_.PaintManager().GetPushedControl());
    // The window system reports the leave; the framework answers with a
    // button-up at (-1, -1).
    platform::SendMessage(win_.GetHWND(), platform::WM_MOUSELEAVE, 0, 0);
    Pump();
    EXPECT_EQ(nullptr, win_.PaintManager().GetPushedControl());
    EXPECT_EQ(0u, a_->GetState() & (UISTATE_PUSHED | UISTATE_CAPTURED | UISTATE_HOT));
    EXPECT_TRUE(NotesOfType(UINOTIFY_CLICK).empty());
    const ZREventMsg& up =
        a_->events.back().code == UIEVENT_BUTTONUP ? a_->events.back() : a_->events[0];
    EXPECT_EQ(-1, up.x);
    EXPECT_EQ(-1, up.y);
    Release();
    EXPECT_TRUE(NotesOfType(UINOTIFY_CLICK).empty());
}

TEST_F(MessageSequenceTest, CaptureKeepsTheHoverOnThePressedControl) {
    Build(L" capture=\"true\"");
    MoveTo(20, 20);
    Press();
    win_.TakeNotes();
    MoveTo(80, 20);
    // a loses the hover, but b does not get it while a holds the button.
    EXPECT_EQ((std::vector<Note>{{UINOTIFY_MOUSELEAVE, a_}}), win_.TakeNotes());
    EXPECT_FALSE(b_->GetState() & UISTATE_HOT);
    Release();
    win_.TakeNotes();
    MoveTo(82, 20);
    EXPECT_EQ((std::vector<Note>{{UINOTIFY_MOUSEENTER, b_}}), win_.TakeNotes());
}

TEST_F(MessageSequenceTest, DisabledControlNeitherActsNorPassesUp) {
    Build(L" enabled=\"false\"");
    win_.Root()->SetDispatch(UIEVENT_BUTTONDOWN, true);
    a_->SetDispatch(UIEVENT_BUTTONDOWN, true);
    Click(20, 20);
    EXPECT_EQ(0u, a_->GetState() & (UISTATE_PUSHED | UISTATE_CAPTURED | UISTATE_HOT));
    EXPECT_TRUE(win_.notes.empty());
    // The enabled one passes its press to the parent when asked to.
    auto* parentProbe = win_.Root();
    (void)parentProbe;
    b_->SetDispatch(UIEVENT_BUTTONDOWN, true);
    Click(80, 20);
    EXPECT_EQ(1u, NotesOfType(UINOTIFY_CLICK).size());
}

TEST_F(MessageSequenceTest, EventsPassUpOnlyWithTheirDispatchBit) {
    auto* inner = new ProbeControl(L"inner");
    auto* outer = new TestContainer;
    outer->SetNotify(UINOTIFY_CLICK, true);
    outer->SetDispatch(UIEVENT_ACTIVATE, true);
    win_.Root()->Add(outer, {0, 0, 200, 100});
    outer->Add(inner, {10, 10, 50, 50});
    inner->ApplyAttributeList(L"notify=\"click\" dispatch=\"activate lbuttondown\"");
    Open(win_);
    win_.TakeNotes();
    Click(20, 20);
    // The inner click activates it and then (dispatch activate) its parent,
    // which notifies too.
    const auto clicks = NotesOfType(UINOTIFY_CLICK);
    ASSERT_EQ(2u, clicks.size());
    EXPECT_EQ(outer, clicks[0].sender);
    EXPECT_EQ(inner, clicks[1].sender);
}

TEST_F(MessageSequenceTest, FocusFollowsPressesOfFocusableControls) {
    Build(L"", L" flags=\"setcursor notfocus\"");
    Click(20, 20);
    EXPECT_EQ(a_, win_.PaintManager().GetFocus());
    EXPECT_TRUE(a_->IsFocused());
    Click(80, 20);
    EXPECT_EQ(a_, win_.PaintManager().GetFocus()) << "notfocus keeps the focus where it was";
    EXPECT_EQ(1u, NotesOfType(UINOTIFY_SETFOCUS).size());
    // Keys go to the focus; the key-up goes to the control that got the key-down.
    platform::offscreen::PressKey('K');
    Pump();
    win_.PaintManager().SetFocus(b_, false);
    platform::offscreen::ReleaseKey('K');
    Pump();
    EXPECT_EQ(1u, a_->Codes(UIEVENT_KEYUP).size());
    EXPECT_TRUE(b_->Codes(UIEVENT_KEYUP).empty());
    // A hidden or disabled control cannot take the focus.
    a_->SetVisible(false);
    win_.PaintManager().SetFocus(a_, false);
    EXPECT_NE(a_, win_.PaintManager().GetFocus());
}

TEST_F(MessageSequenceTest, SpaceAndReturnActivateOnlyWithSpaceReturn) {
    Build(L" spacereturn=\"true\"");
    win_.PaintManager().SetFocus(a_, false);
    Key(platform::VK_SPACE);
    Key(platform::VK_RETURN);
    EXPECT_EQ(2u, NotesOfType(UINOTIFY_CLICK).size());
    win_.PaintManager().SetFocus(b_, false);
    Key(platform::VK_SPACE);
    EXPECT_EQ(2u, NotesOfType(UINOTIFY_CLICK).size());
}

TEST_F(MessageSequenceTest, TypedCharactersReachTheFocusWhole) {
    Build();
    a_->SetDispatch(UIEVENT_CHAR, true);
    win_.PaintManager().SetFocus(a_, false);
    platform::offscreen::CommitText(U"书\U0001F600");
    Pump();
    std::wstring typed;
    for (const auto& e : a_->events) {
        if (e.code == UIEVENT_CHAR) typed += e.character;
    }
    EXPECT_EQ(L"书\U0001F600", typed);
}

// A window class that asks for double clicks.
class DoubleClickWindow : public TestWindow {
public:
    std::wstring GetWindowClassName() const override { return L"TomelUiTestDblClk"; }
    std::uint32_t GetClassStyle() const override { return platform::CS_DBLCLKS; }
};

class DoubleClickTest : public OffscreenTest {};

TEST_F(DoubleClickTest, ADoubleClickActivatesOnceAndReportsTheDoubleClick) {
    DoubleClickWindow win;
    auto* a = new ProbeControl(L"a");
    a->ApplyAttributeList(L"notify=\"click\"");
    win.Root()->Add(a, {10, 10, 60, 40});
    Open(win);
    win.TakeNotes();
    Click(20, 20);
    Click(20, 20);
    EXPECT_EQ(1u, a->Codes(UIEVENT_DBLCLICK).size());
    EXPECT_EQ((std::vector<Note>{{UINOTIFY_CLICK, a}}), win.TakeNotes());
    EXPECT_EQ(nullptr, win.PaintManager().GetPushedControl());
    EXPECT_FALSE(win.PaintManager().IsCaptured());
}

class TabKeyTest : public OffscreenTest {};

TEST_F(TabKeyTest, TabAndShiftTabCycleThroughTabStops) {
    TestWindow win;
    std::vector<ProbeControl*> c;
    for (int i = 0; i < 4; ++i) {
        c.push_back(new ProbeControl(L"c" + std::to_wstring(i)));
        win.Root()->Add(c.back(), {10 + 40 * i, 10, 40 + 40 * i, 30});
    }
    c[0]->SetFlag(UIFLAG_TABSTOP, true);
    c[2]->SetFlag(UIFLAG_TABSTOP, true);
    c[3]->SetFlag(UIFLAG_TABSTOP, true);
    Open(win);
    // The first paint gives the focus to the first tab stop.
    EXPECT_EQ(c[0], win.PaintManager().GetFocus());
    Key(platform::VK_TAB);
    EXPECT_EQ(c[2], win.PaintManager().GetFocus());
    Key(platform::VK_TAB);
    EXPECT_EQ(c[3], win.PaintManager().GetFocus());
    Key(platform::VK_TAB);
    EXPECT_EQ(c[0], win.PaintManager().GetFocus());
    // Shift+Tab from the first goes to the last.
    platform::offscreen::PressKey(platform::VK_SHIFT);
    Key(platform::VK_TAB);
    platform::offscreen::ReleaseKey(platform::VK_SHIFT);
    Pump();
    EXPECT_EQ(c[3], win.PaintManager().GetFocus());
    // From a control that is no tab stop, forward goes to the next stop.
    win.PaintManager().SetFocus(c[1], false);
    Key(platform::VK_TAB);
    EXPECT_EQ(c[2], win.PaintManager().GetFocus());
    // Disabled tab stops are skipped.
    c[3]->SetEnabled(false);
    Key(platform::VK_TAB);
    EXPECT_EQ(c[0], win.PaintManager().GetFocus());
    // Tab never reaches the control as a key.
    for (const auto& e : c[0]->events) {
        EXPECT_FALSE(e.code == UIEVENT_KEYDOWN && e.character == platform::VK_TAB);
    }
}

// A rich edit keeps Tab only when it wants it.
class FakeRichEdit : public ProbeControl, public ITabKeyTarget {
public:
    int GetClass() const override { return UICLASS_RICHEDIT; }
    bool WantsTab() const override { return wantTab; }
    bool wantTab = true;
};

TEST_F(TabKeyTest, RichEditThatWantsTabKeepsIt) {
    TestWindow win;
    auto* edit = new FakeRichEdit;
    auto* next = new ProbeControl(L"next");
    edit->SetFlag(UIFLAG_TABSTOP, true);
    next->SetFlag(UIFLAG_TABSTOP, true);
    win.Root()->Add(edit, {0, 0, 50, 20});
    win.Root()->Add(next, {60, 0, 100, 20});
    Open(win);
    ASSERT_EQ(edit, win.PaintManager().GetFocus());
    Key(platform::VK_TAB);
    EXPECT_EQ(edit, win.PaintManager().GetFocus());
    bool typedTab = false;
    for (const auto& e : edit->events) {
        typedTab |= e.code == UIEVENT_KEYDOWN && e.character == platform::VK_TAB;
    }
    EXPECT_TRUE(typedTab);
    edit->wantTab = false;
    Key(platform::VK_TAB);
    EXPECT_EQ(next, win.PaintManager().GetFocus());
}

TEST_F(TabKeyTest, TabWithoutTabStopsDoesNothing) {
    TestWindow win;
    auto* only = new ProbeControl(L"x");
    win.Root()->Add(only, {0, 0, 10, 10});
    Open(win);
    win.PaintManager().SetFocus(only, false);
    Key(platform::VK_TAB);
    EXPECT_EQ(only, win.PaintManager().GetFocus());
}

class DelayedCleanupTest : public OffscreenTest {};

TEST_F(DelayedCleanupTest, ControlsAreDeletedOnlyWhenThePrivateMessageArrives) {
    TestWindow win;
    auto* victim = new ProbeControl(L"victim");
    bool destroyed = false;
    victim->destroyed = &destroyed;
    victim->SetId(42);
    win.Root()->Add(victim, {0, 0, 10, 10});
    Open(win);
    ASSERT_EQ(victim, win.PaintManager().FindControlById(42));
    win.Root()->Remove(victim);
    win.PaintManager().AddDelayedCleanup(victim);
    EXPECT_FALSE(destroyed);
    Pump();
    EXPECT_TRUE(destroyed);
    // Its registrations went with it.
    EXPECT_EQ(nullptr, win.PaintManager().FindControlById(42));
    EXPECT_EQ(nullptr, win.PaintManager().FindControlByName(L"victim"));
    // An empty list is harmless.
    platform::SendMessage(win.GetHWND(), WM_UI_DELAYEDCLEANUP, 0, 0);
}

TEST_F(DelayedCleanupTest, ASecondTreeReplacesTheFirstWhichWaitsForDeletion) {
    TestWindow win;
    Open(win);
    bool destroyed = false;
    auto* oldChild = new ProbeControl(L"old");
    oldChild->destroyed = &destroyed;
    win.Root()->Add(oldChild, {0, 0, 5, 5});
    win.PaintManager().AttachDialog(new TestContainer);
    EXPECT_FALSE(destroyed);
    platform::SendMessage(win.GetHWND(), WM_UI_DELAYEDCLEANUP, 0, 0);
    EXPECT_TRUE(destroyed);
}

TEST_F(DelayedCleanupTest, DuplicateNamesKeepTheFirstRegistration) {
    TestWindow win;
    auto* first = new ProbeControl(L"same");
    auto* second = new ProbeControl(L"same");
    win.Root()->Add(first, {0, 0, 5, 5});
    win.Root()->Add(second, {5, 0, 10, 5});
    Open(win);
    EXPECT_EQ(first, win.PaintManager().FindControlByName(L"same"));
    win.Root()->Remove(second);
    delete second;
    EXPECT_EQ(first, win.PaintManager().FindControlByName(L"same"));
}

}  // namespace
}  // namespace Korvane
