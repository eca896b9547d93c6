#include "app/maintenance/BookFolderMove.h"

#include "base/Files.h"
#include "database/BookPaths.h"
#include "platform/core/FileSystem.h"

namespace Korvane {

namespace p = platform;

namespace {

// Whether `inner` lies below `outer` (both by ResolvedFolderPath).
bool IsBelow(const std::wstring& inner, const std::wstring& outer) {
    const std::wstring prefix = outer == L"/" ? outer : outer + L"/";
    return inner.size() > prefix.size() && inner.compare(0, prefix.size(), prefix) == 0;
}

// Copies one regular file through a temporary file beside the target and
// a rename, so an interrupted copy never leaves half a file at the target.
bool CopyOneFile(const std::wstring& from, const std::wstring& to, const std::wstring& folder) {
    std::wstring temp;
    if (!p::CreateUniqueFile(folder, L".move~", temp)) return false;
    p::RemoveFile(temp);
    if (p::CopyFileNoOverwrite(from, temp) && p::RenamePath(temp, to)) return true;
    p::RemoveFile(temp);
    return false;
}

// Merges `source` into `target`; true when every entry is there after.
bool MergeFolder(const std::wstring& source, const std::wstring& target) {
    // A folder the move makes gets the source's mode (a book folder of the
    // private data folder stays private), the parents it makes on the way
    // are private; one already there keeps its own.
    if (!p::IsDirectory(target)) {
        p::FileStatus sourceStatus;
        if (!p::GetFileStatus(source, sourceStatus, false) || !MakeBookDataFolder(target) ||
            !p::SetFileMode(target, sourceStatus.mode)) {
            return false;
        }
    }
    p::FileStatus targetStatus;
    if (!p::GetFileStatus(target, targetStatus, false) || targetStatus.IsLink()) return false;
    bool complete = true;
    p::DirectorySearch search;
    std::wstring name;
    p::FileStatus status;
    for (bool more = search.First(CombinePath(source, L"*.*"), name, status); more;
         more = search.Next(name, status)) {
        if (name == L"." || name == L"..") continue;
        const std::wstring from = CombinePath(source, name);
        const std::wstring to = CombinePath(target, name);
        p::FileStatus own;
        if (!p::GetFileStatus(from, own, false) || own.IsLink()) {
            complete = false;  // a link is never followed, nor moved
            continue;
        }
        if (own.IsDirectory()) {
            complete = MergeFolder(from, to) && complete;
            continue;
        }
        if (!p::IsRegularFile(from)) {
            complete = false;
            continue;
        }
        p::FileStatus there;
        const bool exists = p::GetFileStatus(to, there, false);
        if (exists && !there.IsLink() && !there.IsDirectory() && p::IsRegularFile(to) &&
            there.written >= own.written) {
            continue;  // the target's copy is as new or newer: kept
        }
        if (exists && (there.IsLink() || there.IsDirectory())) {
            complete = false;
            continue;
        }
        if (!CopyOneFile(from, to, target)) {
            complete = false;
            continue;
        }
        p::FileStatus copied;
        if (!p::GetFileStatus(to, copied, false) || copied.size != own.size) complete = false;
    }
    return complete;
}

}  // namespace

MoveTargetCheck CheckMoveTarget(const std::wstring& oldDir, const std::wstring& newDir) {
    if (newDir.empty() || !IsAbsolutePath(newDir) || oldDir.empty() || !IsAbsolutePath(oldDir)) {
        return MoveTargetCheck::NotAbsolute;
    }
    const std::wstring from = ResolvedFolderPath(oldDir), to = ResolvedFolderPath(newDir);
    if (from == to) return MoveTargetCheck::Same;
    if (IsBelow(to, from)) return MoveTargetCheck::Inside;
    if (IsBelow(from, to)) return MoveTargetCheck::Contains;
    return MoveTargetCheck::Usable;
}

bool CopyBookFolder(const std::wstring& source, const std::wstring& target) {
    p::FileStatus status;
    if (!p::GetFileStatus(source, status, false) || status.IsLink() || !status.IsDirectory()) {
        return false;
    }
    return MergeFolder(source, target);
}

std::vector<std::wstring> ListBookFolders(const std::wstring& downloadDir) {
    std::vector<std::wstring> names;
    p::DirectorySearch search;
    std::wstring name;
    p::FileStatus status;
    for (bool more = search.First(CombinePath(downloadDir, L"*.*"), name, status); more;
         more = search.Next(name, status)) {
        if (name == L"." || name == L"..") continue;
        p::FileStatus own;
        if (p::GetFileStatus(CombinePath(downloadDir, name), own, false) && !own.IsLink() &&
            own.IsDirectory()) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace Korvane
