#include "ui/hosting/ZREngineRecovery.h"

#include <utility>

#include "platform/gui/Window.h"

namespace Korvane {

ZREngineRecovery::ZREngineRecovery(std::function<std::uint32_t()> clock)
    : clock_(clock ? std::move(clock) : [] { return platform::GetTickCount(); }) {}

// Whatever ended the page (its own process, or its context's network
// process) counts alike.
ZREngineRecovery::Step ZREngineRecovery::OnEngineEnded(platform::EngineEnd) {
    const std::uint32_t now = clock_();
    // Unsigned: the clock may wrap round between the load and now.
    const bool soon = last_ != Last::None && (!loaded_ || now - loadAt_ < kSoonMs);
    Step step = Step::Reload;
    if (soon) step = last_ == Last::Reload ? Step::ShowError : Step::Leave;
    if (step == Step::Leave) {
        last_ = Last::None;
        return step;
    }
    last_ = step == Step::Reload ? Last::Reload : Last::ShowError;
    loadAt_ = now;
    loaded_ = false;
    return step;
}

void ZREngineRecovery::OnPageLoaded() {
    loaded_ = true;
}

void ZREngineRecovery::Reset() {
    last_ = Last::None;
    loaded_ = false;
}

}  // namespace Korvane
