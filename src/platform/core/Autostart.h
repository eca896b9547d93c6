// Starting a program with the user's session: an XDG autostart entry,
// "<id>.desktop" in $XDG_CONFIG_HOME/autostart (~/.config/autostart when
// unset), whose Exec line starts the program.
#pragma once

#include <string>

namespace Korvane::platform {

// The autostart folder, ending with '/'; empty when neither XDG_CONFIG_HOME
// nor HOME is set.
std::wstring AutostartFolder();
std::wstring AutostartEntryPath(const std::wstring& id);

// Writes (atomically) the entry that starts `program` under the display
// name `name`. False for an id that is not a plain file name, a program
// path with control characters, or when the file cannot be written.
bool WriteAutostartEntry(const std::wstring& id, const std::wstring& name,
                         const std::wstring& program);

// The program of an enabled entry; false when there is none, it is hidden
// or disabled, or its Exec line cannot be read.
bool ReadAutostartEntry(const std::wstring& id, std::wstring& program);

// Removes the entry; true when it existed and is gone.
bool RemoveAutostartEntry(const std::wstring& id);

}  // namespace Korvane::platform
