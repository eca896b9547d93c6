// The program-update dialog: what it says about the update, and the
// "不再提示此版本" box honoured by both answers and by the close button.
#include <gtest/gtest.h>

#include "WindowWorld.h"
#include "app/updates/MCSoftUpdateDlg.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "platform/core/IniFile.h"

namespace Korvane {
namespace {

namespace off = platform::offscreen;

class SoftUpdateDlgTest : public tomel_test::WindowWorld {
protected:
    static MCUpdateInfo Info(bool beta) {
        MCUpdateInfo info;
        info.Version = L"2.100.0.1";
        info.date = L"2026-12-01";
        info.readme = L"      修复书架排序\r\n      新的阅读主题\r\n";
        info.beta = beta;
        return info;
    }
    static void QueueClick(MCSoftUpdateDlg& dialog, int id) {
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
    static std::wstring Ignored() {
        return platform::IniGetString(GetSettingsIniPath(), L"General", L"IgnoreVersions", L"");
    }
};

TEST_F(SoftUpdateDlgTest, TheTextNamesVersionKindDateAndNotes) {
    const std::wstring release = MCSoftUpdateDlg::ComposeText(Info(false));
    EXPECT_NE(release.find(L"　　版本号: 2.100.0.1\n"), std::wstring::npos);
    EXPECT_NE(release.find(L"　　版本类型: 正式版\n"), std::wstring::npos);
    EXPECT_NE(release.find(L"　　发布日期: 2026-12-01\n"), std::wstring::npos);
    EXPECT_NE(release.find(L"　　更新内容: \n      修复书架排序\n      新的阅读主题\n"),
              std::wstring::npos);
    EXPECT_EQ(release.find(L'\r'), std::wstring::npos);
    EXPECT_NE(MCSoftUpdateDlg::ComposeText(Info(true)).find(L"版本类型: 测试版"),
              std::wstring::npos);

    MCSoftUpdateDlg dialog(Info(true));
    ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
    ASSERT_TRUE(dialog.IsBuilt());
    Paint(dialog);
    EXPECT_EQ(dialog.FindById(2037)->GetText(), MCSoftUpdateDlg::ComposeText(Info(true)));
    platform::DestroyWindow(dialog.GetHWND());
}

TEST_F(SoftUpdateDlgTest, AnswersAndTheIgnoreBox) {
    struct Case {
        bool tick;
        int button;
        bool accepted;
        bool ignored;
    };
    const Case cases[] = {
        {false, 1, true, false},   // 下载新版本
        {false, 2, false, false},  // 不更新
        {true, 2, false, true},    // 不更新, not told again
        {true, 100, false, true},  // the close button answers as 不更新
        {true, 1, true, true},
    };
    for (const Case& c : cases) {
        platform::IniDeleteKey(GetSettingsIniPath(), L"General", L"IgnoreVersions");
        MCSoftUpdateDlg dialog(Info(false));
        ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
        platform::RunOnUiThread([&] {
            platform::UpdateWindow(dialog.GetHWND());
            if (c.tick) QueueClick(dialog, 2038);
            QueueClick(dialog, c.button);
        });
        dialog.ShowModal();
        EXPECT_EQ(dialog.WasAccepted(), c.accepted) << c.button;
        EXPECT_EQ(IsVersionIgnored(L"2.100.0.1"), c.ignored) << c.button;
    }
    // A version already listed is not listed twice.
    MCSoftUpdateDlg dialog(Info(false));
    ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
    platform::RunOnUiThread([&] {
        platform::UpdateWindow(dialog.GetHWND());
        QueueClick(dialog, 2038);
        QueueClick(dialog, 2);
    });
    dialog.ShowModal();
    EXPECT_EQ(Ignored(), L"2.100.0.1");
}

}  // namespace
}  // namespace Korvane
