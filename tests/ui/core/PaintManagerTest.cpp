#include <gtest/gtest.h>

#include "ui/support/UiTestWindow.h"

namespace Korvane {
namespace {

using namespace uitest;
using namespace platform;

class PaintManagerTest : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        a_ = new ProbeControl(L"a");
        a_->SetId(11);
        b_ = new ProbeControl(L"b");
        b_->SetId(12);
        win_.Root()->Add(a_, {10, 10, 60, 40});
        win_.Root()->Add(b_, {70, 10, 120, 40});
        h_ = Open(win_);
        win_.TakeNotes();
    }
    TestWindow win_;
    ProbeControl* a_ = nullptr;
    ProbeControl* b_ = nullptr;
    HWindow h_ = nullptr;
};

TEST_F(PaintManagerTest, RegistryFindsControlsByIdNameAndPoint) {
    ZRPaintManager& pm = win_.PaintManager();
    EXPECT_EQ(a_, pm.FindControlById(11));
    EXPECT_EQ(b_, pm.FindControlByName(L"b"));
    EXPECT_EQ(nullptr, pm.FindControlById(0));
    EXPECT_EQ(a_, pm.FindControlAt(10, 10));
    EXPECT_EQ(win_.root, pm.FindControlAt(65, 20));
    // A control added later is registered by the container.
    auto* late = new ProbeControl(L"late");
    late->SetId(13);
    win_.Root()->Add(late, {0, 100, 10, 110});
    EXPECT_EQ(late, pm.FindControlById(13));
    EXPECT_EQ(&pm, late->GetManager());
    // Later controls over earlier ones are found first.
    auto* cover = new ProbeControl(L"cover");
    win_.Root()->Add(cover, {0, 0, 30, 30});
    EXPECT_EQ(cover, pm.FindControlAt(15, 15));
    cover->SetVisible(false);
    EXPECT_EQ(a_, pm.FindControlAt(15, 15));
    ZRPaintManager bare;
    EXPECT_EQ(nullptr, bare.FindControlById(11));
    EXPECT_EQ(nullptr, bare.FindControlAt(1, 1));
}

TEST_F(PaintManagerTest, NotifiersAndFilters) {
    ZRPaintManager& pm = win_.PaintManager();
    EXPECT_FALSE(pm.AddNotifier(&win_)) << "already registered";
    const int initsBefore = win_.Root()->initCount;

    struct Late : INotify {
        std::vector<int> got;
        void Notify(ZRNotifyMsg& m) override { got.push_back(m.type); }
    } late;
    bool added = false;
    win_.onNotify = [&](ZRNotifyMsg&) {
        if (!added) {
            added = true;
            pm.AddNotifier(&late);
        }
    };
    MoveTo(30, 30);
    pm.SendNotifyEvent(a_, 40, 1, 2);
    EXPECT_EQ(std::vector<int>{40}, late.got) << "added during delivery, still served";
    EXPECT_EQ(initsBefore + 1, win_.Root()->initCount);
    EXPECT_EQ(30, win_.lastMsg.mouseX);  // the last mouse position, in client coordinates
    EXPECT_EQ(1u, win_.lastMsg.wParam);

    struct Filter : IMessageFilterUI {
        int seen = 0;
        bool take = false;
        LResult MessageHandler(std::uint32_t message, WParam, LParam, bool& handled) override {
            if (message == WM_NCHITTEST) {
                ++seen;
                handled = take;
            }
            return 77;
        }
    } first, second;
    first.take = false;
    second.take = true;
    EXPECT_TRUE(pm.AddMessageFilter(&first));
    EXPECT_TRUE(pm.AddMessageFilter(&second));
    EXPECT_FALSE(pm.AddMessageFilter(&first));
    EXPECT_EQ(77, SendMessage(h_, WM_NCHITTEST, 0, MakeLParam(kLeft + 5, kTop + 5)));
    EXPECT_EQ(1, first.seen);
    EXPECT_EQ(1, second.seen);
    EXPECT_TRUE(pm.RemoveMessageFilter(&second));
    EXPECT_FALSE(pm.RemoveMessageFilter(&second));
    EXPECT_NE(77, SendMessage(h_, WM_NCHITTEST, 0, MakeLParam(kLeft + 5, kTop + 5)));
    // Filters and listeners on this stack go before the window does.
    pm.RemoveMessageFilter(&first);
    DestroyWindow(h_);
}

