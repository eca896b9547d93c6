// The temporary files of an export and what a killed export leaves of them.
// A result is written to a hidden partial file ".<uuid><extension>.part"
// beside it and renamed into place; the EPUB is put together in a work
// folder "tomel-epub-<uuid>" of the system's temporary folder. A running
// export holds a lock on each (the partial file itself, ".claim" in the work
// folder), which the kernel drops when the process ends; the next export
// removes those that nobody holds.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/ProcessLock.h"

namespace Korvane {

// A new partial file name for a result with this extension (".epub").
std::wstring NewPartialName(const std::wstring& extension);

// Whether a name is one that NewPartialName gives (for ".epub" or ".txt").
bool IsPartialName(std::wstring_view name);

// A new name for a work folder, and whether a name is one.
std::wstring NewWorkFolderName();
bool IsWorkFolderName(std::wstring_view name);

// The lock of a running export on one of its temporary files.
class ExportClaim {
public:
    // Takes the lock on a file (made when missing). False when it cannot be
    // taken; the export goes on all the same.
    bool Claim(const std::wstring& path);
    void Release() { lock_.Close(); }

private:
    platform::FileLock lock_;
};

// The lock file of a work folder (ending with '/').
std::wstring WorkFolderClaimPath(const std::wstring& workFolder);

// Removes what killed exports left: partial files in the export folder
// (ending with '/', regular files only) and work folders in the temporary
// folder, found by their names, never through a link, only when they are
// this user's with the modes an export makes them with (a file 0644, a
// folder 0700, less what the umask takes), nobody holds their lock and they
// have not been written to for a minute (the time between a file's creation
// and its lock).
void RemoveExportLeftovers(const std::wstring& exportFolder);

}  // namespace Korvane
