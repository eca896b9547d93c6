#include "shared/link/MCHandOver.h"

#include <chrono>
#include <thread>

#include "platform/core/ProcessLock.h"

namespace Korvane {

MCHandOverTry HandOverTryOf(platform::LinkAnswer answer) {
    switch (answer) {
        case platform::LinkAnswer::Taken:
            return MCHandOverTry::Taken;
        case platform::LinkAnswer::Gone:
            return MCHandOverTry::NoWindow;
        case platform::LinkAnswer::NoAnswer:
            return MCHandOverTry::NoAnswer;
    }
    return MCHandOverTry::NoWindow;
}

MCHandOverTry HandOverTryOf(platform::LinkReach reach) {
    switch (reach) {
        case platform::LinkReach::Connected:
            return MCHandOverTry::Taken;
        case platform::LinkReach::NoWindow:
            return MCHandOverTry::NoWindow;
        case platform::LinkReach::NoAnswer:
            return MCHandOverTry::NoAnswer;
    }
    return MCHandOverTry::NoWindow;
}

MCHandOverDeadline::MCHandOverDeadline()
    : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverAnswerMs)) {}

int MCHandOverDeadline::LeftMs() const {
    return platform::MsLeft(end_);
}

MCHandOver HandOverOrTakeLock(platform::SingleInstance& instance, const std::wstring& name,
                              const std::function<MCHandOverTry()>& handOver,
                              std::uint32_t waitMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        switch (handOver()) {
            case MCHandOverTry::Taken:
                return MCHandOver::Handed;
            case MCHandOverTry::NoAnswer:
                return MCHandOver::NoAnswer;
            case MCHandOverTry::NoWindow:
                break;
        }
        if (instance.Take(name) != platform::SingleInstance::Claim::HeldElsewhere) {
            return MCHandOver::LockTaken;
        }
        if (Clock::now() >= deadline) return MCHandOver::NoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace Korvane
