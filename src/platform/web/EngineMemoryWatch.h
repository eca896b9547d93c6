// The memory bounds of the engine's processes, held from outside them. The
// engine's own check runs on the process's main thread, and a page whose
// script allocates in one loop without yielding holds that thread: the
// process grew to three times its bound before the check ran. Here a thread
// of the program reads the resident memory of the engine's processes (its
// children) every kEngineMemoryWatchMs and kills one past its bound, whatever
// its script is doing. A page process so ended reaches its view as the
// engine's crash (WebKit cannot tell a kill from one), which the view reports
// as out of memory (TakePageProcessMemoryEnd); a network process so ended is
// seen by NetworkProcessWatch.h.
//
// Any thread.
#pragma once

#include <cstdint>

namespace Korvane::platform {

// The memory, in megabytes, that a page process of the engine (each) and a
// network process (each context's cookies, page storage and connections)
// may hold in RAM.
inline constexpr unsigned kWebProcessMemoryMB = 1024;
inline constexpr unsigned kNetworkProcessMemoryMB = 512;
// Between two looks a process can grow by what it allocates in that time.
inline constexpr unsigned kEngineMemoryWatchMs = 100;

// Starts the watch (once; later calls do nothing).
void WatchEngineMemory();

// Whether a page process was killed past its bound in the last seconds
// and that end was not taken yet: the crash a view hears of now was that
// kill. Takes it.
bool TakePageProcessMemoryEnd();

}  // namespace Korvane::platform
