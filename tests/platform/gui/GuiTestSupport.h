// Shared helpers of the window-system tests: a window class that records the
// messages it receives and lets each test answer some of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/OffscreenInput.h"
#include "platform/gui/Window.h"

namespace gui_test {

using namespace Korvane::platform;

struct Received {
    HWindow window;
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
};

// Messages recorded by RecordingProc; tests clear it as they go.
std::vector<Received>& Log();
// Optional answer per message: return a value to take the message.
using Responder = std::function<std::optional<LResult>(HWindow, std::uint32_t, WParam, LParam)>;
Responder& Respond();

LResult RecordingProc(HWindow window, std::uint32_t message, WParam wParam, LParam lParam);

// Registers a recording class (once per name).
void RegisterRecordingClass(const std::wstring& name, std::uint32_t classStyle = 0);

// Messages of the log with these numbers, in order.
std::vector<Received> Only(std::initializer_list<std::uint32_t> messages);
std::vector<std::uint32_t> Numbers(const std::vector<Received>& items);

class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A visible top-level window of the recording class at (x, y).
    HWindow MakeWindow(int x, int y, int w, int h, std::uint32_t classStyle = 0,
                       std::uint32_t exStyle = 0);
};

}  // namespace gui_test
