#include "platform/core/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ull;  // 1970-01-01 in 100 ns since 1601

uint64_t ToFileTime(const timespec& t) {
    if (t.tv_sec < 0) {
        return 0;
    }
    return kUnixEpochInFileTime + static_cast<uint64_t>(t.tv_sec) * 10000000ull +
           static_cast<uint64_t>(t.tv_nsec) / 100u;
}

// Fills status from st; targetIsDir tells whether a link points to a folder.
void FillStatus(const struct stat& st, bool targetIsDir, FileStatus& status) {
    status = FileStatus{};
    uint32_t attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        attributes |= kAttrReparsePoint;
        if (targetIsDir) {
            attributes |= kAttrDirectory;
        }
    } else if (S_ISDIR(st.st_mode)) {
        attributes |= kAttrDirectory;
    } else {
        status.size = static_cast<uint64_t>(st.st_size);
    }
    if ((st.st_mode & S_IWUSR) == 0 && !S_ISLNK(st.st_mode)) {
        attributes |= kAttrReadOnly;
    }
    if (attributes == 0) {
        attributes = kAttrNormal;
    }
    status.attributes = attributes;
    status.mode = static_cast<uint32_t>(st.st_mode & 07777);
    status.ownedByUs = st.st_uid == geteuid();
    status.links = static_cast<uint32_t>(st.st_nlink);
    status.regular = S_ISREG(st.st_mode);
    status.created = ToFileTime(st.st_ctim);
    status.accessed = ToFileTime(st.st_atim);
    status.written = ToFileTime(st.st_mtim);
}

bool StatAt(int dirFd, const char* name, FileStatus& status) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    bool targetIsDir = false;
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        targetIsDir = fstatat(dirFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    FillStatus(st, targetIsDir, status);
    return true;
}

std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Splits "a/b/c" into "a/b" and "c"; "c" gives "." and "c"; "/c" gives "/" and "c".
void SplitFolderAndName(const std::string& path, std::string& folder, std::string& name) {
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

bool HasWildcard(std::wstring_view text) {
    return text.find_first_of(L"*?") != std::wstring_view::npos;
}

bool MatchPlain(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == L'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') {
        ++p;
    }
    return p == pattern.size();
}

int OpenFlags(File::Access access, File::Creation creation) {
    int flags = O_CLOEXEC;
    switch (access) {
        case File::Access::Read:
            flags |= O_RDONLY;
            break;
        case File::Access::Write:
            flags |= O_WRONLY;
            break;
        case File::Access::ReadWrite:
            flags |= O_RDWR;
            break;
    }
    switch (creation) {
        case File::Creation::CreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
        case File::Creation::CreateAlways:
            flags |= O_CREAT | O_TRUNC;
            break;
        case File::Creation::OpenExisting:
            break;
        case File::Creation::OpenAlways:
            flags |= O_CREAT;
            break;
        case File::Creation::TruncateExisting:
            flags |= O_TRUNC;
            break;
    }
    return flags;
}

bool WriteAllFd(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Removes the folder `name` of the folder open as parentFd with everything in
// it; counts what was removed. Never follows a link: the folder is opened
// with O_NOFOLLOW and entries are examined without following.
uint64_t RemoveTreeAt(int parentFd, const char* name) {
    uint64_t removed = 0;
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == geteuid()) {
            fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
        }
        DIR* dir = fdopendir(fd);
        if (dir == nullptr) {
            close(fd);
        } else {
            std::vector<std::string> names;
            while (dirent* entry = readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                    names.emplace_back(entry->d_name);
                }
            }
            int dirFd = dirfd(dir);
            for (const std::string& child : names) {
                struct stat cst {};
                if (fstatat(dirFd, child.c_str(), &cst, AT_SYMLINK_NOFOLLOW) != 0) {
                    continue;
                }
                if (S_ISDIR(cst.st_mode)) {
                    removed += RemoveTreeAt(dirFd, child.c_str());
                } else if (unlinkat(dirFd, child.c_str(), 0) == 0) {
                    ++removed;
                }
            }
            closedir(dir);
        }
    }
    if (unlinkat(parentFd, name, AT_REMOVEDIR) == 0) {
        ++removed;
    }
    return removed;
}

