// The edit control and its native text box on the offscreen window system.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/NativeEdit.h"
#include "ui/controls/ZRCombo.h"
#include "ui/controls/ZREdit.h"
#include "ui/controls/ZRMenu.h"
#include "ui/support/EditTestSupport.h"

namespace Korvane::popupstest {
namespace {

using namespace platform;

constexpr ZRRect kEditRect{20, 30, 220, 60};

class EditTest : public PopupsTest {
protected:
    ZREdit* AddEdit(HostWindow& w, const std::wstring& attributes = L"",
                    const ZRRect& rect = kEditRect) {
        auto* edit = new ZREdit;
        edit->SetName(L"edit");
        if (!attributes.empty()) edit->ApplyAttributeList(attributes);
        w.root->Put(edit, rect);
        return edit;
    }
    // Opens the box with a click in the middle of the edit.
    HWindow OpenBox(HostWindow& w, ZREdit* edit) {
        const ZRRect r = edit->GetPos();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        (void)w;
        return edit->GetEditWnd() ? edit->GetEditWnd()->GetHWND() : nullptr;
    }
    static std::pair<int, int> Selection(HWindow box) {
        const auto packed = static_cast<std::uintptr_t>(SendMessage(box, EM_GETSEL, 0, 0));
        return {LoWord(packed), HiWord(packed)};
    }
    static std::wstring BoxText(HWindow box) {
        std::wstring buf(256, L'\0');
        auto n = SendMessage(box, WM_GETTEXT, buf.size(), reinterpret_cast<LParam>(buf.data()));
        buf.resize(static_cast<std::size_t>(n));
        return buf;
    }
};

TEST(PopupControlsTest, ClassAndInterfaceIds) {
    struct Case {
        std::unique_ptr<ZRControl> control;
        int classId;
        std::vector<int> answers;
    };
    Case cases[] = {
        {std::make_unique<ZREdit>(), UICLASS_EDIT, {8, 4, 1}},
        {std::make_unique<ZRCombo>(), UICLASS_COMBO, {16, 4, 1}},
        {std::make_unique<ZRComboElement>(), UICLASS_COMBOELEMENT, {4, 5, 6, 9, 17, 1}},
        {std::make_unique<ZRMenu>(), UICLASS_MENU, {2, 4, 1}},
        {std::make_unique<ZRMenuElement>(), UICLASS_MENUELEMENT, {3, 4, 5, 6, 9, 1}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.classId);
        EXPECT_EQ(c.control->GetClass(), c.classId);
        for (int id = 1; id <= 21; ++id) {
            const bool expected =
                std::find(c.answers.begin(), c.answers.end(), id) != c.answers.end();
            EXPECT_EQ(c.control->GetInterface(id) != nullptr, expected) << "interface " << id;
        }
    }
    // Edits and combo items take part in tab focus; an edit shows its own cursor.
    EXPECT_TRUE(ZREdit().HasFlag(UIFLAG_TABSTOP));
    EXPECT_TRUE(ZREdit().HasFlag(UIFLAG_SETCURSOR));
    EXPECT_TRUE(ZRComboElement().HasFlag(UIFLAG_TABSTOP));
}

TEST_F(EditTest, ClickOpensTheBoxOverTheTextAreaWithTheTextSelectedAndFocused) {
    HostWindow w;
    Open(w);
    ZREdit* edit = AddEdit(w, L"text=\"hello\" normaltextpadding=\"4,2,6,3\"");
    HWindow box = OpenBox(w, edit);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetClassName(box), L"ZREditWnd");
    EXPECT_EQ(GetParent(box), w.GetHWND());
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(GetFocus(), box);
    Rect r;
    GetWindowRect(box, &r);
    EXPECT_EQ(r, (Rect{kLeft + 24, kTop + 32, kLeft + 214, kTop + 57}));
    EXPECT_EQ(BoxText(box), L"hello");
    EXPECT_EQ(Selection(box), std::make_pair(0, 5));
    EXPECT_EQ(SendMessage(box, EM_GETLIMITTEXT, 0, 0), 255);
    EXPECT_EQ(SendMessage(box, EM_GETMODIFY, 0, 0), 0);
    // A second press on the open edit keeps the same box.
    SendMessage(box, EM_SETSEL, 1, 1);
    ZREventMsg again;
    again.code = UIEVENT_BUTTONDOWN;
    edit->OnLButtonDown(again);
    EXPECT_EQ(edit->GetEditWnd()->GetHWND(), box);
    EXPECT_EQ(Selection(box), std::make_pair(0, 5));
}

TEST_F(EditTest, TypingNotifiesEachChangeThenReturnUpDownAndLosingTheFocus) {
    HostWindow w;
    Open(w);
    ZREdit* edit = AddEdit(w);
    HWindow box = OpenBox(w, edit);
    ASSERT_NE(box, nullptr);
    w.Take();
    Type(U"abc");
    std::vector<Heard> heard = w.Take({UINOTIFY_TEXTCHANGED, UINOTIFY_RETURN, UINOTIFY_KILLFOCUS});
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].senderText, L"a");
    EXPECT_EQ(heard[1].senderText, L"ab");
    EXPECT_EQ(heard[2].senderText, L"abc");
    for (const Heard& h : heard) EXPECT_EQ(h.sender, edit);

    Key(VK_RETURN);
    Key(VK_UP);
    Key(VK_DOWN);
    EXPECT_EQ(w.Take({UINOTIFY_TEXTCHANGED, UINOTIFY_RETURN, UINOTIFY_UP, UINOTIFY_DOWN}),
              (std::vector<Heard>{{UINOTIFY_RETURN, edit, 0, 0},
                                  {UINOTIFY_UP, edit, 0, 0},
                                  {UINOTIFY_DOWN, edit, 0, 0}}));
    EXPECT_EQ(edit->GetText(), L"abc");

    // A click elsewhere in the window: 8 with the window that takes the
    // focus, then the box is gone and the control paints its text again.
    Click(300, 200);
    EXPECT_EQ(
        w.Take({UINOTIFY_KILLFOCUS}),
        (std::vector<Heard>{{UINOTIFY_KILLFOCUS, edit, reinterpret_cast<WParam>(w.GetHWND()), 0}}));
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(edit->GetEditWnd(), nullptr);
    EXPECT_EQ(edit->GetText(), L"abc");
}

