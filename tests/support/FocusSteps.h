// Tab and Shift+Tab with real keys through a window that holds a web page:
// after each key, where the window's focus is and, in the page, which field
// has it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"
#include "ui/core/ZRWindowWnd.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace Korvane::testsupport {

struct FocusStep {
    std::string key;       // as xdotool names it: "Tab", "shift+Tab"
    std::wstring control;  // the window's focused control after it
    std::wstring field;    // the page's focused field; empty: the keys stay with the window
};

// Presses the step's key and waits until the window's focus is on the
// step's control and the keyboard is in the page with `pageFocus` (script
// text naming the page's focused field) saying the step's field, or, for a
// step without a field, with the window itself.
inline ::testing::AssertionResult KeyMovesFocus(ZRWindowImplBase& window, ZRWebBrowser& view,
                                                const std::wstring& pageFocus,
                                                const FocusStep& step, int ms = kLoadedWaitMs) {
    const auto focused = [&] {
        ZRControl* f = window.GetFocusControl();
        return f ? f->GetName() : std::wstring();
    };
    Xdo("key " + step.key);
    const bool there = PumpUntil(
        [&] {
            if (focused() != step.control) return false;
            const bool inPage = platform::GetFocus() == view.GetHostWindow();
            if (step.field.empty()) return !inPage && platform::GetFocus() == window.GetHWND();
            return inPage && EvalScriptText(view, pageFocus) == step.field;
        },
        ms, 50);
    if (there) return ::testing::AssertionSuccess();
    const platform::HWindow keys = platform::GetFocus();
    return ::testing::AssertionFailure()
           << step.key << ": the focus is on " << platform::WideToUtf8(focused())
           << ", the page's on " << platform::WideToUtf8(EvalScriptText(view, pageFocus))
           << ", the keyboard "
           << (keys == view.GetHostWindow() ? "in the page"
               : keys == window.GetHWND()   ? "in the window"
                                            : "elsewhere");
}

}  // namespace Korvane::testsupport
