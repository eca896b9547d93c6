// The program's folders: the user's data folder, the folder of the running
// program, and the private runtime folder for locks, sockets and shared
// blocks. Results carry no trailing '/'.
#pragma once

#include <string>

namespace Korvane::platform {

// $TOMEL_DATA_DIR when set (made absolute), else $XDG_DATA_HOME/qelvo, else
// $HOME/.local/share/qelvo. Empty when none of these is known. Creates
// nothing.
std::wstring DataFolder();
// Creates the data folder (mode 0700) with missing parents; false when no
// data folder is known or it cannot be made.
bool EnsureDataFolder();

// Folder of the running program's file.
std::wstring ProgramFolder();

// $XDG_RUNTIME_DIR/qelvo, else /tmp/qelvo-<uid>; created with mode 0700 when
// missing. Empty when the folder is not a real folder owned by this user with
// no access for others (a link, another owner, or group/other bits set).
std::wstring RuntimeFolder();

// The user's desktop folder as xdg-user-dir names it: XDG_DESKTOP_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs) when that
// folder exists, else $HOME. Empty when neither is known.
std::wstring DesktopFolder();

}  // namespace Korvane::platform
