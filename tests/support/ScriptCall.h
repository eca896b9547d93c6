// Calling a page function from a test and waiting for its answer while the
// window system runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/RealDisplay.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace Korvane::testsupport {

struct ScriptAnswer {
    bool arrived = false;
    std::int32_t result = 1;  // the call's result once it has arrived
    ZRScriptValue value;
};

// Calls `name` with `texts` and waits up to `ms` for the answer. The answer
// is kept on the heap, shared with the callback: a call that answers after
// the wait has given up (a slow page, a navigation in between) writes into
// it and not into a caller's finished stack frame. Null when the call could
// not start.
inline std::shared_ptr<const ScriptAnswer> CallScriptAndWait(ZRWebBrowser& browser,
                                                             const std::wstring& name,
                                                             const std::vector<std::wstring>& texts,
                                                             int ms = 5000) {
    auto answer = std::make_shared<ScriptAnswer>();
    const std::int32_t started =
        browser.CallScriptFunction(name, texts, [answer](std::int32_t r, const ZRScriptValue& v) {
            answer->result = r;
            answer->value = v;
            answer->arrived = true;
        });
    if (started != UI_S_OK) return nullptr;
    PumpUntil([&] { return answer->arrived; }, ms);
    return answer;
}

// Runs script text through the page's global eval and gives its value as
// text; empty when no answer came.
inline std::wstring EvalScriptText(ZRWebBrowser& browser, const std::wstring& script,
                                   int ms = 5000) {
    const auto answer = CallScriptAndWait(browser, L"eval", {script}, ms);
    return answer && answer->arrived ? answer->value.AsText() : std::wstring();
}

// Clicks the middle of the first element that `selector` (a CSS selector
// without quotes) finds in the page, with the real pointer, as a user does:
// the element is scrolled into view first. `origin` is the screen point of
// the view's top left corner. False when the page has no such element.
inline bool ClickPageElement(ZRWebBrowser& browser, int originX, int originY,
                             const std::wstring& selector) {
    const std::wstring at = EvalScriptText(
        browser, L"(function () { var e = document.querySelector('" + selector +
                     L"'); if (!e) return ''; e.scrollIntoView({block: 'center'});"
                     L" var r = e.getBoundingClientRect(); return Math.round(r.left + r.width / 2)"
                     L" + ' ' + Math.round(r.top + r.height / 2); })()");
    const size_t blank = at.find(L' ');
    if (blank == std::wstring::npos) return false;
    const int x = originX + std::stoi(at.substr(0, blank));
    const int y = originY + std::stoi(at.substr(blank + 1));
    Xdo(At(x, y) + " click 1");
    return true;
}

// True when the element that `selector` finds is the page's focused element
// and the page has the keyboard: keys typed now go into it.
inline bool PageElementHasKeys(ZRWebBrowser& browser, const std::wstring& selector) {
    return EvalScriptText(browser,
                          L"String(document.hasFocus() && document.activeElement === "
                          L"document.querySelector('" +
                              selector + L"'))") == L"true";
}

// The value of the form field that `selector` finds.
inline std::wstring PageFieldValue(ZRWebBrowser& browser, const std::wstring& selector) {
    return EvalScriptText(browser, L"document.querySelector('" + selector + L"').value");
}

// Types `ascii` (our own letters, no quote) into a form field of the page as
// a user does: a click into the field, the keys once the field has them,
// and true once the field holds exactly that text. `origin` is the screen
// point of the view's top left corner.
inline bool TypeIntoPageField(ZRWebBrowser& browser, int originX, int originY,
                              const std::wstring& selector, const std::string& ascii) {
    if (!ClickPageElement(browser, originX, originY, selector)) return false;
    if (!PumpUntil([&] { return PageElementHasKeys(browser, selector); }, kLoadedWaitMs, 50)) {
        return false;
    }
    Xdo("type --delay 60 '" + ascii + "'");
    const std::wstring typed(ascii.begin(), ascii.end());
    return PumpUntil([&] { return PageFieldValue(browser, selector) == typed; }, kLoadedWaitMs, 50);
}

}  // namespace Korvane::testsupport
