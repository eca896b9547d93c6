// Files and folders: status, directory search with wildcard patterns,
// creation and removal (recursive removal never follows symbolic links),
// whole-file reads and atomic writes, temporary files, the current folder,
// and the size of the file system holding a path. Paths are wide strings and
// use '/' as separator; on disk they are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Korvane::platform {

// Attribute bits with the values the program stores and compares.
inline constexpr uint32_t kAttrReadOnly = 0x1;
inline constexpr uint32_t kAttrHidden = 0x2;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
inline constexpr uint32_t kAttrNormal = 0x80;
inline constexpr uint32_t kAttrReparsePoint = 0x400;  // a symbolic link

// Times are file times: 100-nanosecond intervals since 1601-01-01 UTC.
struct FileStatus {
    uint64_t size = 0;
    uint64_t created = 0;  // the inode's change time: Linux keeps no creation time here
    uint64_t accessed = 0;
    uint64_t written = 0;
    uint32_t attributes = 0;
    uint32_t mode = 0;       // permission bits (07777) of the entry itself
    bool ownedByUs = false;  // owned by the user this process runs as
    uint32_t links = 0;      // hard links to it
    bool regular = false;    // a plain file: no folder, link, FIFO, socket or device
    bool IsDirectory() const { return (attributes & kAttrDirectory) != 0; }
    bool IsLink() const { return (attributes & kAttrReparsePoint) != 0; }
    bool IsRegular() const { return regular; }
};

std::string ToNativePath(std::wstring_view path);
std::wstring FromNativePath(std::string_view path);

// Follows a final symbolic link unless followLink is false.
bool GetFileStatus(const std::wstring& path, FileStatus& status, bool followLink = true);
bool PathExists(const std::wstring& path);
bool IsRegularFile(const std::wstring& path);
bool IsDirectory(const std::wstring& path);

// Wildcard match of a whole name: '*' any run, '?' one character, letters
// compared without case. A pattern ending in ".*" also matches names without
// a dot ("*.*" matches every name, "a.*" matches "a").
bool MatchWildcard(std::wstring_view pattern, std::wstring_view name);

// Search of one folder: pattern is a folder and a wildcard name
// ("/data/Book/*.*"); a pattern without wildcards finds that one entry.
// Entries "." and ".." are reported like any other match.
class DirectorySearch {
public:
    DirectorySearch();
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // Closes a previous search, starts a new one and returns its first entry;
    // false when nothing matches.
    bool First(const std::wstring& pattern, std::wstring& name, FileStatus& status);
    bool Next(std::wstring& name, FileStatus& status);
    // True when a search was open.
    bool Close();
    bool IsOpen() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Creates one folder; false when it exists or cannot be made.
bool MakeDirectory(const std::wstring& path, uint32_t mode = 0777);
// Creates the folder and all missing parents; true when it exists after.
bool MakeDirectoryTree(const std::wstring& path, uint32_t mode = 0777);
bool RemoveEmptyDirectory(const std::wstring& path);
// Removes a file or a symbolic link (never what a link points to).
bool RemoveFile(const std::wstring& path);
// Gives the owner write permission (the "read-only" attribute cleared).
bool MakeWritable(const std::wstring& path);
// Sets the permission bits of a file or folder (a final link is followed).
bool SetFileMode(const std::wstring& path, uint32_t mode);
// Removes a folder with everything below it and returns how many files,
// links and folders were removed, the folder itself included. Symbolic links
// are removed, never followed; entries that cannot be removed are skipped.
// A path that is itself a link removes the link alone.
uint64_t RemoveTree(const std::wstring& path);

// Copies everything below the folder source into the folder target (made
// when missing; files already there are overwritten). Symbolic links are
// copied as links, never followed; fifos, sockets and devices are skipped.
// False when source is not a real folder, when target lies inside source,
// or when anything could not be copied (what could be copied is).
bool CopyTree(const std::wstring& source, const std::wstring& target);

bool RenamePath(const std::wstring& from, const std::wstring& to);
// Copies a regular file with its permission bits; fails when the target
// exists.
bool CopyFileNoOverwrite(const std::wstring& from, const std::wstring& to);

// Reads a whole regular file; false when it cannot be read or is larger
// than maxBytes.
bool ReadWholeFile(const std::wstring& path, std::string& bytes, uint64_t maxBytes = UINT64_MAX);
// Writes bytes to a temporary file in the same folder and renames it over
// path, so readers see the old or the new content, never a part. A new file
// gets mode; an existing one keeps its mode. durable also flushes to disk.
bool WriteFileAtomic(const std::wstring& path, std::string_view bytes, uint32_t mode = 0644,
                     bool durable = false);

std::wstring GetCurrentFolder();
bool SetCurrentFolder(const std::wstring& path);
// Absolute form of path: relative to the current folder, with "." and ".."
// removed and runs of '/' folded. Does not touch the disk.
std::wstring MakeAbsolutePath(const std::wstring& path);
// Real path with links resolved; empty when it does not exist.
std::wstring ResolvePath(const std::wstring& path);

// $TMPDIR when it names a folder, else /tmp; with a trailing '/'.
std::wstring TempFolder();
// Creates a new empty file named prefix + six unique characters in folder
// (mode 0600) and returns its path; false when it cannot be made.
bool CreateUniqueFile(const std::wstring& folder, const std::wstring& prefix, std::wstring& path);

// The file system that holds path.
struct VolumeInfo {
    std::wstring mountPoint;
    std::wstring fileSystem;  // type name, "ext4", "tmpfs", ...
    uint32_t blockSize = 0;
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;  // available to this user
};
bool GetVolumeInfo(const std::wstring& path, VolumeInfo& info);

// Full path of the running program's file.
std::wstring ExecutablePath();

// An open file; -1 when none.
class File {
public:
    enum class Access { Read, Write, ReadWrite };
    enum class Creation {
        CreateNew,         // fails when the file exists
        CreateAlways,      // creates or truncates
        OpenExisting,      // fails when missing
        OpenAlways,        // opens or creates
        TruncateExisting,  // fails when missing
    };

    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    File& operator=(File&& other) noexcept;

    bool Open(const std::wstring& path, Access access, Creation creation, uint32_t mode = 0644);
    bool IsOpen() const { return fd_ >= 0; }
    // Bytes read (0 at the end), or -1 on error.
    int64_t Read(void* buffer, uint64_t count);
    // Writes everything or fails.
    bool WriteAll(const void* buffer, uint64_t count);
    bool GetSize(uint64_t& size) const;
    // whence: 0 start, 1 current, 2 end; returns the new offset or -1.
    int64_t Seek(int64_t offset, int whence);
    bool Flush();
    // True when closed or already closed.
    bool Close();
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace Korvane::platform
