// What a web view does when the engine's process that ran its page has
// ended (ZRWebBrowser::OnEngineEnded): it loads its page again, once; when
// the engine ends again soon after, it shows its error page instead, whose
// button loads the page again when the user asks. When even that page's
// engine ends soon after, the view is left as it is: a page that makes the
// engine fail every time it is shown is not loaded over and over.
//
// "Soon after" a load the view made here (the page again, or the error
// page) is before that page has finished loading, or within kSoonMs of the
// load, whichever is later: long enough that an engine that fails as the
// page is shown (a fault of the graphics driver at its first paint) counts
// as failing again, short enough that an engine that ends now and then,
// minutes apart, gets a reload each time.
//
// A page ended because its context's network process went
// (EngineEnd::NetworkEnded) is counted as any other end: a network process
// that keeps ending soon after each load (a page of the context that fills
// it each time it is shown) brings the error page too, not reloads without
// end.
//
//     ZREngineRecovery recovery_;
//     void OnEngineEnded(platform::EngineEnd reason) override {
//         switch (recovery_.OnEngineEnded(reason)) { ... }
//     }
//     void OnDocumentComplete(...) override { recovery_.OnPageLoaded(); ... }
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/web/WebView.h"

namespace Korvane {

class ZREngineRecovery {
public:
    static constexpr std::uint32_t kSoonMs = 30000;

    enum class Step {
        Reload,     // load the page shown again
        ShowError,  // show the view's error page
        Leave,      // do nothing: the error page's engine failed too
    };

    // `clock` gives milliseconds (platform::GetTickCount when empty).
    explicit ZREngineRecovery(std::function<std::uint32_t()> clock = {});

    // The engine ended: what the view does now.
    Step OnEngineEnded(platform::EngineEnd reason);
    // A page has finished loading in the view.
    void OnPageLoaded();
    // The user asked for the page again (a refresh, a retry): the next end
    // of the engine is a first one.
    void Reset();

private:
    enum class Last { None, Reload, ShowError };

    std::function<std::uint32_t()> clock_;
    Last last_ = Last::None;  // the load the last end of the engine made
    std::uint32_t loadAt_ = 0;
    bool loaded_ = false;  // that load's page has finished loading
};

}  // namespace Korvane
