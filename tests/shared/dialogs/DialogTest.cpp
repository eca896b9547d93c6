// The message box and the two confirmations on the offscreen window system:
// built from their layouts, answered with the pointer as a user would.
#include <gtest/gtest.h>

#include <functional>

#include "shared/dialogs/MCDelBookTipWnd.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/dialogs/MCQuitDownloadTipWnd.h"
#include "support/OffscreenUi.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

class DialogTest : public testsupport::OffscreenUiTest<0, 0> {
protected:
    // Clicks the middle of the dialog's control of that id. The input is
    // queued: the dialog's own loop handles it.
    static void QueueClick(MCTipDialog& dialog, int id) {
        ZRControl* control = dialog.FindById(id);
        ASSERT_NE(control, nullptr) << id;
        ZRRect window{};
        platform::GetWindowRect(dialog.GetHWND(), &window);
        const ZRRect r = control->GetPos();
        platform::offscreen::MovePointer(
            {window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2});
        platform::offscreen::PressButton(platform::offscreen::Button::Left);
        platform::offscreen::ReleaseButton(platform::offscreen::Button::Left);
    }
    // Runs the dialog modal; `answer` runs inside its loop and queues the
    // user's clicks.
    void RunModal(MCTipDialog& dialog, std::function<void()> answer) {
        ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
        ASSERT_TRUE(dialog.IsBuilt());
        platform::RunOnUiThread([&] {
            // Painted (and so laid out) before the user clicks.
            platform::UpdateWindow(dialog.GetHWND());
            answer();
        });
        dialog.ShowModal();
    }
};

TEST_F(DialogTest, MessageBoxIsBuiltAtItsSizeCentredWithItsTexts) {
    MCMsgDlg dialog;
    ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
    ASSERT_TRUE(dialog.IsBuilt());
    ZRRect r{};
    platform::GetWindowRect(dialog.GetHWND(), &r);
    EXPECT_EQ(r.Width(), 391);
    EXPECT_EQ(r.Height(), 174);
    const ZRRect work = platform::GetWorkArea(dialog.GetHWND());
    EXPECT_LE(std::abs((r.left - work.left) - (work.right - r.right)), 1);
    EXPECT_EQ(platform::GetWindowStyle(dialog.GetHWND()) & 0x00C00000u, 0u);  // no caption
    EXPECT_EQ(dialog.FindById(kIdMsgTitle)->GetText(), L"提示");
    dialog.SetTitle(L"文件夹清理提醒");
    dialog.SetText(L"你确定要删除全部缓存文件吗？");
    EXPECT_EQ(dialog.FindById(kIdMsgTitle)->GetText(), L"文件夹清理提醒");
    EXPECT_EQ(dialog.FindById(kIdMsgText)->GetText(), L"你确定要删除全部缓存文件吗？");
    platform::DestroyWindow(dialog.GetHWND());
}

TEST_F(DialogTest, OnlyOkSetsTheFlagAndEveryButtonEndsTheModalLoop) {
    struct Case {
        int button;
        bool ok;
    };
    for (const Case c : {Case{102, true}, Case{103, false}, Case{100, false}}) {
        MCMsgDlg dialog;
        RunModal(dialog, [&] { QueueClick(dialog, c.button); });
        EXPECT_EQ(dialog.WasConfirmed(), c.ok) << c.button;
        EXPECT_FALSE(platform::IsWindow(dialog.GetHWND())) << c.button;
    }
}

// News that asks nothing: the OK button alone.
TEST_F(DialogTest, NewsHasOnlyTheOkButton) {
    MCMsgDlg dialog;
    RunModal(dialog, [&] {
        dialog.ShowAsNews();
        platform::UpdateWindow(dialog.GetHWND());
        EXPECT_FALSE(dialog.FindById(kDlgCancelButton)->IsVisible());
        EXPECT_TRUE(dialog.FindById(kDlgOkButton)->IsVisible());
        QueueClick(dialog, 102);
    });
    EXPECT_TRUE(dialog.WasConfirmed());
}

TEST_F(DialogTest, DeleteConfirmationNamesTheBookAndReadsItsCheckBox) {
    struct Case {
        bool untick;
        int button;
        bool ok;
        bool deleteFiles;
    };
    const Case cases[] = {
        {false, 102, true, true},    // as the layout sets it: the files go too
        {true, 102, true, false},    // cleared: only the shelf entry
        {false, 103, false, false},  // cancelled
        {false, 100, false, false},
    };
    for (const Case& c : cases) {
        MCDelBookTipWnd dialog;
        RunModal(dialog, [&] {
            dialog.SetBookName(L"斗罗大陆");
            EXPECT_EQ(dialog.FindById(kIdDelBookText)->GetText(),
                      L"您确定要删除当前的书籍《斗罗大陆》吗？");
            if (c.untick) QueueClick(dialog, 104);
            QueueClick(dialog, c.button);
        });
        EXPECT_EQ(dialog.WasConfirmed(), c.ok);
        EXPECT_EQ(dialog.WasConfirmed() && dialog.DeleteFilesChosen(), c.deleteFiles);
    }
}

TEST_F(DialogTest, QuitQuestionRemembersTheChoiceOnlyWhenConfirmed) {
    struct Case {
        bool tick;
        int button;
        bool ok;
        bool remember;
    };
    const Case cases[] = {
        {true, 102, true, true},
        {false, 102, true, false},
        {true, 103, false, false},
        {true, 100, false, false},
    };
    for (const Case& c : cases) {
        MCQuitDownloadTipWnd dialog;
        RunModal(dialog, [&] {
            if (c.tick) QueueClick(dialog, 101);
            QueueClick(dialog, c.button);
        });
        EXPECT_EQ(dialog.WasConfirmed(), c.ok);
        EXPECT_EQ(dialog.RememberChosen(), c.remember);
    }
}

}  // namespace
}  // namespace Korvane
