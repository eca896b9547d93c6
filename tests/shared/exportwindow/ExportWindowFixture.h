// The export window on a real X server, shared by the main program's and the
// reader's tests: the message loop run while a test waits, a fixture that
// starts the window system (or skips without a display) and closes what a
// test left open, and the user's moves: open a book's window, click a control,
// take a screenshot.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ExportTestWorld.h"
#include "platform/gui/Window.h"
#include "shared/exportwindow/MCExportWnd.h"

namespace Korvane::exportwindowtest {

inline void Pump() {
    platform::Msg msg;
    for (int guard = 0; guard < 10000 && platform::PeekMessage(&msg, true); ++guard) {
        if (!ZRPaintManager::TranslateMessage(msg)) platform::DispatchMessage(msg);
    }
}

// Pumps messages until `done` holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class ExportWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        exporttest::World();
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) {
            GTEST_SKIP() << "no display";
        }
    }
    void TearDown() override {
        while (!GetExportWindows().empty()) {
            platform::DestroyWindow(GetExportWindows().back()->GetHWND());
            Pump();
        }
        Pump();
        platform::ShutdownWindowSystem();
    }

    // Opens a new window for the book of the "hand" site and waits for its
    // first paint; null when no new window opened.
    static MCExportWnd* Open(const std::wstring& storyId,
                             const MCExportLayout& layout = kMainExportLayout) {
        const size_t before = GetExportWindows().size();
        OpenExportWindow(storyId, L"hand", nullptr, layout);
        if (GetExportWindows().size() != before + 1) return nullptr;
        MCExportWnd* window = GetExportWindows().back();
        PumpUntil([&] {
            ZRControl* edit = Id(window, kIdExportFolderEdit);
            return edit && !edit->GetText().empty();
        });
        return window;
    }
    static ZRControl* Id(MCExportWnd* window, int id) { return window->FindControlById(id); }
    // A click of the mouse in the middle of the control.
    static void Click(MCExportWnd* window, int id) {
        ZRControl* control = Id(window, id);
        ASSERT_NE(control, nullptr) << id;
        const ZRRect r = control->GetPos();
        const platform::LParam at = ((r.left + r.right) / 2) | (((r.top + r.bottom) / 2) << 16);
        platform::SendMessage(window->GetHWND(), platform::WM_MOUSEMOVE, 0, at);
        platform::SendMessage(window->GetHWND(), platform::WM_LBUTTONDOWN, platform::MK_LBUTTON,
                              at);
        platform::SendMessage(window->GetHWND(), platform::WM_LBUTTONUP, 0, at);
        Pump();
    }
    // The screen into the test's artefacts folder, after the window has
    // painted what changed.
    static void Screenshot(const std::string& name) {
        for (int i = 0; i < 20; ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::filesystem::create_directories(TOMEL_ARTEFACTS_DIR);
        exporttest::RunCommand("import -window root " +
                               exporttest::Quote(std::string(TOMEL_ARTEFACTS_DIR) + "/" + name) +
                               " 2>&1");
    }
    static bool Finished(MCExportWnd* window) { return Id(window, kIdExportDone)->IsVisible(); }
};

}  // namespace Korvane::exportwindowtest
