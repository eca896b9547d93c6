// The framework on the offscreen window system: a window whose paint manager
// hosts one control tree, and a fixture that starts the window system
// without automatic time and injects pointer, key and wheel input.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRWindowWnd.h"

namespace Korvane::testsupport {

// A window whose paint manager takes `root` (and owns it from then on) and
// hears its notifications. A test's own window: the test drives its paint
// manager directly.
template <class Root>
class RootWindow : public ZRWindowImplBase {
public:
    using ZRWindowImplBase::PaintManager;
    RootWindow(Root* rootControl, std::wstring className)
        : root(rootControl), className_(std::move(className)) {}
    std::wstring GetWindowClassName() const override { return className_; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool&) override {
        PaintManager().Init(window_);
        BeforeAttach();
        PaintManager().AttachDialog(root);
        PaintManager().AddNotifier(this);
        return 0;
    }
    HWindow Handle() const { return window_; }

    Root* root;

protected:
    // Runs after the paint manager has its window, before the root comes.
    virtual void BeforeAttach() {}

private:
    std::wstring className_;
};

// Dispatches what is pending, through the framework's pre-translation. A
// quit message ends it and is posted again for the loop that waits for it.
inline void PumpPending() {
    platform::Msg msg;
    for (int guard = 0; guard < 10000 && platform::PeekMessage(&msg, true); ++guard) {
        if (msg.message == platform::WM_QUIT) {
            platform::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (!ZRPaintManager::TranslateMessage(msg)) platform::DispatchMessage(msg);
    }
}

// The offscreen window system for one test; input at screen points or in the
// client coordinates of a window whose client area starts at (Left, Top).
template <int Left, int Top>
class OffscreenUiTest : public ::testing::Test {
public:
    static constexpr int kLeft = Left, kTop = Top;

protected:
    void SetUp() override {
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
        platform::offscreen::SetAutoAdvance(false);
    }
    void TearDown() override { platform::ShutdownWindowSystem(); }

    static void Pump() { PumpPending(); }
    static void Advance(std::uint32_t ms) {
        platform::offscreen::AdvanceTime(ms);
        Pump();
    }
    static void MoveToScreen(int x, int y) {
        platform::offscreen::MovePointer({x, y});
        Pump();
    }
    static void MoveTo(int x, int y) { MoveToScreen(kLeft + x, kTop + y); }
    static void Press(platform::offscreen::Button b = platform::offscreen::Button::Left) {
        platform::offscreen::PressButton(b);
        Pump();
    }
    static void Release(platform::offscreen::Button b = platform::offscreen::Button::Left) {
        platform::offscreen::ReleaseButton(b);
        Pump();
    }
    static void ClickScreen(int x, int y,
                            platform::offscreen::Button b = platform::offscreen::Button::Left) {
        MoveToScreen(x, y);
        Press(b);
        Release(b);
    }
    static void Click(int x, int y,
                      platform::offscreen::Button b = platform::offscreen::Button::Left) {
        ClickScreen(kLeft + x, kTop + y, b);
    }
    static void Key(int vk) {
        platform::offscreen::PressKey(vk);
        Pump();
        platform::offscreen::ReleaseKey(vk);
        Pump();
    }
    // A key pressed while a modifier (VK_LCONTROL, VK_LSHIFT) is held.
    static void Chord(int modifier, int vk) {
        platform::offscreen::PressKey(modifier);
        Pump();
        Key(vk);
        platform::offscreen::ReleaseKey(modifier);
        Pump();
    }
    static void Wheel(int delta) {
        platform::offscreen::TurnWheel(delta);
        Pump();
    }
};

}  // namespace Korvane::testsupport
