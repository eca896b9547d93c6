// The maintenance windows on the offscreen window system, over folders of
// the test's own: a window is created, painted (which starts its worker)
// and its messages are pumped until its work has ended.
#pragma once

#include <chrono>
#include <thread>

#include "FolderWorld.h"
#include "app/maintenance/MCProgressWnd.h"
#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"

namespace tomel_test {

class WindowWorld : public FolderWorld {
protected:
    void SetUp() override {
        FolderWorld::SetUp();
        ASSERT_TRUE(
            Korvane::platform::InitWindowSystem(Korvane::platform::WindowBackend::Offscreen));
    }
    void TearDown() override {
        Korvane::platform::ShutdownWindowSystem();
        FolderWorld::TearDown();
    }
    // Creates and paints the window, then pumps until its work has ended.
    static bool RunToEnd(Korvane::MCProgressWnd& window, int timeoutMs = 20000) {
        if (!window.CreateOver(nullptr)) return false;
        Paint(window);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!window.IsFinished() && std::chrono::steady_clock::now() < until) {
            Korvane::testsupport::PumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Korvane::testsupport::PumpPending();
        return window.IsFinished();
    }
    // Shown and painted: the first paint tells the window it is ready.
    static void Paint(Korvane::MCLayoutDialog& window) {
        window.ShowWindow(true, false);
        Korvane::platform::UpdateWindow(window.GetHWND());
        Korvane::testsupport::PumpPending();
    }
    static std::wstring TextOf(Korvane::MCLayoutDialog& window, int id) {
        Korvane::ZRControl* control = window.FindById(id);
        return control ? control->GetText() : L"<none>";
    }
};

}  // namespace tomel_test
