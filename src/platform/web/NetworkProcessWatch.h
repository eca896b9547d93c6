// The engine's network process, the one that holds every view's cookies,
// page storage and connections, is a child of this process. The engine ends
// it past its memory bound and starts a new one for the next request, and
// tells the views nothing: the pages go on without the data they had. The
// watch tells the program each time that process ends, so that the pages
// that relied on it end too.
//
// UI thread only.
#pragma once

#include <functional>

namespace Korvane::platform {

// From now on, calls `ended` each time a network process of the engine that
// was running ends (killed past its bound, crashed, killed from outside).
// While none runs, one is looked for among this process's children every
// kNetworkWatchMs; once found, its end is waited for without looking (a
// pidfd), or seen at the next look at its own stat where the kernel gives
// no pidfd. A second call replaces `ended`.
void WatchNetworkProcess(std::function<void()> ended);

inline constexpr unsigned kNetworkWatchMs = 250;

}  // namespace Korvane::platform