TEST_F(EditTest, EditingKeysOfTheBox) {
    HostWindow w;
    Open(w);
    ZREdit* edit = AddEdit(w, L"text=\"wxyz\"");
    HWindow box = OpenBox(w, edit);
    ASSERT_NE(box, nullptr);
    Key(VK_END);
    Type(U"\b");
    EXPECT_EQ(edit->GetText(), L"wxy");
    Key(VK_HOME);
    Key(VK_DELETE);
    EXPECT_EQ(edit->GetText(), L"xy");
    // Ctrl+A selects everything; typing replaces it.
    Type(U"\x01");
    EXPECT_EQ(Selection(box), std::make_pair(0, 2));
    Type(U"q");
    EXPECT_EQ(edit->GetText(), L"q");
}

TEST_F(EditTest, CaretAndSelectionKeys) {
    struct Case {
        std::vector<int> keys;  // VK_SHIFT is held for the keys after it
        std::pair<int, int> selection;
        std::u32string typed;
        std::wstring text;
    };
    const Case cases[] = {
        {{VK_HOME}, {0, 0}, U"_", L"_abcd"},
        {{VK_END, VK_LEFT}, {3, 3}, U"_", L"abc_d"},
        {{VK_HOME, VK_RIGHT, VK_RIGHT}, {2, 2}, U"_", L"ab_cd"},
        // All text is selected when the box opens: Left and Right collapse it.
        {{VK_LEFT}, {0, 0}, U"_", L"_abcd"},
        {{VK_RIGHT}, {4, 4}, U"_", L"abcd_"},
        {{VK_HOME, VK_RIGHT, VK_SHIFT, VK_RIGHT, VK_RIGHT}, {1, 3}, U"_", L"a_d"},
        {{VK_END, VK_SHIFT, VK_LEFT, VK_HOME}, {0, 4}, U"", L"abcd"},
        {{VK_HOME, VK_LEFT, VK_LEFT}, {0, 0}, U"", L"abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "case with " << c.keys.size() << " keys, typed " << c.typed.size());
        HostWindow w;
        Open(w);
        ZREdit* edit = AddEdit(w, L"text=\"abcd\"");
        HWindow box = OpenBox(w, edit);
        ASSERT_NE(box, nullptr);
        bool shift = false;
        for (int vk : c.keys) {
            if (vk == VK_SHIFT) {
                offscreen::PressKey(VK_LSHIFT);
                Pump();
                shift = true;
                continue;
            }
            Key(vk);
        }
        EXPECT_EQ(Selection(box), c.selection);
        if (shift) {
            offscreen::ReleaseKey(VK_LSHIFT);
            Pump();
        }
        Type(c.typed);
        EXPECT_EQ(edit->GetText(), c.text);
        DestroyWindow(w.GetHWND());
    }
}

struct LimitCase {
    const wchar_t* attributes;
    std::u32string typed;
    std::wstring expected;
};

class EditLimitTest : public EditTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(EditLimitTest, TypedTextIsLimitedAndFiltered) {
    HostWindow w;
    Open(w);
    ZREdit* edit = AddEdit(w, GetParam().attributes);
    ASSERT_NE(OpenBox(w, edit), nullptr);
    Type(GetParam().typed);
    EXPECT_EQ(edit->GetText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditLimitTest,
    ::testing::Values(LimitCase{L"maxchar=\"2\"", U"abc", L"ab"},
                      LimitCase{L"numberonly=\"true\"", U"a1b2", L"12"},
                      LimitCase{L"numberonly=\"true\" maxchar=\"3\"", U"12345", L"123"},
                      // Limits count UTF-16 units: a character outside the
                      // 16-bit range takes two.
                      LimitCase{L"maxchar=\"3\"", U"\U0001F600\U0001F600", L"\U0001F600"},
                      LimitCase{L"maxchar=\"2\"", U"\U0001F600x", L"\U0001F600"},
                      // Return does not reach a single-line box; tabs neither.
                      LimitCase{L"", U"a\tb", L"ab"},
                      LimitCase{L"readonly=\"true\"", U"abc", L""}));

TEST_F(EditTest, RightPressAndDoubleClickOpenTheBoxToo) {
    for (int code : {UIEVENT_RBUTTONDOWN, UIEVENT_DBLCLICK}) {
        SCOPED_TRACE(code);
        HostWindow w;
        Open(w);
        ZREdit* edit = AddEdit(w, L"text=\"abc\"");
        edit->SetFocus();
        ZREventMsg e;
        e.code = code;
        e.x = 50;
        e.y = 40;
        edit->HandleEvent(e);
        ASSERT_NE(edit->GetEditWnd(), nullptr);
        EXPECT_EQ(Selection(edit->GetEditWnd()->GetHWND()), std::make_pair(0, 3));
        DestroyWindow(w.GetHWND());
    }
}

TEST_F(EditTest, DisabledOrUnfocusedEditOpensNothing) {
    HostWindow w;
    Open(w);
    ZREdit* disabled = AddEdit(w, L"enabled=\"false\"");
    OpenBox(w, disabled);
    EXPECT_EQ(disabled->GetEditWnd(), nullptr);

    ZREdit* unfocused = AddEdit(w, L"", {20, 100, 220, 130});
    ZREventMsg press;
    press.code = UIEVENT_BUTTONDOWN;
    unfocused->OnLButtonDown(press);
    EXPECT_EQ(unfocused->GetEditWnd(), nullptr);
}

// StartEditing opens the box without a press: focused, its text selected,
// so that what is typed replaces it; asked again it keeps the same box. A
// disabled edit, and one whose window is not shown yet (showing it would
// take the keyboard from the box), open nothing.
TEST_F(EditTest, StartEditingOpensTheBoxAtOnceWithItsTextSelected) {
    HostWindow w;
    Open(w);
    ZREdit* edit = AddEdit(w, L"text=\"旧名字\"");
    ASSERT_TRUE(edit->StartEditing());
    ASSERT_NE(edit->GetEditWnd(), nullptr);
    const HWindow box = edit->GetEditWnd()->GetHWND();
    EXPECT_EQ(GetFocus(), box);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(Selection(box), std::make_pair(0, 3));
    SendMessage(box, EM_SETSEL, 1, 1);
    EXPECT_TRUE(edit->StartEditing());
    Pump();
    ASSERT_NE(edit->GetEditWnd(), nullptr);
    EXPECT_EQ(edit->GetEditWnd()->GetHWND(), box);
    EXPECT_EQ(Selection(box), std::make_pair(0, 3));
    Type(U"新");
    EXPECT_EQ(edit->GetText(), L"新");

    ZREdit* disabled = AddEdit(w, L"enabled=\"false\"", {20, 100, 220, 130});
    EXPECT_FALSE(disabled->StartEditing());
    EXPECT_EQ(disabled->GetEditWnd(), nullptr);
    EXPECT_EQ(GetFocus(), box);

    HostWindow hidden;
    ASSERT_NE(hidden.Create(nullptr, L"hidden", WS_POPUP, 0, kLeft, kTop, 400, 300), nullptr);
    ZREdit* early = AddEdit(hidden);
    EXPECT_FALSE(early->StartEditing());
    EXPECT_EQ(early->GetEditWnd(), nullptr);
    DestroyWindow(hidden.GetHWND());
}

TEST_F(EditTest, SettingsFlowIntoTheOpenBoxAndTextBack) {
    HostWindow w;
    Open(w);
    ZREdit* edit = AddEdit(w, L"password=\"true\" passwordchar=\"#\"");
    HWindow box = OpenBox(w, edit);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(SendMessage(box, EM_GETPASSWORDCHAR, 0, 0), L'#');
    edit->SetAttribute(L"passwordchar", L"@");
    EXPECT_EQ(SendMessage(box, EM_GETPASSWORDCHAR, 0, 0), L'@');
    edit->SetAttribute(L"maxchar", L"7");
    EXPECT_EQ(SendMessage(box, EM_GETLIMITTEXT, 0, 0), 7);
    edit->SetAttribute(L"readonly", L"true");
    Type(U"x");
    EXPECT_EQ(edit->GetText(), L"");
    w.Take();
    edit->SetText(L"set");
    EXPECT_EQ(BoxText(box), L"set");
    EXPECT_EQ(w.Take({UINOTIFY_TEXTCHANGED}),
              (std::vector<Heard>{{UINOTIFY_TEXTCHANGED, edit, 0, 0}}));
    EXPECT_EQ(edit->GetText(), L"set");

    // Moving the edit moves the box.
    w.root->SetPos(w.root->GetPos());
    edit->SetPos({50, 60, 150, 90});
    Rect r;
    GetWindowRect(box, &r);
    EXPECT_EQ(r, (Rect{kLeft + 50, kTop + 60, kLeft + 150, kTop + 90}));
}

TEST_F(EditTest, BoxColoursComeFromTheEdit) {
    // A box asks its window with WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC while
    // read-only; either reaches the edit.
    struct Case {
        const wchar_t* attributes;
        std::uint32_t ask;
        std::uint32_t back;
        std::uint32_t text;
    };
    const Case cases[] = {
        {L"", WM_CTLCOLOREDIT, 0xFFFFFFFFu, 0xFF000000u},
        {L"nativebkcolor=\"#ffffffff\"", WM_CTLCOLOREDIT, 0xFFFFFFFFu, 0xFF000000u},
        {L"nativebkcolor=\"#FF102030\" normaltextcolor=\"#FF405060\"", WM_CTLCOLOREDIT, 0xFF102030u,
         0xFF405060u},
        // The box's colours are opaque whatever alpha the layout wrote.
        {L"nativebkcolor=\"102030\" normaltextcolor=\"#00405060\"", WM_CTLCOLOREDIT, 0xFF102030u,
         0xFF405060u},
        {L"readonly=\"true\" nativebkcolor=\"#FF15181C\" normaltextcolor=\"#FFC9CED6\"",
         WM_CTLCOLORSTATIC, 0xFF15181Cu, 0xFFC9CED6u},
        {L"readonly=\"true\"", WM_CTLCOLORSTATIC, 0xFFFFFFFFu, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::string(c.attributes, c.attributes + std::wcslen(c.attributes)));
        HostWindow w;
        Open(w);
        ZREdit* edit = AddEdit(w, c.attributes);
        HWindow box = OpenBox(w, edit);
        ASSERT_NE(box, nullptr);
        EditColors colors;
        colors.backColor = 0;
        colors.textColor = 0;
        EXPECT_NE(SendMessage(w.GetHWND(), c.ask, reinterpret_cast<WParam>(&colors),
                              reinterpret_cast<LParam>(box)),
                  0);
        EXPECT_EQ(colors.backColor, c.back);
        EXPECT_EQ(colors.textColor, c.text);
        EXPECT_TRUE(colors.transparentText);
        DestroyWindow(w.GetHWND());
    }
}

// Paints a lone edit and returns its pixels.
std::vector<std::uint32_t> PaintEdit(const std::wstring& attributes) {
    ZREdit edit;
    edit.ApplyAttributeList(attributes);
    edit.SetPos({0, 0, 120, 24});
    auto bitmap = Bitmap::Create(120, 24);
    DeviceContext dc(*bitmap);
    dc.ClearRect({0, 0, 120, 24}, 0xFFFFFFFFu);
    edit.DoPaint(dc, {0, 0, 120, 24});
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 120; ++x) pixels.push_back(bitmap->GetPixel(x, y));
    }
    return pixels;
}