TEST_F(PaintManagerTest, RightButtonAndContextMenu) {
    a_->ApplyAttributeList(L"notify=\"rbuttondown contextmenu\"");
    MoveTo(20, 20);
    offscreen::PressButton(offscreen::Button::Right);
    Pump();
    EXPECT_EQ(a_, win_.PaintManager().GetFocus()) << "a right press focuses whatever the flags";
    Point screen{kLeft + 20, kTop + 20};
    SendMessage(h_, WM_CONTEXTMENU, reinterpret_cast<WParam>(h_), LParamFromPoint(screen));
    offscreen::ReleaseButton(offscreen::Button::Right);
    Pump();
    const auto menus = a_->Codes(UIEVENT_CONTEXTMENU);
    ASSERT_EQ(1u, menus.size());
    for (const auto& e : a_->events) {
        if (e.code == UIEVENT_CONTEXTMENU) {
            EXPECT_EQ(reinterpret_cast<LParam>(a_), e.lParam);
        }
    }
    EXPECT_EQ((std::vector<Note>{{UINOTIFY_RBUTTONDOWN, a_}, {UINOTIFY_CONTEXTMENU, a_}}),
              win_.TakeNotes());
    // A second context menu without a right press reaches nobody.
    SendMessage(h_, WM_CONTEXTMENU, 0, LParamFromPoint(screen));
    EXPECT_EQ(1u, a_->Codes(UIEVENT_CONTEXTMENU).size());
}

TEST_F(PaintManagerTest, WheelGoesToTheControlUnderThePointer) {
    a_->SetDispatch(UIEVENT_SCROLLWHEEL, true);
    MoveTo(20, 20);
    offscreen::TurnWheel(-120);
    Pump();
    offscreen::TurnWheel(120);
    Pump();
    std::vector<WParam> dirs;
    for (const auto& e : a_->events) {
        if (e.code == UIEVENT_SCROLLWHEEL) {
            dirs.push_back(e.wParam);
            EXPECT_EQ(a_, e.other);
        }
    }
    EXPECT_EQ((std::vector<WParam>{1, 0}), dirs);
    // Passed up to the parent on its dispatch bit: the parent is no probe,
    // but the event reached the base handler without harm.
}

TEST_F(PaintManagerTest, SetCursorOnlyForControlsThatAskForIt) {
    b_->SetFlag(UIFLAG_SETCURSOR, true);
    MoveTo(20, 20);
    EXPECT_TRUE(a_->Codes(UIEVENT_SETCURSOR).empty());
    MoveTo(80, 20);
    EXPECT_FALSE(b_->Codes(UIEVENT_SETCURSOR).empty());
    EXPECT_EQ(IDC_ARROW, GetStandardCursorId(GetCursor()));
}

TEST_F(PaintManagerTest, MinMaxInfo) {
    MinMaxInfo info;
    info.maxPosition = {-4, -4};
    info.maxTrackSize = {5000, 5000};
    win_.PaintManager().SetMinInfo(200, 0);
    SendMessage(h_, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    EXPECT_EQ(200, info.minTrackSize.x);
    EXPECT_EQ(5000, info.maxTrackSize.x);
    EXPECT_EQ(4 + GetWorkArea(h_).Height(), info.maxTrackSize.y);
    win_.PaintManager().SetMaxInfo(800, 600);
    SendMessage(h_, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&info));
    EXPECT_EQ(800, info.maxTrackSize.x);
    EXPECT_EQ(600, info.maxTrackSize.y);
}

TEST_F(PaintManagerTest, FontsAttributeListsAndOptionGroups) {
    ZRPaintManager& pm = win_.PaintManager();
    ZRFontInfo* big = pm.AddFont(L"微软雅黑", L"big", 18, true, false, false);
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->bold);
    ZRFontInfo* again = pm.AddFont(L"Arial", L"big", 9, false, false, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(big, pm.GetFont(L"big")) << "a key keeps its first font";
    EXPECT_EQ(pm.GetDefaultFont(), pm.GetFont(L"unknown"));
    EXPECT_EQ(pm.GetDefaultFont(), pm.GetFont(L""));
    EXPECT_TRUE(pm.GetFontByName(L"big"));

    pm.AddDefaultAttributeList(L"Button", L"height=\"30\"");
    pm.AddDefaultAttributeList(L"Button", L"height=\"32\"");
    EXPECT_EQ(L"height=\"32\"", pm.GetDefaultAttributeList(L"Button"));
    pm.RemoveDefaultAttributeList(L"Button");
    EXPECT_EQ(L"", pm.GetDefaultAttributeList(L"Button"));

    EXPECT_TRUE(pm.AddOptionGroup(1, a_));
    EXPECT_FALSE(pm.AddOptionGroup(1, a_));
    EXPECT_TRUE(pm.AddOptionGroup(1, b_));
    EXPECT_EQ(nullptr, pm.GetSelectedOption(1));
    b_->SetState(UISTATE_SELECTED);
    EXPECT_EQ(b_, pm.GetSelectedOption(1));
    pm.RemoveOptionGroup(1, b_);
    EXPECT_EQ(1u, pm.GetOptionGroup(1)->size());
    EXPECT_EQ(nullptr, pm.GetOptionGroup(2));
    EXPECT_EQ(nullptr, pm.GetSelectedOption(2));
}

