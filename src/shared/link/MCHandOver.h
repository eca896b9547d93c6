// A second start of a program whose single-instance lock another process
// holds. Normally that copy's window answers and takes the start over. When
// it does not, the copy may be closing (its window is gone, its lock not yet)
// or still starting (its lock taken, its window not yet there): the second
// start then waits a while for either, so that a user who closes the window
// and starts the program again at once gets a window, and only when neither
// comes says that the running copy does not answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Korvane {

namespace platform {
class SingleInstance;
}

// How long a second start waits for the running copy's lock or window.
inline constexpr std::uint32_t kHandOverWaitMs = 10000;

enum class MCHandOver {
    Handed,     // the running copy's window took the start over
    LockTaken,  // the running copy ended: `instance` now holds the lock
    NoAnswer,   // the lock stayed held and no window answered in time
};

// Tries `handOver` (true when the running copy's window answered and took
// the start), and while it fails tries the lock `name` for `instance`, both
// again every 100 ms until `waitMs` have passed. A lock that cannot be used
// at all counts as taken: the program then runs as the only copy, as it
// does when the lock cannot be used at its first try.
MCHandOver HandOverOrTakeLock(platform::SingleInstance& instance, const std::wstring& name,
                              const std::function<bool()>& handOver,
                              std::uint32_t waitMs = kHandOverWaitMs);

}  // namespace Korvane
