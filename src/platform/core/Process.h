// Starting programs: always with an argument vector, never through a shell,
// so no character of an argument is ever interpreted. Addresses go to the
// desktop through DesktopOpen.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Korvane::platform {

// A started program. A child that is neither waited for nor kept is reaped
// in the background when the object goes, so it never stays a zombie.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsValid() const { return pid_ > 0; }
    int Id() const { return pid_; }

    // Waits up to timeoutMs milliseconds (negative: without limit). True when
    // the program has ended; *exitCode then holds its exit status (128 + the
    // signal number when a signal ended it).
    bool Wait(int timeoutMs, int* exitCode = nullptr);

private:
    friend bool StartProcess(const std::wstring&, const std::vector<std::wstring>&, ChildProcess*);
    void Release();

    int pid_ = -1;
    bool ended_ = false;
    int exitCode_ = 0;
};

// Starts `program` with `arguments` (argv[1] onwards). A program name without
// '/' is looked up on PATH. False when it cannot be started. With a null
// `child` the program runs on its own.
bool StartProcess(const std::wstring& program, const std::vector<std::wstring>& arguments,
                  ChildProcess* child = nullptr);

// A regular file that this user may execute.
bool IsExecutableFile(const std::wstring& path);

// Ends the process at once with the exit code: no destructors and no exit
// handlers run, as when the process is killed. Nothing keeps it waiting or
// stops it, and nothing it shares with another process is changed: the
// error stream (when no other thread holds it), then `lastWord` (past the
// stream's lock), then the output stream go out for at most a short bound
// (a quarter of a second), after which the process ends without what is
// left. A full pipe behind a stream loses its text at once. Any thread.
[[noreturn]] void EndProcessNow(int exitCode, std::string_view lastWord = {});

}  // namespace Korvane::platform