// A native child window hosted by a control.
class ChildWindow : public ZRWindowWnd {
public:
    std::wstring GetWindowClassName() const override { return L"TomelUiTestChild"; }
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message == WM_COMMAND + 0x2000) return 99;
        return ZRWindowWnd::HandleMessage(message, wParam, lParam);
    }
};

TEST_F(PaintManagerTest, NativeChildrenFocusAndReflection) {
    ChildWindow child;
    const HWindow c = child.Create(h_, L"", WS_CHILD | WS_VISIBLE, 0, 70, 10, 50, 30);
    ASSERT_TRUE(c);
    b_->SetNativeWindow(c);
    EXPECT_EQ(b_, win_.PaintManager().FindControlByWindow(c));
    win_.PaintManager().SetFocus(a_, false);
    // The focus moves from the window to the child: its control takes the focus.
    SendMessage(h_, WM_KILLFOCUS, reinterpret_cast<WParam>(c), 0);
    EXPECT_EQ(b_, win_.PaintManager().GetFocus());
    // Commands from the child are reflected to it.
    EXPECT_EQ(99, SendMessage(h_, WM_COMMAND, 1, reinterpret_cast<LParam>(c)));
    DestroyWindow(c);
}

// A control hosting an in-place object.
class FakeHost : public ProbeControl, public IAcceleratorTranslator {
public:
    void* GetInterface(int id) override {
        return id == UICLASS_ACTIVEX ? this : ProbeControl::GetInterface(id);
    }
    void TranslateAccelerator(const Msg& msg) override {
        offered.push_back(msg.message == WM_CHAR ? -1 : static_cast<int>(msg.wParam));
    }
    std::vector<int> offered;
};

TEST_F(PaintManagerTest, FocusedHostedObjectsSeeKeysFirstExceptFour) {
    ChildWindow child;
    const HWindow c = child.Create(h_, L"", WS_CHILD | WS_VISIBLE, 0, 70, 50, 50, 30);
    auto* host = new FakeHost;
    host->SetFlag(UIFLAG_TABSTOP, true);
    a_->SetFlag(UIFLAG_TABSTOP, true);
    win_.Root()->Add(host, {70, 50, 120, 80});
    host->SetNativeWindow(c);
    platform::SetFocus(c);
    Pump();
    ASSERT_EQ(host, win_.PaintManager().GetFocus());
    host->offered.clear();  // every message of the window is offered, not keys only
    const auto send = [&](std::uint32_t message, int key) {
        Msg msg;
        msg.window = c;
        msg.message = message;
        msg.wParam = static_cast<WParam>(key);
        return ZRPaintManager::TranslateMessage(msg);
    };
    EXPECT_FALSE(send(WM_KEYDOWN, 'A'));
    EXPECT_FALSE(send(WM_KEYDOWN, VK_RETURN));
    EXPECT_FALSE(send(WM_KEYUP, VK_BACK));
    EXPECT_FALSE(send(WM_KEYDOWN, VK_NEXT));
    EXPECT_FALSE(send(WM_CHAR, 'a'));
    EXPECT_EQ((std::vector<int>{'A', -1}), host->offered);
    // Tab in the hosted window moves the framework focus and is consumed.
    EXPECT_TRUE(send(WM_KEYDOWN, VK_TAB));
    EXPECT_EQ(a_, win_.PaintManager().GetFocus());
    // Not the focus control any more: nothing is offered.
    EXPECT_FALSE(send(WM_KEYDOWN, 'B'));
    EXPECT_EQ(3u, host->offered.size());  // the Tab itself was offered before it moved the focus
    DestroyWindow(c);
}

}  // namespace
}  // namespace Korvane
