// The main window with its search box, as the search box's display tests
// open it: a fresh world, the window system, the sync and search features
// (and what a test adds), shown once the search box's drop-down is made.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "SiteTestWorld.h"
#include "app/MCFeatureHost.h"
#include "app/MCMainLayout.h"
#include "app/ZRTomelWnd.h"
#include "app/search/MCSearchFeature.h"
#include "app/sync/MCSyncFeature.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/RealDisplay.h"
#include "support/WindowManager.h"

namespace Korvane::testing {

// The one window manager of the test program, started with the first test
// that asks for it: a manager started again on the same server could miss
// the main window, and a second one beside the first does not start.
inline testsupport::WindowManager& SearchWindowManager() {
    static testsupport::WindowManager manager;
    return manager;
}

class SearchWindow {
protected:
    // Shows the window `width` wide; `more` adds features before it is made.
    void OpenSearchWindow(int width, const std::function<void(MCFeatureHost&)>& more = {}) {
        World().Reset();
        ASSERT_TRUE(platform::InitWindowSystem(platform::WindowBackend::Gtk));
        window_ = new ZRTomelWnd();
        MCFeatureHost& host = window_->Features();
        sync_ = &host.Add<MCSyncFeature>();
        search_ = &host.Add<MCSearchFeature>(*sync_);
        if (more) more(host);
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                                  width, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        ASSERT_TRUE(
            testsupport::PumpUntil([&] { return search_->SuggestionList() != nullptr; }, 10000));
    }
    void CloseSearchWindow() {
        if (handle_ && platform::IsWindow(handle_)) platform::DestroyWindow(handle_);
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }

    ZRControl* Edit() { return window_->FindControlById(kIdSearchEdit); }
    // The search box's native box has the keyboard, in the main window.
    bool BoxHasFocus() {
        const HWindow focus = platform::GetFocus();
        return focus && platform::IsChild(handle_, focus);
    }
    // A real click at the middle of `control`, shown in `window`.
    static void ClickControl(HWindow window, ZRControl* control) {
        const ZRRect pos = control->GetPos();
        platform::Point at{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2};
        platform::ClientToScreen(window, &at);
        testsupport::Xdo(testsupport::At(at.x, at.y) + " click 1");
    }

    ZRTomelWnd* window_ = nullptr;
    HWindow handle_ = nullptr;
    MCSyncFeature* sync_ = nullptr;
    MCSearchFeature* search_ = nullptr;
};

}  // namespace Korvane::testing
