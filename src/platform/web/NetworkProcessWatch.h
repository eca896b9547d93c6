// The engine's network process of a context, the one that holds its views'
// cookies, page storage and connections, is a child of this process; each
// context of its own data has one. The engine starts a new one for the next
// request when it ended (past its memory bound, a crash, a kill) and tells
// the views nothing: the pages go on without the data they had. The watch
// tells the program each time a context's network process ends, so that the
// pages that relied on it end too.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace Korvane::platform {

// From now on, calls `ended` each time the network process of a context
// ends, for a context made just before the call (one call per context).
// The engine starts that process when the context first needs it: a network
// process seen for the first time is the context's whose watch has waited
// longest for one (a context made, or one whose process ended). While a
// watch waits, the process's children are looked at every kNetworkWatchMs;
// once found, a process's end is waited for without looking (a pidfd), or
// seen at the next look at its own stat where the kernel gives no pidfd.
// Returns the watch's number.
int WatchNetworkProcess(std::function<void()> ended);

// Whether the network process of watch `watch` has ended within the last
// `ms` milliseconds, or has ended and its end is not handled yet (checked
// now, before the main loop hears of it).
bool NetworkProcessEndedWithin(int watch, std::uint32_t ms);

inline constexpr unsigned kNetworkWatchMs = 250;

}  // namespace Korvane::platform