TEST_F(EditTest, ClosedPasswordEditPaintsMaskCharactersOnly) {
    const auto masked =
        PaintEdit(L"password=\"true\" text=\"secret\" normaltextcolor=\"#FF000000\"");
    const auto stars = PaintEdit(L"text=\"******\" normaltextcolor=\"#FF000000\"");
    const auto plain = PaintEdit(L"text=\"secret\" normaltextcolor=\"#FF000000\"");
    EXPECT_EQ(masked, stars);
    EXPECT_NE(masked, plain);
    const auto hashes = PaintEdit(
        L"password=\"true\" passwordchar=\"#\" text=\"abc\" normaltextcolor=\"#FF000000\"");
    EXPECT_EQ(hashes, PaintEdit(L"text=\"###\" normaltextcolor=\"#FF000000\""));
}

TEST_F(EditTest, DeletingTheEditWhileItsBoxIsOpenIsSafe) {
    HostWindow w;
    Open(w);
    ZREdit* edit = AddEdit(w);
    HWindow box = OpenBox(w, edit);
    ASSERT_NE(box, nullptr);
    w.root->Remove(edit);  // deletes it: the root destroys what it removes
    EXPECT_FALSE(IsWindow(box));
    Pump();
    Type(U"x");  // nowhere to go
}

