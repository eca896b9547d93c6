// The rule that one reader runs at a time: the reader's single-instance lock
// in the runtime folder.
#pragma once

namespace Korvane {

namespace platform {
class SingleInstance;
}

// Whether this process goes on as the reader: true when it now holds the
// lock, and also when the lock cannot be used at all (a folder or a file of
// another owner in its place), in which case it runs as the only copy and
// says why on standard error. False when another reader holds the lock.
bool TakeReaderInstance(platform::SingleInstance& instance);

}  // namespace Korvane
