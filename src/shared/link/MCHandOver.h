// A second start of a program whose single-instance lock another process
// holds. Normally that copy's window answers and takes the start over: its
// UI thread acknowledges the hand-over, since a message that only reached
// its socket says nothing about a copy that is stopped or stuck. When no
// window answers, the copy may be closing (its window is gone, its lock not
// yet) or still starting (its lock taken, its window not yet there): the
// second start then waits a while for either, so that a user who closes the
// window and starts the program again at once gets a window. Only when
// neither comes, or when the window is there but does not take the start in
// time, does it say that the running copy does not answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gui/WindowLink.h"

namespace Korvane {

namespace platform {
class SingleInstance;
}

// How long a second start waits for the running copy's lock or window.
inline constexpr std::uint32_t kHandOverWaitMs = 10000;
// How long it waits for a window it reached to take the start over.
inline constexpr int kHandOverAnswerMs = 5000;

// One try at handing the start over.
enum class MCHandOverTry {
    Taken,     // the running copy's UI thread took the start
    NoWindow,  // no window took it (none there, or it went meanwhile)
    NoAnswer,  // a window was reached but did not take it in time
};

// What the answer to a hand-over's awaited message makes of the try.
MCHandOverTry HandOverTryOf(platform::LinkAnswer answer);

enum class MCHandOver {
    Handed,     // the running copy's window took the start over
    LockTaken,  // the running copy ended: `instance` now holds the lock
    NoAnswer,   // the lock stayed held and no window took the start in time
};

// Tries `handOver`, and while no window is there tries the lock `name` for
// `instance`, both again every 100 ms until `waitMs` have passed. A window
// that was reached but did not take the start ends the wait at once
// (NoAnswer): the copy is there and does not answer. A lock that cannot be
// used at all counts as taken: the program then runs as the only copy, as it
// does when the lock cannot be used at its first try.
MCHandOver HandOverOrTakeLock(platform::SingleInstance& instance, const std::wstring& name,
                              const std::function<MCHandOverTry()>& handOver,
                              std::uint32_t waitMs = kHandOverWaitMs);

}  // namespace Korvane
