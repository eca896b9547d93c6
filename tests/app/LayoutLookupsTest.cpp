// Every window of the main program built from its layout resource with the
// look-up audit on: each control its code looks up by type must be in the
// layout and of that type. A control renamed, dropped or retyped in a layout
// fails here with the window, the control and the classes named.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SiteTestWorld.h"
#include "app/MCMainFeature.h"
#include "app/ZRTomelWnd.h"
#include "app/downloads/MCAdvertWnd.h"
#include "app/downloads/MCDownloadTipWnd.h"
#include "app/maintenance/MCCacheTipWnd.h"
#include "app/maintenance/MCProgressWnd.h"
#include "app/preferences/MCSettingsDlg.h"
#include "app/shelf/IShelfSync.h"
#include "app/shelf/dialogs/MCAddSortDlg.h"
#include "app/shelf/dialogs/MCSortMgrDlg.h"
#include "app/shelf/popups/MCBookTipWnd.h"
#include "app/shelf/popups/MCCommentDlg.h"
#include "app/shelf/popups/MCSyncTipWnd.h"
#include "app/shelf/popups/MCUpdateTipWnd.h"
#include "app/updates/MCSoftUpdateDlg.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "shared/dialogs/MCDelBookTipWnd.h"
#include "shared/dialogs/MCMsgDlg.h"
#include "shared/dialogs/MCQuitDownloadTipWnd.h"
#include "shared/exportwindow/MCExportWnd.h"
#include "support/OffscreenUi.h"
#include "ui/controls/ZRButton.h"
#include "ui/controls/ZROption.h"
#include "ui/core/ZRLookupAudit.h"

namespace Korvane {
namespace {

namespace p = platform;
using testing::World;

// The progress window's layouts without a worker behind them.
class IdleProgressWnd : public MCProgressWnd {
public:
    explicit IdleProgressWnd(const char* layout) : MCProgressWnd(layout, L"%d%%", L"done") {}
    std::wstring GetWindowClassName() const override { return L"IdleProgressWnd"; }
};

class LayoutLookupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        World().Reset();
        ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
        ZRLookupAudit::Take();
        ZRLookupAudit::SetEnabled(true);
    }
    void TearDown() override {
        ZRLookupAudit::SetEnabled(false);
        testsupport::PumpPending();
        p::ShutdownWindowSystem();
    }
    // Shows the window so that its first paint runs, then destroys it; the
    // misses of its look-ups, described.
    std::vector<std::wstring> Run(HWindow window) {
        EXPECT_NE(window, nullptr);
        if (!window) return {};
        p::ShowWindow(window, p::SW_SHOWNOACTIVATE);
        for (int i = 0; i < 5; ++i) testsupport::PumpPending();
        if (p::IsWindow(window)) p::DestroyWindow(window);
        testsupport::PumpPending();
        std::vector<std::wstring> misses;
        for (const ZRLookupMiss& miss : ZRLookupAudit::Take()) misses.push_back(miss.Describe());
        return misses;
    }
};

TEST_F(LayoutLookupsTest, TheMainWindowWithEveryFeatureFindsItsControls) {
    auto* window = new ZRTomelWnd();
    AttachMainFeatures(window->Features());
    const HWindow handle = window->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000,
                                          0, 0, 0, 1024, 680);
    EXPECT_EQ(Run(handle), std::vector<std::wstring>{});
}

TEST_F(LayoutLookupsTest, TheDialogsAndPopUpsFindTheirControls) {
    MCNoShelfSync noSync;
    struct Window {
        const char* name;
        std::function<HWindow()> make;
    };
    // Dialogs live on the stack of their callers; pop-ups delete themselves.
    std::vector<std::unique_ptr<ZRWindowImplBase>> kept;
    auto dialog = [&](auto* made) {
        kept.emplace_back(made);
        return made->CreateOver(nullptr);
    };
    const std::vector<Window> windows = {
        {"Msg", [&] { return dialog(new MCMsgDlg); }},
        {"DelBookTip", [&] { return dialog(new MCDelBookTipWnd); }},
        {"QuitDownloadTip", [&] { return dialog(new MCQuitDownloadTipWnd); }},
        {"AddSort", [&] { return dialog(new MCAddSortDlg); }},
        {"SortMgr", [&] { return dialog(new MCSortMgrDlg(noSync, nullptr)); }},
        {"Comment", [&] { return dialog(new MCCommentDlg); }},
        {"CacheTip", [&] { return dialog(new MCCacheTipWnd); }},
        {"ClearCache", [&] { return dialog(new IdleProgressWnd("ClearCache")); }},
        {"MoveBookData", [&] { return dialog(new IdleProgressWnd("MoveBookData")); }},
        {"SoftUpdate", [&] { return dialog(new MCSoftUpdateDlg(MCUpdateInfo{})); }},
        {"Settings",
         [&] {
             auto* settings = new MCSettingsDlg(nullptr);
             kept.emplace_back(settings);
             return settings->CreateModal();
         }},
        {"AdvertWnd", [] { return (new MCAdvertWnd)->CreateHidden(); }},
        {"BookTip", [] { return (new MCBookTipWnd)->CreateFor(nullptr); }},
        {"SyncTip", [] { return (new MCSyncTipWnd)->CreateFor(nullptr); }},
        {"PopupForm", [] { return (new MCUpdateTipWnd)->CreateHidden(); }},
        {"DownloadTip",
         [] { return (new MCDownloadTipWnd(L"fxutf", L"2001"))->CreateAtCorner(nullptr); }},
        {"Exprot",
         [] {
             OpenExportWindow(L"2001", L"fxutf", nullptr);
             return GetExportWindows().empty() ? nullptr : GetExportWindows().back()->GetHWND();
         }},
    };
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        EXPECT_EQ(Run(window.make()), std::vector<std::wstring>{});
    }
}

// The audit itself: a missing and a mistyped control are named.
TEST_F(LayoutLookupsTest, AMissingOrMistypedControlIsNamed) {
    MCMsgDlg dialog;
    ASSERT_NE(dialog.CreateOver(nullptr), nullptr);
    EXPECT_EQ(dialog.FindControl<ZROption>(4242), nullptr);
    EXPECT_EQ(dialog.FindControl<ZROption>(100), nullptr);  // the close button
    EXPECT_NE(dialog.FindControl<ZRButton>(100), nullptr);
    const std::vector<ZRLookupMiss> misses = ZRLookupAudit::Take();
    ASSERT_EQ(misses.size(), 2u);
    EXPECT_EQ(misses[0].control, L"id 4242");
    EXPECT_EQ(misses[0].foundClass, -1);
    EXPECT_EQ(misses[1].control, L"id 100");
    EXPECT_EQ(misses[1].wantedClass, UICLASS_OPTION);
    EXPECT_EQ(misses[1].foundClass, UICLASS_BUTTON);
    EXPECT_NE(misses[1].Describe().find(L"found class"), std::wstring::npos);
    p::DestroyWindow(dialog.GetHWND());
}

}  // namespace
}  // namespace Korvane
