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
//
// One try reaches the window, and the window takes the start, within
// kHandOverAnswerMs from the try's beginning: a copy that does not accept
// the connection (stopped, its queue of connections full) or does not take
// a step of the start in time (the raise, a keyword, a book) gives no
// answer. Such a try is not made again: the copy would get the start twice.
//
// A start that ends here ends with kHandOverTakenStatus when the copy took
// it, and with kHandOverFailedStatus when it did not, so that a script or a
// desktop launcher can tell the two apart.
#pragma once

#include <chrono>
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
// How long one try waits for the window to be reached and to take the
// start over.
inline constexpr int kHandOverAnswerMs = platform::kLinkAnswerTimeoutMs;

// The process's status when the running copy took the start over (-1, as
// the program has always ended then; 255 to the parent) ...
inline constexpr int kHandOverTakenStatus = -1;
// ... and when it did not: it does not answer. Not 1, with which GTK ends a
// process whose X server went away.
inline constexpr int kHandOverFailedStatus = 2;

// One try at handing the start over.
enum class MCHandOverTry {
    Taken,     // the running copy's UI thread took the start
    NoWindow,  // no window took it (none there, or it went meanwhile)
    NoAnswer,  // a window listens but did not take the connection or the start in time
};

// What the answer to a hand-over's awaited message makes of the try.
MCHandOverTry HandOverTryOf(platform::LinkAnswer answer);
// What reaching the window makes of the try (Taken: reached, go on).
MCHandOverTry HandOverTryOf(platform::LinkReach reach);

// The time one try has left of its kHandOverAnswerMs, counted from its
// making.
class MCHandOverDeadline {
public:
    MCHandOverDeadline();
    // Milliseconds left; 0 once the time is up.
    int LeftMs() const;

private:
    std::chrono::steady_clock::time_point end_;
};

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
