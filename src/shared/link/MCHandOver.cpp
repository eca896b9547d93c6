#include "shared/link/MCHandOver.h"

#include <chrono>
#include <thread>

#include "platform/core/ProcessLock.h"

namespace Korvane {

MCHandOver HandOverOrTakeLock(platform::SingleInstance& instance, const std::wstring& name,
                              const std::function<bool()>& handOver, std::uint32_t waitMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (handOver()) return MCHandOver::Handed;
        if (instance.Take(name) != platform::SingleInstance::Claim::HeldElsewhere) {
            return MCHandOver::LockTaken;
        }
        if (Clock::now() >= deadline) return MCHandOver::NoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace Korvane
