#include "base/Files.h"

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "base/Strings.h"
#include "platform/core/Folders.h"

namespace Korvane {

namespace {

// Generous bound on the length of a full path (the system's own limit).
constexpr std::size_t kMaxPathChars = 4095;

std::wstring StripQuotes(const std::wstring& path) {
    if (path.size() > 1 && path.front() == L'"' && path.back() == L'"') {
        return path.substr(1, path.size() - 2);
    }
    return path;
}

std::wstring CleanPath(const std::wstring& path) {
    return StripTrailingSeparators(StripQuotes(path));
}

std::wstring EnvFolder(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return StripTrailingSeparators(platform::FromNativePath(value));
}

bool IsNetworkFileSystem(const std::wstring& type) {
    for (const wchar_t* network :
         {L"nfs", L"nfs4", L"cifs", L"smb3", L"smbfs", L"9p", L"fuse.sshfs", L"afs"}) {
        if (type == network) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ZRFileInfo::Assign(const std::wstring& entryName, const platform::FileStatus& status) {
    size = status.size;
    created = status.created;
    accessed = status.accessed;
    written = status.written;
    attributes = status.attributes;
    reserved = 0;
    name = entryName;
}

bool ZRFileInfo::IsDotEntry() const {
    return IsDirectory() && (name == L"." || name == L"..");
}

bool ZRFileFind::FindFirst(ZRFileInfo& info, const std::wstring& pattern) {
    std::wstring name;
    platform::FileStatus status;
    if (!search_.First(pattern, name, status)) {
        return false;
    }
    info.Assign(name, status);
    return true;
}

bool ZRFileFind::FindNext(ZRFileInfo& info) {
    std::wstring name;
    platform::FileStatus status;
    if (!search_.Next(name, status)) {
        return false;
    }
    info.Assign(name, status);
    return true;
}

bool ZRFileFind::Close() {
    return search_.Close();
}

bool ZRFileHandle::Open(const std::wstring& path, Access access, Creation creation) {
    return file_.Open(path, access, creation);
}

bool ZRFileHandle::Read(void* buffer, uint32_t& bytesRead, uint32_t count) {
    bytesRead = 0;
    if (buffer == nullptr || !file_.IsOpen()) {
        return false;
    }
    int64_t got = file_.Read(buffer, count);
    if (got <= 0) {
        return false;
    }
    bytesRead = static_cast<uint32_t>(got);
    return true;
}

bool ZRFileHandle::Write(const void* buffer, uint32_t& bytesWritten, uint32_t count) {
    bytesWritten = 0;
    if (!file_.WriteAll(buffer, count)) {
        return false;
    }
    bytesWritten = count;
    return true;
}

bool ZRFileHandle::GetSize(uint64_t& size) const {
    return file_.GetSize(size);
}

ZRTempFile::~ZRTempFile() {
    DeleteOwned();
}

void ZRTempFile::DeleteOwned() {
    if (owned_) {
        DeleteTempFile(path_);
        owned_ = false;
        path_.clear();
    }
}

bool ZRTempFile::Create(std::wstring& path) {
    return CreateWithPrefix(L"MC~", path);
}

bool ZRTempFile::CreateWithPrefix(const std::wstring& prefix, std::wstring& path) {
    if (CreateIn(platform::TempFolder(), prefix, path)) {
        return true;
    }
    std::wstring data = platform::DataFolder();
    return !data.empty() && CreateIn(data, prefix, path);
}

bool ZRTempFile::CreateIn(const std::wstring& folder, const std::wstring& prefix,
                          std::wstring& path) {
    DeleteOwned();
    std::wstring made;
    if (!platform::CreateUniqueFile(folder, prefix, made)) {
        return false;
    }
    owned_ = true;
    path_ = made;
    path = made;
    return true;
}

void CopyDriveInfo(ZRDriveInfo& target, const ZRDriveInfo& source) {
    target = source;
}

bool PathExists(const std::wstring& path) {
    return platform::PathExists(CleanPath(path));
}

bool FileExists(const std::wstring& path) {
    platform::FileStatus status;
    return platform::GetFileStatus(CleanPath(path), status) && !status.IsDirectory();
}

bool DirectoryExists(const std::wstring& path) {
    return platform::IsDirectory(CleanPath(path));
}

bool GetFileInfo(const std::wstring& path, ZRFileInfo& info) {
    ZRFileFind find;
    return find.FindFirst(info, path);
}

uint64_t GetFileSizeByPath(const std::wstring& path) {
    ZRFileInfo info;
    if (!GetFileInfo(path, info) || info.IsDirectory()) {
        return 0;
    }
    return info.size;
}

bool GetDriveInfo(const std::wstring& path, ZRDriveInfo& info) {
    info = ZRDriveInfo{};
    std::wstring clean = CleanPath(path);
    if (!platform::PathExists(clean)) {
        return false;
    }
    platform::VolumeInfo volume;
    if (!platform::GetVolumeInfo(clean, volume)) {
        return true;  // names unknown, numbers 0, not valid
    }
    std::wstring mount = volume.mountPoint;
    std::size_t slash = mount.rfind(L'/');
    info.displayName = mount.empty() || mount == L"/" || slash == std::wstring::npos
                           ? mount
                           : mount.substr(slash + 1);
    info.typeName = IsNetworkFileSystem(volume.fileSystem) ? L"Network Drive" : L"Local Disk";
    info.fileSystemName = volume.fileSystem;
    info.bytesPerCluster = volume.blockSize;
    info.totalBytes = volume.totalBytes;
    info.freeBytes = volume.freeBytes;
    info.valid = true;
    return true;
}

std::wstring GetSpecialFolder(int csidl) {
    return csidl == kCsidlAppData ? GetAppDataFolder() : std::wstring();
}

std::wstring GetAppDataFolder() {
    std::wstring dataHome = EnvFolder("XDG_DATA_HOME");
    if (!dataHome.empty()) {
        return dataHome;
    }
    std::wstring home = EnvFolder("HOME");
    return home.empty() ? std::wstring() : home + L"/.local/share";
}

std::wstring GetModulePath() {
    return platform::ExecutablePath();
}

bool GetFullPath(const std::wstring& path, std::wstring& fullPath, std::size_t& nameIndex) {
    std::wstring full = platform::MakeAbsolutePath(path);
    if (full.empty() || full.size() > kMaxPathChars) {
        return false;
    }
    fullPath = full;
    nameIndex = full.rfind(L'/') + 1;
    return true;
}

std::wstring GetFullFolderOfPath(const std::wstring& path) {
    std::wstring full;
    std::size_t nameIndex = 0;
    if (!GetFullPath(path, full, nameIndex)) {
        return {};
    }
    return full.substr(0, nameIndex);
}

bool GetCurrentFolder(std::wstring& folder) {
    std::wstring current = platform::GetCurrentFolder();
    if (current.empty() || current.size() > kMaxPathChars) {
        return false;
    }
    folder = current;
    return true;
}

std::wstring GetTempFolder() {
    return platform::TempFolder();
}

std::wstring GetFolderOfPath(const std::wstring& path, NameAlone nameAlone) {
    const std::size_t slash = path.rfind(L'/');
    if (slash != std::wstring::npos) return path.substr(0, slash + 1);
    return nameAlone == NameAlone::KeepsWhole ? path : std::wstring();
}

namespace {

std::wstring StripSeparatorsDownTo(std::wstring path, Separators which, std::size_t keep) {
    auto isSeparator = [which](wchar_t c) {
        return c == L'/' || (which == Separators::SlashOrBackslash && c == L'\\');
    };
    while (path.size() > keep && isSeparator(path.back())) path.pop_back();
    return path;
}

}  // namespace

std::wstring StripTrailingSeparators(std::wstring path, Separators which) {
    return StripSeparatorsDownTo(std::move(path), which, 1);
}

std::wstring StripAllTrailingSeparators(std::wstring path, Separators which) {
    return StripSeparatorsDownTo(std::move(path), which, 0);
}

std::wstring WithTrailingSlash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    return folder;
}

std::wstring FileBesidePath(const std::wstring& path, const std::wstring& name) {
    const std::size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) return L"./" + name;
    return WithTrailingSlash(slash == 0 ? std::wstring(L"/") : path.substr(0, slash)) + name;
}

std::wstring AbsoluteFolderPath(const std::wstring& path) {
    return StripTrailingSeparators(platform::MakeAbsolutePath(path));
}

std::wstring ResolvedFolderPath(const std::wstring& path) {
    std::wstring head = AbsoluteFolderPath(path);
    std::wstring tail;
    for (;;) {
        const std::wstring resolved = platform::ResolvePath(head);
        if (!resolved.empty()) {
            const std::wstring out =
                StripAllTrailingSeparators((resolved == L"/" ? std::wstring() : resolved) + tail);
            return out.empty() ? std::wstring(L"/") : out;
        }
        const std::size_t slash = head.rfind(L'/');
        if (slash == std::wstring::npos || head.size() <= 1) return head + tail;
        tail = head.substr(slash) + tail;
        head = slash == 0 ? std::wstring(L"/") : head.substr(0, slash);
    }
}

bool IsSameFolder(const std::wstring& a, const std::wstring& b) {
    return ResolvedFolderPath(a) == ResolvedFolderPath(b);
}

bool IsSameFolderByNameOrExisting(const std::wstring& a, const std::wstring& b) {
    const std::wstring ra = platform::ResolvePath(a), rb = platform::ResolvePath(b);
    return AbsoluteFolderPath(a) == AbsoluteFolderPath(b) || (!ra.empty() && ra == rb);
}

std::wstring GetParentFolder(const std::wstring& path) {
    return GetFolderOfPath(StripAllTrailingSeparators(GetFolderOfPath(path)));
}

bool IsAbsolutePath(const std::wstring& path) {
    return !path.empty() && path[0] == L'/';
}

std::wstring CombinePath(const std::wstring& folder, const std::wstring& relative) {
    std::wstring first = StripQuotes(folder);
    std::wstring second = StripQuotes(relative);
    if (IsAbsolutePath(second)) {
        return second;
    }
    first = StripAllTrailingSeparators(first);
    if (!StripQuotes(folder).empty()) {
        first += L'/';
    }
    std::size_t start = second.find_first_not_of(L'/');
    second = start == std::wstring::npos ? std::wstring() : second.substr(start);
    return first + second;
}

int ReverseFindChar(std::wstring_view text, wchar_t c) {
    std::size_t index = text.rfind(c);
    return index == std::wstring_view::npos ? -1 : static_cast<int>(index);
}

bool CreateFolderTree(const std::wstring& path) {
    return !path.empty() && platform::MakeDirectoryTree(path);
}

bool DeleteFileForce(const std::wstring& path) {
    platform::MakeWritable(path);
    return platform::RemoveFile(path);
}

uint64_t DeleteFolder(const std::wstring& path) {
    return platform::RemoveTree(path);
}

bool RenameFile(const std::wstring& source, const std::wstring& target) {
    return platform::RenamePath(source, target);
}

bool CopyFileNoOverwrite(const std::wstring& source, const std::wstring& target) {
    return platform::CopyFileNoOverwrite(source, target);
}

bool WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    return !path.empty() && platform::WriteFileAtomic(path, bytes);
}

bool WriteTextFileAnsi(const std::wstring& text, const std::wstring& path) {
    return WriteFileBytes(path, WideToAnsi(text));
}

bool WriteBufferToFile(const std::wstring& path, const ZRBuffer<unsigned char>& buffer) {
    if (path.empty() || buffer.Empty()) {
        return false;
    }
    return platform::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(buffer.Data()), buffer.Size()));
}

bool DeleteTempFile(const std::wstring& path) {
    return platform::MakeWritable(path) && platform::RemoveFile(path);
}

bool MakeTempFileName(const std::wstring& folder, const std::wstring& prefix, std::wstring& name) {
    return platform::CreateUniqueFile(folder, prefix, name);
}

wchar_t& WStringAt(std::wstring& text, std::size_t index) {
    return text.at(index);
}

}  // namespace Korvane
