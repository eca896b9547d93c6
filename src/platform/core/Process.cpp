#include "platform/core/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"

extern char** environ;

namespace Korvane::platform {

namespace {

// Waits for the child in a background thread, so that it is reaped.
void ReapInBackground(int pid) {
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Makes every later write to `fd` take only what the other end can take at
// once. A pipe, FIFO or terminal gets an open description of its own in
// place of the one it shares with other processes, one that never waits,
// so theirs is left as it was; a socket's own is set not to wait (a
// process that ends gives it up). A regular file takes writes without
// waiting for anyone and stays as it is.
void NeverWaitOn(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) return;
    if (!S_ISSOCK(st.st_mode)) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const int own = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (own >= 0) {
            dup2(own, fd);
            close(own);
            return;
        }
        // A pipe with no reader left (ENXIO) fails a write at once anyway.
        if (errno == ENXIO) return;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int DecodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::~ChildProcess() {
    Release();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), ended_(other.ended_), exitCode_(other.exitCode_) {
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Release();
        pid_ = other.pid_;
        ended_ = other.ended_;
        exitCode_ = other.exitCode_;
        other.pid_ = -1;
    }
    return *this;
}

void ChildProcess::Release() {
    if (pid_ > 0 && !ended_) ReapInBackground(pid_);
    pid_ = -1;
    ended_ = false;
}

bool ChildProcess::Wait(int timeoutMs, int* exitCode) {
    if (pid_ <= 0) return false;
    if (!ended_) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
            if (r == pid_) {
                ended_ = true;
                exitCode_ = DecodeStatus(status);
                break;
            }
            if (r < 0 && errno != EINTR) return false;
            if (r == 0) {
                if (std::chrono::steady_clock::now() >= deadline) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    if (exitCode) *exitCode = exitCode_;
    return true;
}

bool StartProcess(const std::wstring& program, const std::vector<std::wstring>& arguments,
                  ChildProcess* child) {
    if (program.empty()) return false;
    std::vector<std::string> args;
    args.push_back(ToNativePath(program));
    for (const auto& a : arguments) args.push_back(WideToUtf8(a));
    std::vector<char*> argv;
    for (auto& a : args) {
        if (a.find('\0') != std::string::npos) return false;
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool search = program.find(L'/') == std::wstring::npos;
    const int rc = search ? posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                          : posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return false;
    if (child != nullptr) {
        *child = ChildProcess();
        child->pid_ = pid;
    } else {
        ReapInBackground(pid);
    }
    return true;
}

bool IsExecutableFile(const std::wstring& path) {
    const std::string native = ToNativePath(path);
    struct stat st {};
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(native.c_str(), X_OK) == 0;
}

void EndProcessNow(int exitCode, std::string_view lastWord) {
    // Nothing here may wait: not on a stream's lock (a thread stuck inside
    // a write holds its stream for as long as it is stuck), not on a reader
    // (a full pipe nobody reads, a stopped terminal). What a stream or its
    // other end cannot take at once is lost, as in a kill.
    signal(SIGPIPE, SIG_IGN);
    NeverWaitOn(STDOUT_FILENO);
    NeverWaitOn(STDERR_FILENO);
    if (ftrylockfile(stdout) == 0) fflush_unlocked(stdout);
    if (ftrylockfile(stderr) == 0) fflush_unlocked(stderr);
    // Past the error stream's lock: the word goes out even while another
    // thread holds the stream.
    if (!lastWord.empty()) {
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, lastWord.data(), lastWord.size());
    }
    _exit(exitCode);
}

}  // namespace Korvane::platform
