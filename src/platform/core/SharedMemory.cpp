#include "platform/core/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/FileSystem.h"
#include "platform/core/Folders.h"

namespace Korvane::platform {

namespace {

bool ValidName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." &&
           name.find(L'/') == std::wstring::npos && name.find(L'\0') == std::wstring::npos;
}

// A regular file of ours; anything else in the runtime folder is refused.
bool IsOwnRegularFile(int fd, struct stat& st) {
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace

std::wstring SharedMemory::PathOf(const std::wstring& name) {
    if (!ValidName(name)) {
        return {};
    }
    std::wstring folder = RuntimeFolder();
    return folder.empty() ? std::wstring() : folder + L"/" + name;
}

bool SharedMemory::Create(const std::wstring& name, std::size_t size, bool* created) {
    Close();
    std::wstring path = PathOf(name);
    if (path.empty() || size == 0) {
        return false;
    }
    std::string native = ToNativePath(path);
    bool made = true;
    int fd = open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        made = false;
        fd = open(native.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = IsOwnRegularFile(fd, st);
    if (ok && static_cast<std::size_t>(st.st_size) < size) {
        ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
    }
    ok = ok && Map(fd, size, false);
    close(fd);
    if (ok && created != nullptr) {
        *created = made;
    }
    return ok;
}

bool SharedMemory::Open(const std::wstring& name, std::size_t size, bool readOnly) {
    Close();
    std::wstring path = PathOf(name);
    if (path.empty() || size == 0) {
        return false;
    }
    std::string native = ToNativePath(path);
    int fd = open(native.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = IsOwnRegularFile(fd, st) && static_cast<std::size_t>(st.st_size) >= size &&
              Map(fd, size, readOnly);
    close(fd);
    return ok;
}

bool SharedMemory::Map(int fd, std::size_t size, bool readOnly) {
    void* view =
        mmap(nullptr, size, readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        return false;
    }
    data_ = static_cast<unsigned char*>(view);
    size_ = size;
    readOnly_ = readOnly;
    return true;
}

void SharedMemory::Close() {
    if (data_ != nullptr) {
        munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
}

bool SharedMemory::Remove(const std::wstring& name) {
    std::wstring path = PathOf(name);
    return !path.empty() && unlink(ToNativePath(path).c_str()) == 0;
}

}  // namespace Korvane::platform
