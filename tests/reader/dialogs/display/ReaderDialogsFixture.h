// The reader's dialogs on the test's X server: a world with a book to add,
// the reader's window over it and a stand-in for the main window (a window
// of the test published under the main window's class) that records the
// link messages; a dialog is run with steps inside its modal loop, driven
// with xdotool.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/ZRDataShare.h"
#include "database/MCBookDataBase.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowLink.h"
#include "reader/ReaderTestWorld.h"
#include "reader/display/ReaderDisplayFixture.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "shared/dialogs/MCLayoutDialog.h"
#include "shared/link/MCLinkNames.h"
#include "support/RealDisplay.h"

namespace Korvane::readerdialogs {

using testsupport::PumpUntil;
using testsupport::Xdo;

inline const std::wstring kSite = L"fxutf";
inline const std::wstring kBook = L"2001";

inline MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

// Stands in for the main window: records the link messages it is sent.
class FakeMainWindow : public ZRWindowImplBase {
public:
    std::wstring GetWindowClassName() const override { return L"FakeMainWindow"; }
    LResult HandleMessage(std::uint32_t message, WParam wParam, LParam lParam) override {
        if (message >= 2025 && message <= 2059) {
            received.push_back(message);
            return 0;
        }
        return ZRWindowImplBase::HandleMessage(message, wParam, lParam);
    }
    void OnFinalMessage(HWindow) override {}
    std::vector<std::uint32_t> received;
    platform::WindowLinkServer link;
};

class ReaderDialogs : public testing::ReaderWindowFixture {
protected:
    void SetUp() override {
        ReaderWindowFixture::SetUp();
        if (!Started()) return;
        ASSERT_TRUE(testing::FetchBookList(kSite, kBook));
        Db().ClearTable(L"User");
        Db().ExecSQL(L"delete from Category; delete from SyncBook; delete from SyncCategory;");
        for (const wchar_t* name : {L"全部", L"玄幻", L"都市"}) Db().SaveCategoryName(L"", name);
        Db().SetColorType(L"灰白");
        ZRDataShare share;
        if (share.Open()) share.Clear();
        ASSERT_TRUE(main_.Create(nullptr, L"main", 0x06CF0000, 0, 0, 0, 200, 100));
        ASSERT_TRUE(main_.link.Publish(main_.GetHWND(), kMainWindowClass));
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        wnd_->SetBook(kSite, kBook);
        wnd_->SetBookNames(L"测试之书", L"");
        wnd_->SetListMode(true);
        testsupport::Idle(300);
        main_.received.clear();
    }
    // The reader's window goes before the main window's stand-in.
    void TearDown() override {
        CloseWindow();
        main_.link.Close();
        if (main_.GetHWND() && platform::IsWindow(main_.GetHWND())) {
            platform::DestroyWindow(main_.GetHWND());
        }
        EndWindowSystem();
    }

    // The chapter page shown in the colours of the stored scheme, with no
    // colour or picture of the user's: the theme dialog opens on the
    // schemes. `ask` answers the window's questions.
    void ShowChapterInSchemeColours(
        std::function<bool(const std::wstring&, const std::wstring&)> ask) {
        ASSERT_TRUE(PumpUntil([&] { return wnd_->IsStyleReady(); }, testsupport::kLoadedWaitMs));
        wnd_->SetListMode(false);
        Db().SetBkColor(L"");
        Db().SetBkImage(L"");
        Db().SetFontColor(L"");
        wnd_->GetHooks().Ask = std::move(ask);
    }
    // Runs the dialog the reader opens with `open`; `steps` runs inside its
    // modal loop once it shows.
    void RunDialog(const std::function<void()>& open,
                   const std::function<void(MCLayoutDialog&)>& steps) {
        bool ran = false;
        wnd_->GetHooks().DialogShown = [&](ZRWindowImplBase& shown) {
            auto* dialog = dynamic_cast<MCLayoutDialog*>(&shown);
            ASSERT_NE(dialog, nullptr);
            platform::RunOnUiThread([&, dialog] {
                ASSERT_TRUE(
                    PumpUntil([&] { return platform::IsWindowVisible(dialog->GetHWND()); }, 5000));
                testsupport::Idle(300);
                steps(*dialog);
                if (HasFailure() && platform::IsWindow(dialog->GetHWND())) dialog->Close();
                ran = true;
            });
        };
        open();
        wnd_->GetHooks().DialogShown = nullptr;
        EXPECT_TRUE(ran);
    }
    // Clicks the middle of a control of the dialog.
    static void Click(MCLayoutDialog& dialog, int id) {
        ZRControl* control = dialog.FindById(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(control->IsVisible()) << id;
        const ZRRect r = control->GetPos();
        platform::Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        platform::ClientToScreen(dialog.GetHWND(), &p);
        Xdo(testsupport::At(p.x, p.y) + " click 1");
        testsupport::Idle(150);
    }
    static std::string PixelOf(MCLayoutDialog& dialog, int x, int y) {
        platform::Point p{x, y};
        platform::ClientToScreen(dialog.GetHWND(), &p);
        return testsupport::ScreenPixel(p.x, p.y);
    }
    static void Screenshot(const std::string& name) {
        testsupport::Idle(300);
        const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
        testsupport::RunCommand("import -window root " + std::string(out ? out : "/tmp") + "/" +
                                name + ".png 2>/dev/null");
    }
    bool MainReceived(std::vector<std::uint32_t> expected) {
        return PumpUntil([&] { return main_.received == expected; }, testsupport::kLoadedWaitMs);
    }

    FakeMainWindow main_;
};

}  // namespace Korvane::readerdialogs
