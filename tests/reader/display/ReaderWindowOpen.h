// The reader's window as the program opens it: created with its title and
// style, put where it was last, and waited for until its layout is built.
#pragma once

#include "reader/window/ZRTomelReaderWnd.h"
#include "support/RealDisplay.h"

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

}  // namespace Korvane::testing
