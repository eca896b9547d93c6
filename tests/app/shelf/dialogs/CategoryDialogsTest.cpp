// The category name dialog answered with the keyboard and the pointer, and
// the category manager's buttons with the name dialog and the message boxes
// answered by the test.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shelf/MCSortList.h"
#include "app/shelf/ShelfWorld.h"
#include "app/shelf/dialogs/MCAddSortDlg.h"
#include "app/shelf/dialogs/MCSortMgrDlg.h"
#include "support/OffscreenUi.h"

namespace Korvane {
namespace {

using shelftest::RecordingSync;
using shelftest::ShelfWorld;
namespace off = platform::offscreen;

class CategoryDialogsTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    static void QueueClick(MCShelfDialog& dialog, int id) {
        ZRControl* control = dialog.FindById(id);
        ASSERT_NE(control, nullptr) << id;
        ZRRect window{};
        platform::GetWindowRect(dialog.GetHWND(), &window);
        const ZRRect r = control->GetPos();
        off::MovePointer(
            {window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2});
        off::PressButton(off::Button::Left);
        off::ReleaseButton(off::Button::Left);
    }
    static void QueueText(const std::wstring& text) {
        off::CommitText(std::u32string(text.begin(), text.end()));
    }
    void RunModal(MCShelfDialog& dialog, std::function<void()> answer) {
        ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
        ASSERT_TRUE(dialog.IsBuilt());
        platform::RunOnUiThread([&] {
            platform::UpdateWindow(dialog.GetHWND());
            answer();
        });
        dialog.ShowModal();
    }

