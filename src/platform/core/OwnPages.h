// The files that are the program's own pages: those it put in place itself
// (the resource pack's pages, the pages it writes) and those it names as
// its own. A file page reaches the page bridge only when it is one of them
// (platform/web/BridgeTrust.h); any other file, wherever it lies, is not.
#pragma once

#include <string>

namespace Korvane::platform {

// Names the file at `path` as one of the program's pages, for the rest of
// the process. Kept with "." and ".." resolved and links followed as they
// are now. Safe from any thread.
void AddOwnPage(const std::wstring& path);

// Whether `resolvedPath` (UTF-8, "." and ".." resolved and links followed)
// is one of the program's pages.
bool IsOwnPage(const std::string& resolvedPath);

}  // namespace Korvane::platform
