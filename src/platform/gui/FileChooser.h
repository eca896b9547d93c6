// The desktop's open-file chooser.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/Messages.h"

namespace Korvane::platform {

// One entry of the chooser's type list: a name and its patterns ("*.txt").
struct FileFilter {
    std::wstring name;
    std::vector<std::wstring> patterns;
};

// The chooser as its hook sees it, before it is shown.
class FileChooserDialog {
public:
    // Centres the chooser on the screen.
    virtual void Center() = 0;
    // Takes away the choice of opening the file read-only, where the chooser
    // offers one (the desktop's chooser never does).
    virtual void HideReadOnlyChoice() = 0;

protected:
    ~FileChooserDialog() = default;
};
using FileChooserHook = void (*)(FileChooserDialog& dialog);

// Shows a modal chooser of one existing file, titled `title`, while `owner`
// (may be null) is disabled; `hook` (may be null) is called once before it
// shows; it opens in `folder` when that is not empty. True with the chosen file's path in *path;
// false when the user cancels or the window system has no display (the offscreen backend).
// The program's messages are served while it shows (see ChooserRun.h): false
// too when a chooser shows already, or it ended under WM_QUIT or with its owner.
bool ChooseOpenFile(HWindow owner, const std::wstring& title,
                    const std::vector<FileFilter>& filters, std::wstring* path,
                    FileChooserHook hook = nullptr, const std::wstring& folder = {});

}  // namespace Korvane::platform
