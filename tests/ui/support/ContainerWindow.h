// An offscreen window that hosts one control tree, for the container and
// scroll-bar tests that go through the paint manager: real timers, capture,
// mouse, keys and wheel injected on the offscreen window system.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"

namespace Korvane::containertest {

class HostWindow : public testsupport::RootWindow<ZRControl> {
public:
    explicit HostWindow(ZRControl* rootControl)
        : RootWindow(rootControl, L"TomelContainerTestWindow") {}
};

class OffscreenWindowTest : public testsupport::OffscreenUiTest<200, 150> {
protected:
    void TearDown() override {
        if (window_) {
            platform::DestroyWindow(window_->Handle());
            Pump();
            window_.reset();
        }
        OffscreenUiTest::TearDown();
    }

    // Opens a window of the given client size around `root` (owned by the
    // window's paint manager from then on) and paints it once.
    HostWindow& Open(ZRControl* root, int width, int height) {
        window_ = std::make_unique<HostWindow>(root);
        window_->Create(nullptr, L"containers", platform::WS_POPUP | platform::WS_VISIBLE, 0, kLeft,
                        kTop, width, height);
        Pump();
        return *window_;
    }

    std::unique_ptr<HostWindow> window_;
};

}  // namespace Korvane::containertest
