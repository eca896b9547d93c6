// The common ground of the reader's display tests: a fresh world, the window
// system on the test's X server and the reading pages in place; the reader's
// window opened as the program opens it, and closed again.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/Window.h"
#include "reader/ReaderTestWorld.h"
#include "reader/window/ZRTomelReaderWnd.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"

namespace Korvane::testing {

// The new window, initialised; null when it could not be created or did
// not finish its layout within a bound that holds on a loaded machine.
inline ZRTomelReaderWnd* OpenReaderWindow() {
    auto* wnd = new ZRTomelReaderWnd;
    if (!wnd->Create(nullptr, L"Vellora阅读器", 0x06CF0000, 0, platform::CW_USEDEFAULT,
                     platform::CW_USEDEFAULT, platform::CW_USEDEFAULT, platform::CW_USEDEFAULT)) {
        delete wnd;
        return nullptr;
    }
    wnd->RestoreWindowPos();
    if (!testsupport::PumpUntil([&] { return wnd->IsInitialised(); }, testsupport::kLoadedWaitMs)) {
        platform::DestroyWindow(wnd->GetHWND());
        return nullptr;
    }
    return wnd;
}

// A fresh world, the window system and the reading pages; the test is
// skipped where there is no display. The window system is shut down after.
class ReaderDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        World().Reset();
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        InstallReadingPages();
        PointerToTheMiddle();
    }
    void TearDown() override { EndWindowSystem(); }

    // The start above went through: a fixture's own start goes on.
    static bool Started() { return !IsSkipped() && !HasFatalFailure(); }
    // Without a window manager the X server gives the keys to the window
    // under the pointer. Each test starts with the pointer where a new
    // server has it, in the middle of the screen (over the reader's window
    // and its dialogs), not where an earlier test's click left it.
    static void PointerToTheMiddle() {
        testsupport::Xdo(testsupport::At(platform::GetSystemMetrics(platform::SM_CXSCREEN) / 2,
                                         platform::GetSystemMetrics(platform::SM_CYSCREEN) / 2));
    }
    static void EndWindowSystem() {
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }
};

// The same with the reader's window: opened on request, destroyed at the end
// when it is still there.
class ReaderWindowFixture : public ReaderDisplay {
protected:
    void TearDown() override {
        CloseWindow();
        ReaderDisplay::TearDown();
    }

    // The window in read mode, the other modes at their defaults.
    void OpenWindow() {
        ReaderModes() = MCReaderModes{};
        ReaderModes().ReadMode = true;
        wnd_ = OpenReaderWindow();
        ASSERT_NE(wnd_, nullptr);
        window_ = wnd_->GetHWND();
    }
    void CloseWindow() {
        if (window_ && platform::IsWindow(window_)) {
            platform::DestroyWindow(window_);
            testsupport::Idle(50);
        }
    }
    // Runs script text in the page through its global eval and gives the
    // value as text.
    std::wstring Eval(const std::wstring& script) {
        return testsupport::EvalScriptText(*wnd_->GetView(), script);
    }

    ZRTomelReaderWnd* wnd_ = nullptr;  // frees itself with its window
    platform::HWindow window_ = nullptr;
};

}  // namespace Korvane::testing
