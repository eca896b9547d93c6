// Files, folders and temporary files as the program uses them: existence
// tests that tolerate quoted paths, directory search, recursive deletion,
// folder trees, path combination, whole-file writes, owned file handles,
// temporary files with the prefix "MC~", and the free space of a drive.
// Paths use '/' as separator; a folder name that "ends with a separator"
// ends with '/'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/ZRBuffer.h"
#include "platform/core/FileSystem.h"

namespace Korvane {

// Attribute bits (the values the program compares).
inline constexpr uint32_t kFileAttributeReadOnly = platform::kAttrReadOnly;
inline constexpr uint32_t kFileAttributeDirectory = platform::kAttrDirectory;
inline constexpr uint32_t kFileAttributeNormal = platform::kAttrNormal;
inline constexpr uint32_t kFileAttributeReparsePoint = platform::kAttrReparsePoint;

// One directory entry. Times are file times (100 ns since 1601-01-01 UTC).
struct ZRFileInfo {
    uint64_t size = 0;
    uint64_t created = 0;
    uint64_t accessed = 0;
    uint64_t written = 0;
    uint32_t attributes = 0;
    uint32_t reserved = 0;
    std::wstring name;

    void Assign(const std::wstring& entryName, const platform::FileStatus& status);
    bool IsDirectory() const { return (attributes & kFileAttributeDirectory) != 0; }
    // A folder entry named "." or "..".
    bool IsDotEntry() const;
};

// A directory search ("folder/*.*"): "*.*" also matches names without a dot;
// "." and ".." are reported and callers skip them (IsDotEntry).
class ZRFileFind {
public:
    ZRFileFind() = default;
    ~ZRFileFind() = default;
    ZRFileFind(const ZRFileFind&) = delete;
    ZRFileFind& operator=(const ZRFileFind&) = delete;

    // Closes a previous search, starts one on pattern and fills info from
    // the first entry; false when nothing matches.
    bool FindFirst(ZRFileInfo& info, const std::wstring& pattern);
    bool FindNext(ZRFileInfo& info);
    // False when no search was open.
    bool Close();

private:
    platform::DirectorySearch search_;
};

// One open file; empty when none. Open stands in for the system's file
// creation call.
class ZRFileHandle {
public:
    using Access = platform::File::Access;
    using Creation = platform::File::Creation;

    bool Open(const std::wstring& path, Access access, Creation creation);
    bool IsOpen() const { return file_.IsOpen(); }
    // False for no buffer, an empty handle, a failed read, or 0 bytes read.
    bool Read(void* buffer, uint32_t& bytesRead, uint32_t count);
    // True only when all bytes were written.
    bool Write(const void* buffer, uint32_t& bytesWritten, uint32_t count);
    // False for an empty handle or when the size cannot be read.
    bool GetSize(uint64_t& size) const;
    // True when closed or already empty.
    bool Close() { return file_.Close(); }

private:
    platform::File file_;
};

// A temporary file that the object deletes when destroyed.
class ZRTempFile {
public:
    ZRTempFile() = default;
    ~ZRTempFile();
    ZRTempFile(const ZRTempFile&) = delete;
    ZRTempFile& operator=(const ZRTempFile&) = delete;

    // A new empty file with the prefix "MC~" in the temporary folder (in the
    // data folder when that fails). Each first deletes a file the object
    // already owns.
    bool Create(std::wstring& path);
    bool CreateWithPrefix(const std::wstring& prefix, std::wstring& path);
    bool CreateIn(const std::wstring& folder, const std::wstring& prefix, std::wstring& path);

    bool Owned() const { return owned_; }
    const std::wstring& Path() const { return path_; }

private:
    void DeleteOwned();

