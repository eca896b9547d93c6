// What identifies a file's content as it stands on disk, so that something
// read and parsed from the file can be kept until the file changes.
//
// Any write changes the change time, and a file replaced by renaming has a
// new inode. File times are coarse, though: two writes close together can
// leave the same times behind. A stamp therefore proves the content
// unchanged only when the file had been quiet for a second when stamped
// (`Settled`); callers keep what they read only under such a stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Korvane::platform {

class FileStamp {
public:
    // The stamp of the file at `path`; nothing when there is no such file.
    static std::optional<FileStamp> Of(const std::wstring& path);
    static std::optional<FileStamp> OfNative(const std::string& nativePath);

    // Same device, inode, size and modification and change times.
    bool SameFileAs(const FileStamp& other) const;
    bool Settled() const { return settled_; }

private:
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::int64_t size_ = 0;
    std::int64_t modified_ = 0;  // nanoseconds
    std::int64_t changed_ = 0;   // nanoseconds
    bool settled_ = false;
};

}  // namespace Korvane::platform