TEST_F(EditTest, DeletingTheEditFromItsOwnNotificationIsSafe) {
    for (int type : {UINOTIFY_RETURN, UINOTIFY_TEXTCHANGED, UINOTIFY_KILLFOCUS, UINOTIFY_DOWN}) {
        SCOPED_TRACE(type);
        HostWindow w;
        Open(w);
        ZREdit* edit = AddEdit(w);
        HWindow box = OpenBox(w, edit);
        ASSERT_NE(box, nullptr);
        bool deleted = false;
        w.onNotify = [&](ZRNotifyMsg& msg) {
            if (msg.type == type && msg.sender == edit && !deleted) {
                deleted = true;
                w.root->Remove(edit);
            }
        };
        if (type == UINOTIFY_RETURN) Key(VK_RETURN);
        if (type == UINOTIFY_TEXTCHANGED) Type(U"a");
        if (type == UINOTIFY_DOWN) Key(VK_DOWN);
        if (type == UINOTIFY_KILLFOCUS) Click(300, 200);
        Pump();
        EXPECT_TRUE(deleted);
        EXPECT_FALSE(IsWindow(box));
        w.onNotify = nullptr;
        DestroyWindow(w.GetHWND());
    }
}

TEST_F(EditTest, ClosingTheWindowWithAnOpenBoxClearsTheEdit) {
    auto* w = new HostWindow;
    Open(*w);
    ZREdit* edit = AddEdit(*w);
    HWindow box = OpenBox(*w, edit);
    ASSERT_NE(box, nullptr);
    DestroyWindow(w->GetHWND());
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(edit->GetEditWnd(), nullptr);
    delete w;
}

}  // namespace
}  // namespace Korvane::popupstest
