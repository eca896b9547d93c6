// The message loop of a display test, run until a condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/gui/Window.h"

namespace gui_display_test {

// Dispatches what arrives until `done` holds or `limit` has passed; whether
// it holds.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    using namespace Korvane::platform;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        Msg msg;
        while (PeekMessage(&msg, true)) DispatchMessage(msg);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

}  // namespace gui_display_test
