#include "platform/core/ProcessLock.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/core/FileSystem.h"
#include "platform/core/Folders.h"
#include "platform/core/Text.h"

namespace Korvane::platform {

namespace {

int SetLock(int fd, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    int result;
    do {
        result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR && wait);
    return result;
}

}  // namespace

bool FileLock::Open(const std::wstring& path) {
    Close();
    std::string native = ToNativePath(path);
    if (native.empty()) {
        return false;
    }
    int fd = open(native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool FileLock::Lock(uint32_t timeoutMs) {
    if (fd_ < 0) {
        return false;
    }
    if (timeoutMs == kInfinite) {
        return SetLock(fd_, F_WRLCK, true) == 0;
    }
    // Bounded wait: the kernel offers no timed lock, so poll with a short
    // sleep that grows to 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (SetLock(fd_, F_WRLCK, false) == 0) {
            return true;
        }
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
            return false;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

bool FileLock::Unlock() {
    return fd_ >= 0 && SetLock(fd_, F_UNLCK, false) == 0;
}

void FileLock::Close() {
    if (fd_ >= 0) {
        close(fd_);  // releases the lock with the description
        fd_ = -1;
    }
}

bool ProcessLock::Open(const std::wstring& lockFilePath) {
    return file_.Open(lockFilePath);
}

namespace {

static_assert(sizeof(std::atomic<int>) == sizeof(int),
              "the gate's word is waited on as a plain int");

// Sleeps while *word holds `expected`, at most until `deadline` (none: no limit).
void FutexWait(std::atomic<int>& word, int expected,
               const std::chrono::steady_clock::time_point* deadline) {
    timespec rest{};
    timespec* limit = nullptr;
    if (deadline != nullptr) {
        const auto left = *deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return;
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        rest.tv_sec = static_cast<time_t>(ns / 1000000000);
        rest.tv_nsec = static_cast<long>(ns % 1000000000);
        limit = &rest;
    }
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, expected, limit, nullptr,
            0);
}

void FutexWakeOne(std::atomic<int>& word) {
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

bool ProcessLock::Gate::Take(uint32_t timeoutMs) {
    int seen = 0;
    if (state_.compare_exchange_strong(seen, 1)) {
        return true;
    }
    if (timeoutMs == 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // From here on the gate is taken as "held with sleepers", since another
    // thread may still be asleep on it.
    if (seen != 2) {
        seen = state_.exchange(2);
    }
    while (seen != 0) {
        if (timeoutMs != kInfinite && std::chrono::steady_clock::now() >= deadline) {
            return false;  // the mark stays: at worst one needless wake-up
        }
        FutexWait(state_, 2, timeoutMs == kInfinite ? nullptr : &deadline);
        seen = state_.exchange(2);
    }
    return true;
}

bool ProcessLock::Gate::Give() {
    int seen = state_.load();
    do {
        if (seen == 0) {
            return false;
        }
    } while (!state_.compare_exchange_weak(seen, 0));
    if (seen == 2) {
        FutexWakeOne(state_);
    }
    return true;
}

uint32_t ProcessLock::Acquire(uint32_t timeoutMs) {
    if (!file_.IsOpen()) {
        return kWaitFailed;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!gate_.Take(timeoutMs)) {
        return kWaitTimeout;
    }
    uint32_t rest = timeoutMs;
    if (timeoutMs != kInfinite) {
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        rest = spent.count() >= timeoutMs ? 0 : timeoutMs - static_cast<uint32_t>(spent.count());
    }
    if (!file_.Lock(rest)) {
        gate_.Give();
        return timeoutMs == kInfinite ? kWaitFailed : kWaitTimeout;
    }
    return kWaitObject0;
}

bool ProcessLock::Release() {
    // A Release without an Acquire changes nothing. The file is unlocked
    // before the gate opens, so the next holder finds it free.
    if (!file_.IsOpen() || !gate_.Held()) {
        return false;
    }
    file_.Unlock();
    return gate_.Give();
}

bool SingleInstance::Acquire(const std::wstring& name) {
    return Take(name) == Claim::Held;
}

SingleInstance::Claim SingleInstance::Take(const std::wstring& name, std::wstring* why) {
    if (held_) {
        return Claim::Held;
    }
    auto unusable = [why](const std::wstring& text) {
        if (why) *why = text;
        return Claim::Unusable;
    };
    if (name.empty() || name.find(L'/') != std::wstring::npos || name == L"." || name == L"..") {
        return unusable(L"bad lock name \"" + name + L"\"");
    }
    std::wstring folder = RuntimeFolder();
    if (folder.empty()) {
        return unusable(L"no usable runtime folder");
    }
    const std::wstring path = folder + L"/" + name + L".lock";
    errno = 0;
    if (!lock_.Open(path)) {
        const int error = errno;
        return unusable(path + L": " +
                        (error != 0 ? Utf8ToWide(std::strerror(error)) : L"not a plain file"));
    }
    held_ = lock_.Lock(0);
    if (held_) {
        return Claim::Held;
    }
    const int error = errno;
    lock_.Close();
    if (error == EAGAIN || error == EACCES || error == EINTR) {
        return Claim::HeldElsewhere;
    }
    return unusable(path + L": " + Utf8ToWide(std::strerror(error)));
}

void SingleInstance::Release() {
    lock_.Close();
    held_ = false;
}

}  // namespace Korvane::platform
