#include "platform/core/Process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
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

// Makes every later write to a pipe or FIFO behind `fd` take only what the
// other end can take at once, through an open description of this process's
// own (reopened through /proc/self/fd) in place of the one it shares with
// other processes, so theirs keeps its flags. A full pipe then loses only
// its own text at once, and the other stream and the last word still go
// out. Where the reopening is refused (another user's pipe) or `fd` is no
// pipe, `fd` is left as it is: a flag set on a shared description would
// stay with every other process that holds it (a socket or terminal keeps
// it after this process has gone), and the end's bound stops any wait.
void NeverWaitOnPipe(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int own = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own < 0) return;
    dup2(own, fd);
    close(own);
}

// How long the end gives the standard streams before the process ends
// without them.
constexpr long kEndBoundMs = 250;

void* EndAfterBound(void* exitCode) {
    timespec left{0, kEndBoundMs * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    _exit(static_cast<int>(reinterpret_cast<std::intptr_t>(exitCode)));
}

// A thread that ends the process with `exitCode` after the bound, whatever
// the other threads wait on. False when it cannot start.
bool StartEndBound(int exitCode) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started =
        pthread_create(&thread, &attr, EndAfterBound,
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(exitCode))) == 0;
    pthread_attr_destroy(&attr);
    return started;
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
    // Nothing here may stop the end or keep it: not a stream's lock (a
    // thread stuck inside a write holds its stream for as long as it is
    // stuck), not a reader (a full pipe or socket nobody reads, a stopped
    // terminal), not the terminal's job control (a write from the
    // background of a terminal set to stop it). Nothing shared with another
    // process is changed on the way. A write that would wait is cut short
    // by the bound; what it had not written is lost, as in a kill.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
    // Without the bound nothing is written: any write could wait.
    if (!StartEndBound(exitCode)) _exit(exitCode);
    NeverWaitOnPipe(STDOUT_FILENO);
    NeverWaitOnPipe(STDERR_FILENO);
    // The error stream and the word first: a stuck output stream costs
    // them nothing.
    if (ftrylockfile(stderr) == 0) fflush_unlocked(stderr);
    // Past the error stream's lock: the word goes out even while another
    // thread holds the stream.
    if (!lastWord.empty()) {
        [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, lastWord.data(), lastWord.size());
    }
    if (ftrylockfile(stdout) == 0) fflush_unlocked(stdout);
    _exit(exitCode);
}

}  // namespace Korvane::platform
