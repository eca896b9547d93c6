// The desktop's folder chooser (requested by the UI framework's window base).
#pragma once

#include <string>

#include "platform/gui/Messages.h"

namespace Korvane::platform {

// Shows a modal folder chooser titled `title` while `owner` (may be null) is
// disabled. True with the chosen folder's path in *path; false when the user
// cancels or the window system has no display (the offscreen backend). The
// chooser opens in `initial` when that names a folder. The program's messages
// are served while it shows (see ChooserRun.h): false too when a chooser
// shows already, or it ended under WM_QUIT or with its owner.
bool ChooseFolder(HWindow owner, const std::wstring& title, std::wstring* path,
                  const std::wstring& initial = {});

}  // namespace Korvane::platform
