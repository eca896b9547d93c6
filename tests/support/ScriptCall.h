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

}  // namespace Korvane::testsupport
