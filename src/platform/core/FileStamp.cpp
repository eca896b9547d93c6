#include "platform/core/FileStamp.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>

#include "platform/core/FileSystem.h"

namespace Korvane::platform {

namespace {

std::int64_t Nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

constexpr std::int64_t kQuietNanoseconds = 1000000000;

}  // namespace

std::optional<FileStamp> FileStamp::Of(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    if (native.empty()) return std::nullopt;
    return OfNative(native);
}

std::optional<FileStamp> FileStamp::OfNative(const std::string& nativePath) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0) return std::nullopt;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    FileStamp stamp;
    stamp.device_ = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode_ = static_cast<std::uint64_t>(st.st_ino);
    stamp.size_ = static_cast<std::int64_t>(st.st_size);
    stamp.modified_ = Nanoseconds(st.st_mtim);
    stamp.changed_ = Nanoseconds(st.st_ctim);
    stamp.settled_ =
        Nanoseconds(now) - std::max(stamp.modified_, stamp.changed_) >= kQuietNanoseconds;
    return stamp;
}

bool FileStamp::SameFileAs(const FileStamp& other) const {
    return device_ == other.device_ && inode_ == other.inode_ && size_ == other.size_ &&
           modified_ == other.modified_ && changed_ == other.changed_;
}

}  // namespace Korvane::platform
