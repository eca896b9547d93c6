// The rich edit and the animated picture in real GTK windows: keys typed
// through the X server, and repaints asked for by the frame thread.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "support/RealDisplay.h"
#include "ui/hosting/ZRRichEdit.h"
#include "ui/images/ZRPicture.h"
#include "ui/support/HostedTestUtil.h"

namespace Korvane {
namespace {

using testsupport::Idle;
using testsupport::PumpUntil;
using testsupport::Xdo;

class RealWindowTest : public testsupport::RealDisplayTest {
protected:
    static constexpr int kLeft = 200, kTop = 150;
    void TearDown() override {
        // Pictures and their frame threads go before the window system.
        w_.root->RemoveAll();
        if (window_) platform::DestroyWindow(window_);
        testsupport::RealDisplayTest::TearDown();
    }
    void Show(int width = 320, int height = 200) {
        w_.root->SetBkColor(0xFFF0F0F0u);
        window_ = w_.Create(nullptr, L"ui3 display", platform::WS_POPUP | platform::WS_VISIBLE, 0,
                            kLeft, kTop, width, height);
        ASSERT_TRUE(window_);
        ASSERT_TRUE(PumpUntil([&] { return platform::GetWindowSurface(window_) != nullptr; }));
        Idle(200);
    }
    void Add(ZRControl* c, const std::wstring& pos) {
        c->SetAttribute(L"float", L"true");
        c->SetAttribute(L"pos", pos);
        w_.root->Add(c);
        c->Init();
        w_.root->NeedUpdate();
        Idle(100);
    }
    void ClickAt(int x, int y) {
        const std::string at = testsupport::At(kLeft + x, kTop + y);
        Xdo(at);
        Idle(100);
        Xdo(at + " click 1");
        Idle(200);
    }

    ui3test::Ui3Window w_;
    platform::HWindow window_ = nullptr;
};

TEST_F(RealWindowTest, KeysTypedUnderXReachTheRichEdit) {
    Show();
    auto* edit = new ZRRichEdit;
    edit->SetAttribute(L"wantctrlreturn", L"false");
    Add(edit, L"10,10,300,150");
    ClickAt(50, 50);
    ASSERT_TRUE(PumpUntil([&] { return edit->IsFocused(); }));
    Xdo("type --delay 30 ab");
    Xdo("key Return");
    Xdo("type --delay 30 c");
    EXPECT_TRUE(PumpUntil([&] { return edit->GetText() == L"ab\nc"; }))
        << platform::WideToUtf8(edit->GetText());
    w_.heard.clear();
    Xdo("key ctrl+Return BackSpace");
    EXPECT_TRUE(PumpUntil([&] { return edit->GetText() == L"ab\n"; }));
    EXPECT_EQ(w_.HeardTypes(), std::vector<int>{UINOTIFY_CTRLRETURN});
    // Tab is typed into it, once, while it wants tabs.
    Xdo("key Tab");
    EXPECT_TRUE(PumpUntil([&] { return edit->GetText() == L"ab\n\t"; }));
    Idle(200);
    EXPECT_EQ(edit->GetText(), L"ab\n\t");
    EXPECT_TRUE(edit->IsFocused());
}

TEST_F(RealWindowTest, FrameThreadRepaintsReachTheWindow) {
    Show();
    auto* picture = new ZRPicture;
    Add(picture, L"10,10,50,30");
    const auto bytes = ui3test::ReadFixture("three-frames.gif");
    ASSERT_TRUE(picture->LoadFromMemory(bytes.data(), bytes.size()));
    // Frame 0 is red, frame 2 puts blue at image (3, 3): window (16, 16).
    for (std::uint32_t colour : {0xFF0000FFu, 0xFFFF0000u}) {
        EXPECT_TRUE(PumpUntil([&] {
            const platform::Bitmap* s = platform::GetWindowSurface(window_);
            return s && s->GetPixel(16, 16) == colour;
        })) << std::hex
            << colour;
    }
}

}  // namespace
}  // namespace Korvane
