#include "platform/core/FolderOwner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/FileSystem.h"

namespace Korvane::platform {

FolderOwner CheckFolderOwner(const std::wstring& path) {
    std::string native = ToNativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    struct stat st {};
    if (lstat(native.c_str(), &st) != 0) {
        return errno == ENOENT ? FolderOwner::Missing : FolderOwner::NotFolder;
    }
    if (S_ISLNK(st.st_mode)) return FolderOwner::Link;
    if (!S_ISDIR(st.st_mode)) return FolderOwner::NotFolder;
    return st.st_uid == geteuid() ? FolderOwner::Own : FolderOwner::OtherOwner;
}

}  // namespace Korvane::platform
