// The process's memory as a whole.
#pragma once

namespace Korvane::platform {

// Hands the heap's free pages back to the system, so that a long-running
// program's resident size shrinks after a peak.
void TrimProcessMemory();

}  // namespace Korvane::platform
