// An offscreen window that hosts one control tree, for the container and
// scroll-bar tests that go through the paint manager: real timers, capture,
// mouse, keys and wheel injected on the offscreen window system.
#pragma once

#include <gtest/gtest.h>

#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "ui/ZRPaintManager.h"
#include "ui/ZRWindowWnd.h"

namespace Korvane::containertest {

class HostWindow : public ZRWindowImplBase {
public:
    explicit HostWindow(ZRControl* rootControl) : root(rootControl) {}
    std::wstring GetWindowClassName() const override { return L"TomelContainerTestWindow"; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool&) override {
        paintManager.Init(window_);
        paintManager.AttachDialog(root);
        paintManager.AddNotifier(this);
        return 0;
    }
    HWindow Handle() const { return window_; }
    ZRControl* root;
};

class OffscreenWindowTest : public ::testing::Test {
public:
    static constexpr int kLeft = 200, kTop = 150;

protected:
    void SetUp() override {
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Offscreen));
        platform::offscreen::SetAutoAdvance(false);
    }
    void TearDown() override {
        if (window_) {
            platform::DestroyWindow(window_->Handle());
            Pump();
            window_.reset();
        }
        platform::ShutdownWindowSystem();
    }

    // Opens a window of the given client size around `root` (owned by the
    // window's paint manager from then on) and paints it once.
    HostWindow& Open(ZRControl* root, int width, int height) {
        window_ = std::make_unique<HostWindow>(root);
        window_->Create(nullptr, L"containers", platform::WS_POPUP | platform::WS_VISIBLE, 0, kLeft, kTop, width,
                        height);
        Pump();
        return *window_;
    }
    static void Pump() {
        platform::Msg msg;
        for (int guard = 0; guard < 10000 && platform::PeekMessage(&msg, true); ++guard) {
            if (!ZRPaintManager::TranslateMessage(msg)) platform::DispatchMessage(msg);
        }
    }
    static void Advance(std::uint32_t ms) {
        platform::offscreen::AdvanceTime(ms);
        Pump();
    }
    static void MoveTo(int x, int y) {
        platform::offscreen::MovePointer({kLeft + x, kTop + y});
        Pump();
    }
    static void Press() {
        platform::offscreen::PressButton(platform::offscreen::Button::Left);
        Pump();
    }
    static void Release() {
        platform::offscreen::ReleaseButton(platform::offscreen::Button::Left);
        Pump();
    }
    static void Key(int vk) {
        platform::offscreen::PressKey(vk);
        Pump();
        platform::offscreen::ReleaseKey(vk);
        Pump();
    }
    static void Wheel(int delta) {
        platform::offscreen::TurnWheel(delta);
        Pump();
    }

    std::unique_ptr<HostWindow> window_;
};

}  // namespace Korvane::containertest
