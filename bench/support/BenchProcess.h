// Process helpers for the benchmarks: a server in a child process of its own
// (so that its threads and memory stay out of the measured process), peak
// resident memory of this process per phase, and commands run with their own
// wall time and peak resident memory.
#pragma once

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tomel_bench {

// Forks before the caller makes any thread. The child runs `serve`, which
// starts serving and returns its port (0 on failure), then waits until the
// parent goes or calls Stop.
class ChildServer {
public:
    explicit ChildServer(const std::function<int()>& serve) {
        int portPipe[2], stopPipe[2];
        if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(portPipe[0]);
            ::close(stopPipe[1]);
            const int port = serve();
            (void)!::write(portPipe[1], &port, sizeof port);
            char c;
            while (::read(stopPipe[0], &c, 1) > 0) {
            }
            std::_Exit(0);  // the server's threads end with the process
        }
        ::close(portPipe[1]);
        ::close(stopPipe[0]);
        stop_ = stopPipe[1];
        if (pid_ > 0 && ::read(portPipe[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
        ::close(portPipe[0]);
    }
    ~ChildServer() { Stop(); }
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;

    int Port() const { return port_; }
    void Stop() {
        if (stop_ >= 0) ::close(stop_);
        stop_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    int port_ = 0;
};

// Peak resident memory of this process since the last reset, in KiB.
inline long PeakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Starts a new peak at the present resident size, after handing free heap
// pages back to the system (so an earlier phase's freed memory is not counted).
inline void ResetPeakRss() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// User and system processor time of this process so far, in seconds.
inline double ProcessCpuSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct CommandRun {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time
    long peakRssKb = 0;
    int status = -1;
};

// Runs argv[0] (looked up on PATH) with its output thrown away, from this
// process. Prefer a CommandRunner in a benchmark: see there.
inline CommandRun RunCommand(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    CommandRun run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execvp(args[0], args.data());
        std::_Exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakRssKb = usage.ru_maxrss;
        run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// Runs commands from a small child process forked before the caller makes any
// thread. A fork of the measured process itself would leave every page of it
// copy-on-write, so that the phase measured after a command paid a page fault
// for each page it writes, and the phases before it did not; a spawn that
// shares its memory until the exec would count this process's memory in the
// command's peak.
class CommandRunner {
public:
    CommandRunner() {
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only its own pipe ends: a copy of another child's pipe (the
            // server's stop pipe, say) would keep that child from ending.
            const unsigned low = static_cast<unsigned>(std::min(toChild[0], fromChild[1]));
            const unsigned high = static_cast<unsigned>(std::max(toChild[0], fromChild[1]));
            ::close_range(3, low - 1, 0);
            ::close_range(low + 1, high - 1, 0);
            ::close_range(high + 1, ~0u, 0);
            for (std::vector<std::string> argv; Receive(toChild[0], argv);) {
                const CommandRun run = RunCommand(argv);
                if (!WriteAll(fromChild[1], &run, sizeof run)) break;
            }
            std::_Exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        to_ = toChild[1];
        from_ = fromChild[0];
        if (pid_ < 0) Stop();
    }
    ~CommandRunner() { Stop(); }
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // As RunCommand; status -1 when the runner is gone.
    CommandRun Run(const std::vector<std::string>& argv) {
        CommandRun run;
        std::string message;
        for (const auto& a : argv) message.append(a).push_back('\0');
        const std::uint64_t size = message.size();
        if (to_ < 0 || !WriteAll(to_, &size, sizeof size) ||
            !WriteAll(to_, message.data(), message.size()) || !ReadAll(from_, &run, sizeof run))
            return CommandRun{};
        return run;
    }

    void Stop() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        to_ = from_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static bool WriteAll(int fd, const void* data, std::size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd, p, size);
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    static bool ReadAll(int fd, void* data, std::size_t size) {
        char* p = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t n = ::read(fd, p, size);
            if (n <= 0) return false;
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    static bool Receive(int fd, std::vector<std::string>& argv) {
        std::uint64_t size = 0;
        if (!ReadAll(fd, &size, sizeof size)) return false;
        std::string message(size, '\0');
        if (!ReadAll(fd, message.data(), message.size())) return false;
        argv.clear();
        for (std::size_t at = 0; at < message.size();) {
            const std::size_t end = message.find('\0', at);
            argv.push_back(message.substr(at, end - at));
            at = end + 1;
        }
        return true;
    }

    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
};

}  // namespace tomel_bench
