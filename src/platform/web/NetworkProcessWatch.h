// The engine's network process of a context, the one that holds its views'
// cookies, page storage and connections, is a child of this process; each
// context of its own data has one. The engine starts a new one when the
// context next needs it after an end (past its memory bound, a crash, a
// kill) and tells the views nothing: the pages would go on without the data
// they had. The watch tells the context each time its network process ends,
// so that the pages that relied on it end too.
//
// A process is charged to a context only when it appeared while a call of
// the engine on that context alone ran on this thread: the engine starts a
// context's network process synchronously, on this thread, inside the call
// that first needs it (the making of the context's data manager, a load in
// a view of the context), and no other context's work runs inside that call.
// So a context's process is the one that appeared while the context was
// made, and after each end the one that appeared while `askEngine` or, once
// the engine has handled that end (`askEngine`'s answer: before it has, the
// engine still counts on the ended process and starts none), `start` ran.
// The end of a process is seen through a pidfd at a high priority, before
// the engine's own handling of it on the main loop, so before the engine can
// start the next one by itself.
//
// The engine may still start a context's next process by itself before
// `start` runs (a page process of the context asking for one first). Such a
// process, and any network process of this process's children that no call
// explains, is charged to no context: its end ends no page, which is safe:
// no view is ended or reloaded for a process that was not its context's
// for sure. Its context waits, its own ends unseen, until that process ends:
// at each end of a process charged to none, every waiting context asks the
// engine and runs `start` again, so the next process is known again.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace Korvane::platform {

// What the watch asks of one context, each call on the UI thread.
struct NetworkProcessCalls {
    // Asks the engine something of the context that it answers only once it
    // has handled the end of the context's network process; `heard` runs at
    // the answer.
    std::function<void(std::function<void()> heard)> askEngine;
    // A synchronous call of the engine on this context alone that starts the
    // context's network process at once where the context has none.
    std::function<void()> start;
    // The context's network process has ended: called once the next one is
    // known (or none could be), so that the pages that load again use it.
    std::function<void()> ended;
};

// Calls `make`, which makes a context (the engine starts its network process
// while its data manager is made) and returns the calls for it; from then on
// the context's network process is watched. Returns the watch's number.
int WatchNetworkProcess(const std::function<NetworkProcessCalls()>& make);

// Whether the network process of watch `watch` has ended within the last
// `ms` milliseconds, or has ended and its end is not handled yet (checked
// now, before the main loop hears of it).
bool NetworkProcessEndedWithin(int watch, std::uint32_t ms);

// While a context waits for its next process, this process's children are
// looked at every kNetworkWatchMs for network processes no call explains
// (to see their ends); a process without a pidfd (an older kernel) has its
// stat read as often.
inline constexpr unsigned kNetworkWatchMs = 250;

// How long the watch waits for the engine's answer after an end before it
// tells the context all the same.
inline constexpr unsigned kEngineAnswerMs = 2000;

}  // namespace Korvane::platform
