// Whether a folder is safe to keep the user's data in: a real folder (not a
// symbolic link) owned by this user.
#pragma once

#include <string>

namespace Korvane::platform {

enum class FolderOwner {
    Own,         // a folder of this user
    Missing,     // nothing there (it can be made)
    Link,        // a symbolic link, whatever it points to
    OtherOwner,  // a folder of another user
    NotFolder,   // something else
};

FolderOwner CheckFolderOwner(const std::wstring& path);

}  // namespace Korvane::platform