    bool owned_ = false;
    std::wstring path_;
};

struct ZRDriveInfo {
    std::wstring displayName;     // the mount point's name ("/" for the root)
    std::wstring typeName;        // "Local Disk", or "Network Drive" for network file systems
    std::wstring fileSystemName;  // "ext4", "tmpfs", ...
    uint32_t bytesPerCluster = 0;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
    bool valid = false;
};
void CopyDriveInfo(ZRDriveInfo& target, const ZRDriveInfo& source);

// Existence. One pair of surrounding double quotes and trailing '/' are
// removed first.
bool PathExists(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
bool GetFileInfo(const std::wstring& path, ZRFileInfo& info);
// 0 for a missing path or a folder.
uint64_t GetFileSizeByPath(const std::wstring& path);
// False when the path does not exist.
bool GetDriveInfo(const std::wstring& path, ZRDriveInfo& info);

// Folders and names.
inline constexpr int kCsidlAppData = 26;
// Only the application-data folder is known (kCsidlAppData); empty otherwise.
std::wstring GetSpecialFolder(int csidl);
// $XDG_DATA_HOME, else ~/.local/share; empty when neither is known.
std::wstring GetAppDataFolder();
std::wstring GetModulePath();
// Absolute form of path and the index where its file name starts; false for
// an empty path or one longer than the system's path limit.
bool GetFullPath(const std::wstring& path, std::wstring& fullPath, std::size_t& nameIndex);
// The full path cut before the file name (ends with '/'); empty on failure.
std::wstring GetFullFolderOfPath(const std::wstring& path);
bool GetCurrentFolder(std::wstring& folder);
// The temporary folder, ending with '/'.
std::wstring GetTempFolder();
// The path up to and including its last '/'. A path without any '/' is a
// name alone: kept whole by default, or empty with NameAlone::GivesEmpty.
enum class NameAlone { KeepsWhole, GivesEmpty };
std::wstring GetFolderOfPath(const std::wstring& path, NameAlone nameAlone = NameAlone::KeepsWhole);
// Which characters end a folder name: '/' only, or '\\' too for a folder
// name typed or stored in the Windows form.
enum class Separators { Slash, SlashOrBackslash };
// The path without its trailing separators; the root "/" stays "/".
std::wstring StripTrailingSeparators(std::wstring path, Separators which = Separators::Slash);
// The same, but the root becomes empty: ready for "/" + name.
std::wstring StripAllTrailingSeparators(std::wstring path, Separators which = Separators::Slash);
// The file `name` in the folder of `path`: in "./" when the path has no '/',
// in "/" for a path at the root.
std::wstring FileBesidePath(const std::wstring& path, const std::wstring& name);
// The folder ending with one '/'; an empty folder stays empty.
std::wstring WithTrailingSlash(std::wstring folder);
// The absolute form without trailing separators ("/" stays "/"); links are
// not followed and the disk is not read.
std::wstring AbsoluteFolderPath(const std::wstring& path);
// The absolute form with links resolved as far as the path exists (a folder
// still to be made is taken below its nearest existing folder), without
// trailing separators.
std::wstring ResolvedFolderPath(const std::wstring& path);
// Same folder by ResolvedFolderPath: also for folders still to be made.
bool IsSameFolder(const std::wstring& a, const std::wstring& b);
// Same folder by absolute name, or both exist and resolve to one folder; a
// folder that does not exist is compared by its name alone.
bool IsSameFolderByNameOrExisting(const std::wstring& a, const std::wstring& b);
// Folder of the path with trailing separators removed, then its folder again.
std::wstring GetParentFolder(const std::wstring& path);
bool IsAbsolutePath(const std::wstring& path);
// Joins folder and relative with one '/'; an absolute second path is
// returned alone; surrounding quotes are removed from both.
std::wstring CombinePath(const std::wstring& folder, const std::wstring& relative);
// Index of the last occurrence of c; -1 when absent.
int ReverseFindChar(std::wstring_view text, wchar_t c);

// Changes.
// Creates every missing folder on the way; true when the folder exists after.
bool CreateFolderTree(const std::wstring& path);
// Clears the read-only flag and deletes the file.
bool DeleteFileForce(const std::wstring& path);
// Deletes the folder with everything in it; returns the number of files and
// folders removed (the folder itself included). Never follows links; an
// empty path deletes nothing.
uint64_t DeleteFolder(const std::wstring& path);
bool RenameFile(const std::wstring& source, const std::wstring& target);
bool CopyFileNoOverwrite(const std::wstring& source, const std::wstring& target);
// Whole-file writes. The file is replaced atomically: readers see the old
// or the new content. False for an empty path or a short write.
bool WriteFileBytes(const std::wstring& path, std::string_view bytes);
bool WriteTextFileAnsi(const std::wstring& text, const std::wstring& path);
// Also false for an empty buffer.
bool WriteBufferToFile(const std::wstring& path, const ZRBuffer<unsigned char>& buffer);
bool DeleteTempFile(const std::wstring& path);
// Creates a new empty file folder/prefix + unique characters and returns its
// path in name.
bool MakeTempFileName(const std::wstring& folder, const std::wstring& prefix, std::wstring& name);

// One unit of text, bounds-checked (std::out_of_range past the end).
wchar_t& WStringAt(std::wstring& text, std::size_t index);

}  // namespace Korvane