    ShelfWorld world_;
};

TEST_F(CategoryDialogsTest, TheNameDialogKeepsTheTrimmedNameOnlyWhenConfirmed) {
    struct Case {
        std::wstring typed;
        int button;  // 0: Return
        std::wstring name;
    };
    const Case cases[] = {
        {L"  玄幻 ", 102, L"玄幻"},
        {L"都市", 0, L"都市"},
        {L"仙侠", 103, L""},
        {L"仙侠", 100, L""},
        // The edit takes twelve characters.
        {std::wstring(64, L'长'), 102, std::wstring(12, L'长')},
    };
    for (const Case& c : cases) {
        MCAddSortDlg dialog;
        RunModal(dialog, [&] {
            EXPECT_EQ(dialog.FindById(kIdAddSortTitle)->GetText(), L"添加分类");
            QueueClick(dialog, 101);
            QueueText(c.typed);
            if (c.button) {
                QueueClick(dialog, c.button);
            } else {
                off::PressKey(platform::VK_RETURN);
                off::ReleaseKey(platform::VK_RETURN);
            }
        });
        EXPECT_EQ(dialog.GetName(), c.name) << c.button;
    }
    MCAddSortDlg rename;
    RunModal(rename, [&] {
        rename.SetTitle(L"重命名分类名称");
        rename.SetText(L"旧名");
        EXPECT_EQ(rename.FindById(kIdAddSortTitle)->GetText(), L"重命名分类名称");
        QueueClick(rename, 102);
    });
    EXPECT_EQ(rename.GetName(), L"旧名");
}

// The manager with the user's answers given in advance.
class ScriptedManager : public MCSortMgrDlg {
public:
    explicit ScriptedManager(IShelfSync& sync) : MCSortMgrDlg(sync, nullptr) {}
    std::vector<std::wstring> names;  // answers of the name dialog, in turn
    std::vector<std::wstring> notices;
    std::vector<std::wstring> asked;

protected:
    void ShowNotice(const std::wstring& text, const std::wstring&) override {
        notices.push_back(text);
    }
    std::wstring AskName(const std::wstring& title, const std::wstring& initial) override {
        asked.push_back(title + L"|" + initial);
        if (names.empty()) return L"";
        std::wstring name = names.front();
        names.erase(names.begin());
        return name;
    }
};

class SortManagerTest : public CategoryDialogsTest {
protected:
    std::vector<std::wstring> Rows(ScriptedManager& dialog) {
        std::vector<std::wstring> rows;
        MCSortList* list = dialog.GetList();
        for (int i = 0; list && i < list->GetCount(); ++i) {
            rows.push_back(list->GetRow(i)->Category().CategoryName + L":" +
                           std::to_wstring(list->GetRow(i)->GetBookCount()));
        }
        return rows;
    }
    RecordingSync sync_;
};

TEST_F(SortManagerTest, ButtonsNeedASelectionAndRefuseWhatTheStoreRefuses) {
    ShelfWorld::AddCategory(L"玄幻", 2);
    ShelfWorld::AddCategory(L"都市", 1);
    ShelfWorld::Save(ShelfWorld::Book(L"1", L"斗罗大陆", L"唐家三少", L"玄幻"));
    ScriptedManager dialog(sync_);
    dialog.names = {L"都市", L"科幻"};
    RunModal(dialog, [&] {
        EXPECT_EQ(Rows(dialog), (std::vector<std::wstring>{L"玄幻:1", L"都市:0"}));
        QueueClick(dialog, 103);  // rename: nothing selected
        QueueClick(dialog, 104);  // delete: nothing selected
        QueueClick(dialog, 105);
        platform::RunOnUiThread([&] {
            dialog.GetList()->SelectRow(0);
            QueueClick(dialog, 104);  // holds a book
            QueueClick(dialog, 103);  // onto 都市: taken
            QueueClick(dialog, 103);  // onto 科幻
            platform::RunOnUiThread([&] { QueueClick(dialog, 107); });
        });
    });
    EXPECT_EQ(dialog.notices,
              (std::vector<std::wstring>{L"请选择一个分类", L"请选择一个分类!", L"请选择一个分类",
                                         L"此分类有书籍，不能删除!",
                                         L"已经有这个名称的分类了，请换一个名称"}));
    EXPECT_EQ(dialog.asked,
              (std::vector<std::wstring>{L"重命名分类名称|玄幻", L"重命名分类名称|玄幻"}));
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_EQ(ShelfWorld::Row(L"1").StoryCategory, L"科幻");
    EXPECT_FALSE(platform::IsWindow(dialog.GetHWND()));
}

TEST_F(SortManagerTest, AddStopsAtSixteenAndMovesKeepTheSelection) {
    for (int i = 0; i < 15; ++i) ShelfWorld::AddCategory(L"c" + std::to_wstring(i), 20 - i);
    ScriptedManager dialog(sync_);
    dialog.names = {L"", L"新分类"};
    RunModal(dialog, [&] {
        QueueClick(dialog, 102);  // cancelled: nothing changes
        QueueClick(dialog, 102);  // the sixteenth
        QueueClick(dialog, 102);  // a seventeenth is refused before the dialog
        platform::RunOnUiThread([&] {
            EXPECT_EQ(dialog.GetList()->GetCount(), 16);
            dialog.GetList()->SelectRow(1);
            QueueClick(dialog, 105);  // up
            platform::RunOnUiThread([&] {
                int at = -1;
                dialog.GetList()->GetSelectedRow(&at);
                EXPECT_EQ(at, 0);
                EXPECT_EQ(dialog.GetList()->GetRow(0)->Category().CategoryName, L"c1");
                EXPECT_TRUE(dialog.FindById(kIdSortMgrUp)->IsEnabled());
                QueueClick(dialog, 100);
            });
        });
    });
    EXPECT_EQ(dialog.asked.size(), 2u);
    EXPECT_EQ(dialog.notices, std::vector<std::wstring>{L"最多只能建16个书架分类"});
    ASSERT_EQ(sync_.categories.size(), 1u);
    EXPECT_EQ(sync_.categories[0].category.CategoryName, L"新分类");
    EXPECT_TRUE(dialog.IsChanged());
}

TEST_F(SortManagerTest, ClosingWithoutAChangeLeavesTheFlagClear) {
    ShelfWorld::AddCategory(L"空", 1);
    ScriptedManager dialog(sync_);
    RunModal(dialog, [&] {
        dialog.GetList()->SelectRow(0);
        QueueClick(dialog, 105);  // the top row up: nothing
        QueueClick(dialog, 106);  // the bottom row down: nothing
        QueueClick(dialog, 107);
    });
    EXPECT_FALSE(dialog.IsChanged());
    EXPECT_TRUE(dialog.notices.empty());
}

}  // namespace
}  // namespace Korvane