// Copies the contents of one open folder into another, entry by entry,
// without following links. True when everything was copied.
bool CopyTreeAt(int sourceFd, int targetFd, int depth) {
    if (depth > 256) {
        return false;
    }
    int listFd = dup(sourceFd);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (dir == nullptr) {
        if (listFd >= 0) {
            close(listFd);
        }
        return false;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);

    bool ok = true;
    for (const std::string& name : names) {
        const char* n = name.c_str();
        struct stat st {};
        if (fstatat(sourceFd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (mkdirat(targetFd, n, (st.st_mode & 07777) | S_IRWXU) != 0 && errno != EEXIST) {
                ok = false;
                continue;
            }
            int from = openat(sourceFd, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            int to = openat(targetFd, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = from >= 0 && to >= 0 && CopyTreeAt(from, to, depth + 1) && ok;
            if (from >= 0) {
                close(from);
            }
            if (to >= 0) {
                close(to);
            }
        } else if (S_ISLNK(st.st_mode)) {
            std::vector<char> link(
                static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
            ssize_t length = readlinkat(sourceFd, n, link.data(), link.size() - 1);
            if (length < 0) {
                ok = false;
                continue;
            }
            link[static_cast<std::size_t>(length)] = '\0';
            struct stat existing {};
            if (fstatat(targetFd, n, &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISDIR(existing.st_mode)) {
                unlinkat(targetFd, n, 0);
            }
            ok = symlinkat(link.data(), targetFd, n) == 0 && ok;
        } else if (S_ISREG(st.st_mode)) {
            int from = openat(sourceFd, n, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            int to = openat(targetFd, n, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                            st.st_mode & 0777);
            bool copied = from >= 0 && to >= 0 && fchmod(to, st.st_mode & 0777) == 0;
            std::vector<char> buffer(copied ? (1 << 16) : 0);
            while (copied) {
                ssize_t got = read(from, buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                if (got <= 0) {
                    copied = got == 0;
                    break;
                }
                copied = WriteAllFd(to, buffer.data(), static_cast<std::size_t>(got));
            }
            if (from >= 0) {
                close(from);
            }
            if (to >= 0 && close(to) != 0) {
                copied = false;
            }
            ok = copied && ok;
        }
    }
    return ok;
}

std::string NativeCurrentFolder() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            return buffer.data();
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string NativeResolve(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return {};
    }
    std::string result(real);
    free(real);
    return result;
}

std::string Unescape(const std::string& text) {
    // mountinfo writes blanks, tabs, newlines and backslashes as \ooo.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() &&
            std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string ToNativePath(std::wstring_view path) {
    return WideToUtf8(path);
}

std::wstring FromNativePath(std::string_view path) {
    return Utf8ToWide(path);
}

bool GetFileStatus(const std::wstring& path, FileStatus& status, bool followLink) {
    std::string native = ToNativePath(path);
    if (native.empty()) {
        return false;
    }
    struct stat st {};
    if (followLink) {
        if (stat(native.c_str(), &st) != 0) {
            return false;
        }
        FillStatus(st, false, status);
        return true;
    }
    return StatAt(AT_FDCWD, native.c_str(), status);
}

bool PathExists(const std::wstring& path) {
    FileStatus status;
    return GetFileStatus(path, status);
}

bool IsRegularFile(const std::wstring& path) {
    struct stat st {};
    std::string native = ToNativePath(path);
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::wstring& path) {
    struct stat st {};
    std::string native = ToNativePath(path);
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MatchWildcard(std::wstring_view pattern, std::wstring_view name) {
    if (MatchPlain(pattern, name)) {
        return true;
    }
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*" &&
        name.find(L'.') == std::wstring_view::npos) {
        return MatchPlain(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

struct DirectorySearch::State {
    DIR* dir = nullptr;
    std::wstring pattern;
    // A search without wildcards has one entry, held here until First.
    bool single = false;
};

DirectorySearch::DirectorySearch() = default;

DirectorySearch::~DirectorySearch() {
    Close();
}

bool DirectorySearch::IsOpen() const {
    return state_ != nullptr;
}

bool DirectorySearch::Close() {
    if (state_ == nullptr) {
        return false;
    }
    if (state_->dir != nullptr) {
        closedir(state_->dir);
    }
    state_.reset();
    return true;
}

bool DirectorySearch::First(const std::wstring& pattern, std::wstring& name, FileStatus& status) {
    Close();
    std::string native = ToNativePath(pattern);
    if (native.empty() || native.back() == '/') {
        return false;
    }
    std::string folder, leaf;
    SplitFolderAndName(native, folder, leaf);
    std::wstring wideLeaf = FromNativePath(leaf);
    if (!HasWildcard(wideLeaf)) {
        if (!StatAt(AT_FDCWD, native.c_str(), status)) {
            return false;
        }
        state_ = std::make_unique<State>();
        state_->single = true;
        name = wideLeaf;
        return true;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    state_ = std::make_unique<State>();
    state_->dir = dir;
    state_->pattern = wideLeaf;
    if (!Next(name, status)) {
        Close();
        return false;
    }
    return true;
}

bool DirectorySearch::Next(std::wstring& name, FileStatus& status) {
    if (state_ == nullptr || state_->dir == nullptr) {
        return false;
    }
    while (dirent* entry = readdir(state_->dir)) {
        std::wstring entryName = FromNativePath(entry->d_name);
        if (!MatchWildcard(state_->pattern, entryName)) {
            continue;
        }
        if (!StatAt(dirfd(state_->dir), entry->d_name, status)) {
            continue;  // removed meanwhile
        }
        name = std::move(entryName);
        return true;
    }
    return false;
}

bool MakeDirectory(const std::wstring& path, uint32_t mode) {
    std::string native = StripTrailingSlashes(ToNativePath(path));
    return !native.empty() && mkdir(native.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool MakeDirectoryTree(const std::wstring& path, uint32_t mode) {
    std::string native = StripTrailingSlashes(ToNativePath(path));
    if (native.empty()) {
        return false;
    }
    for (std::size_t i = 1; i < native.size(); ++i) {
        if (native[i] == '/' && native[i - 1] != '/') {
            std::string part = native.substr(0, i);
            struct stat st {};
            if (stat(part.c_str(), &st) != 0) {
                mkdir(part.c_str(), static_cast<mode_t>(mode));
            }
        }
    }
    struct stat st {};
    if (stat(native.c_str(), &st) != 0 && mkdir(native.c_str(), static_cast<mode_t>(mode)) != 0) {
        return false;
    }
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveEmptyDirectory(const std::wstring& path) {
    std::string native = ToNativePath(path);
    return !native.empty() && rmdir(native.c_str()) == 0;
}

bool RemoveFile(const std::wstring& path) {
    std::string native = ToNativePath(path);
    struct stat st {};
    if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        return false;
    }
    return unlink(native.c_str()) == 0;
}

bool MakeWritable(const std::wstring& path) {
    std::string native = ToNativePath(path);
    struct stat st {};
    if (native.empty() || lstat(native.c_str(), &st) != 0) {
        return false;
    }
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) != 0) {
        return true;
    }
    return chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool SetFileMode(const std::wstring& path, uint32_t mode) {
    const std::string native = ToNativePath(path);
    return !native.empty() && chmod(native.c_str(), static_cast<mode_t>(mode & 07777)) == 0;
}

uint64_t RemoveTree(const std::wstring& path) {
    std::string native = StripTrailingSlashes(ToNativePath(path));
    if (native.empty()) {
        return 0;
    }
    struct stat st {};
    if (lstat(native.c_str(), &st) != 0) {
        return 0;
    }
    if (S_ISLNK(st.st_mode)) {
        return unlink(native.c_str()) == 0 ? 1 : 0;
    }
    if (!S_ISDIR(st.st_mode)) {
        return 0;
    }
    std::string real = NativeResolve(native);
    if (real.empty() || real == "/") {
        return 0;
    }
    // A folder cannot be left as the current folder while it goes away.
    std::string current = NativeResolve(NativeCurrentFolder());
    if (!current.empty() && (current == real || current.rfind(real + "/", 0) == 0)) {
        std::string parent = real.substr(0, real.rfind('/'));
        if (chdir(parent.empty() ? "/" : parent.c_str()) != 0) {
            return 0;
        }
    }
    std::string folder, name;
    SplitFolderAndName(native, folder, name);
    if (name == "." || name == "..") {
        SplitFolderAndName(real, folder, name);
    }
    int parentFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        return 0;
    }
    uint64_t removed = RemoveTreeAt(parentFd, name.c_str());
    close(parentFd);
    return removed;
}

bool CopyTree(const std::wstring& source, const std::wstring& target) {
    std::string from = StripTrailingSlashes(ToNativePath(source));
    std::string to = StripTrailingSlashes(ToNativePath(target));
    struct stat st {};
    if (from.empty() || to.empty() || lstat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    std::string realFrom = NativeResolve(from);
    std::string absoluteTo = ToNativePath(MakeAbsolutePath(FromNativePath(to)));
    // The target may not exist yet: resolve its deepest existing folder.
    std::string probe = absoluteTo, rest;
    while (!probe.empty() && NativeResolve(probe).empty()) {
        std::string::size_type slash = probe.rfind('/');
        rest = probe.substr(slash) + rest;
        probe = slash == 0 ? "/" : probe.substr(0, slash);
    }
    std::string realTo = NativeResolve(probe) + rest;
    if (realTo == realFrom || realTo.rfind(realFrom + "/", 0) == 0) {
        return false;
    }
    if (!MakeDirectoryTree(FromNativePath(to))) {
        return false;
    }
    int sourceFd = open(from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int targetFd = open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool ok = sourceFd >= 0 && targetFd >= 0 && CopyTreeAt(sourceFd, targetFd, 0);
    if (sourceFd >= 0) {
        close(sourceFd);
    }
    if (targetFd >= 0) {
        close(targetFd);
    }
    return ok;
}

bool RenamePath(const std::wstring& from, const std::wstring& to) {
    std::string a = ToNativePath(from), b = ToNativePath(to);
    return !a.empty() && !b.empty() && rename(a.c_str(), b.c_str()) == 0;
}

bool CopyFileNoOverwrite(const std::wstring& from, const std::wstring& to) {
    std::string a = ToNativePath(from), b = ToNativePath(to);
    if (a.empty() || b.empty()) {
        return false;
    }
    int in = open(a.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return false;
    }
    int out = open(b.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        close(in);
        return false;
    }
    // The source's mode, not what the umask leaves of it.
    bool ok = fchmod(out, st.st_mode & 0777) == 0;
    std::vector<char> buffer(1 << 16);
    while (ok) {
        ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!WriteAllFd(out, buffer.data(), static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    close(in);
    if (close(out) != 0) {
        ok = false;
    }
    if (!ok) {
        unlink(b.c_str());
    }
    return ok;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes, uint64_t maxBytes) {
    File file;
    if (!file.Open(path, File::Access::Read, File::Creation::OpenExisting)) {
        return false;
    }
    struct stat st {};
    if (fstat(file.Descriptor(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > maxBytes) {
        return false;
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        int64_t got = file.Read(buffer, sizeof buffer);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        if (content.size() + static_cast<uint64_t>(got) > maxBytes) {
            return false;  // grew while being read
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    bytes = std::move(content);
    return true;
}

bool WriteFileAtomic(const std::wstring& path, std::string_view bytes, uint32_t mode,
                     bool durable) {
    std::string native = ToNativePath(path);
    if (native.empty() || native.back() == '/') {
        return false;
    }
    std::string folder, name;
    SplitFolderAndName(native, folder, name);
    // The temporary name must fit the file system's name limit even when
    // the final name nearly fills it: keep at most 200 bytes of the name,
    // cut at a character boundary.
    std::string stem = name;
    if (stem.size() > 200) {
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        stem.resize(cut);
    }
    std::string temp = (folder == "/" ? "" : folder) + "/." + stem + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat existing {};
    mode_t finalMode = static_cast<mode_t>(mode);
    if (stat(native.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        finalMode = existing.st_mode & 07777;
    }
    bool ok = fchmod(fd, finalMode) == 0 && WriteAllFd(fd, bytes.data(), bytes.size());
    if (ok && durable) {
        ok = fdatasync(fd) == 0;
    }
    if (close(fd) != 0) {
        ok = false;
    }
    if (ok) {
        ok = rename(temp.c_str(), native.c_str()) == 0;
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    if (durable) {
        int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd);
            close(dirFd);
        }
    }
    return true;
}

std::wstring GetCurrentFolder() {
    return FromNativePath(NativeCurrentFolder());
}

bool SetCurrentFolder(const std::wstring& path) {
    std::string native = ToNativePath(path);
    return !native.empty() && chdir(native.c_str()) == 0;
}

std::wstring MakeAbsolutePath(const std::wstring& path) {
    if (path.empty()) {
        return {};
    }
    std::wstring full = path;
    if (full[0] != L'/') {
        std::wstring current = GetCurrentFolder();
        full = current + L"/" + full;
    }
    std::vector<std::wstring> parts;
    std::size_t i = 0;
    while (i <= full.size()) {
        std::size_t slash = full.find(L'/', i);
        if (slash == std::wstring::npos) {
            slash = full.size();
        }
        std::wstring part = full.substr(i, slash - i);
        if (part == L"..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != L".") {
            parts.push_back(std::move(part));
        }
        i = slash + 1;
    }
    std::wstring result;
    for (const std::wstring& part : parts) {
        result += L'/';
        result += part;
    }
    if (result.empty()) {
        result = L"/";
    } else if (full.back() == L'/') {
        result += L'/';
    }
    return result;
}

std::wstring ResolvePath(const std::wstring& path) {
    std::string native = ToNativePath(path);
    return native.empty() ? std::wstring() : FromNativePath(NativeResolve(native));
}

std::wstring TempFolder() {
    const char* env = getenv("TMPDIR");
    std::wstring folder;
    if (env != nullptr && env[0] == '/' && IsDirectory(FromNativePath(env))) {
        folder = FromNativePath(env);
    } else {
        folder = L"/tmp";
    }
    if (folder.back() != L'/') {
        folder += L'/';
    }
    return folder;
}

bool CreateUniqueFile(const std::wstring& folder, const std::wstring& prefix, std::wstring& path) {
    if (prefix.find(L'/') != std::wstring::npos || folder.empty()) {
        return false;
    }
    std::string native = StripTrailingSlashes(ToNativePath(folder));
    std::string templ = (native == "/" ? "" : native) + "/" + ToNativePath(prefix) + "XXXXXX";
    int fd = mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    close(fd);
    path = FromNativePath(templ);
    return true;
}

bool GetVolumeInfo(const std::wstring& path, VolumeInfo& info) {
    std::string native = ToNativePath(path);
    struct statvfs vfs {};
    struct stat st {};
    if (native.empty() || statvfs(native.c_str(), &vfs) != 0 || stat(native.c_str(), &st) != 0) {
        return false;
    }
    info = VolumeInfo{};
    info.blockSize = static_cast<uint32_t>(vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize);
    info.totalBytes = static_cast<uint64_t>(vfs.f_blocks) * info.blockSize;
    info.freeBytes = static_cast<uint64_t>(vfs.f_bavail) * info.blockSize;

    // The mount of the same device whose mount point is the longest prefix
    // of the real path.
    std::string real = NativeResolve(native);
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    std::size_t bestLength = 0;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        fields >> id >> parent >> device >> root >> mountPoint;
        unsigned major = 0, minor = 0;
        if (std::sscanf(device.c_str(), "%u:%u", &major, &minor) != 2 ||
            makedev(major, minor) != st.st_dev) {
            continue;
        }
        mountPoint = Unescape(mountPoint);
        bool prefix =
            mountPoint == "/" || real == mountPoint || real.rfind(mountPoint + "/", 0) == 0;
        if (!prefix || mountPoint.size() < bestLength) {
            continue;
        }
        std::string field;
        while (fields >> field && field != "-") {
        }
        std::string type;
        fields >> type;
        bestLength = mountPoint.size();
        info.mountPoint = FromNativePath(mountPoint);
        info.fileSystem = FromNativePath(type);
    }
    return true;
}

std::wstring ExecutablePath() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return FromNativePath(
                std::string_view(buffer.data(), static_cast<std::size_t>(length)));
        }
        buffer.resize(buffer.size() * 2);
    }
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::Open(const std::wstring& path, Access access, Creation creation, uint32_t mode) {
    Close();
    std::string native = ToNativePath(path);
    if (native.empty()) {
        return false;
    }
    int fd;
    do {
        fd = open(native.c_str(), OpenFlags(access, creation), static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

int64_t File::Read(void* buffer, uint64_t count) {
    if (fd_ < 0 || buffer == nullptr) {
        return -1;
    }
    for (;;) {
        ssize_t got =
            ::read(fd_, buffer, static_cast<std::size_t>(std::min<uint64_t>(count, SSIZE_MAX)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got;
    }
}

bool File::WriteAll(const void* buffer, uint64_t count) {
    if (fd_ < 0 || (buffer == nullptr && count > 0)) {
        return false;
    }
    return WriteAllFd(fd_, static_cast<const char*>(buffer), static_cast<std::size_t>(count));
}

bool File::GetSize(uint64_t& size) const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        return false;
    }
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

int64_t File::Seek(int64_t offset, int whence) {
    if (fd_ < 0) {
        return -1;
    }
    int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
    return lseek(fd_, offset, how);
}

bool File::Flush() {
    return fd_ >= 0 && fsync(fd_) == 0;
}

bool File::Close() {
    if (fd_ < 0) {
        return true;
    }
    // The descriptor is gone after close even when close reports an error.
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || errno == EINTR;
}

}  // namespace Korvane::platform
