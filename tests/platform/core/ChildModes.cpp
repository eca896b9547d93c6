// Helper modes of this test binary when it runs as a child process of a test
// (ChildProcess.h). They run before main and end the process.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/core/Process.h"
#include "platform/core/ProcessLock.h"
#include "platform/core/SharedMemory.h"
#include "platform/core/Text.h"

namespace {

void Say(const std::string& line) {
    std::string text = line + "\n";
    if (write(1, text.data(), text.size()) < 0) {
        _exit(3);
    }
}

void WaitForInputToClose() {
    char c;
    while (read(0, &c, 1) > 0) {
    }
}

// Keeps text in the output stream's buffer, then ends the process with
// code 7 and a last word. One that cannot end is ended by its alarm.
[[noreturn]] void EndNowWithText() {
    alarm(20);
    static char buffer[BUFSIZ];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::fputs("left in the output's buffer\n", stdout);
    Korvane::platform::EndProcessNow(7, "the last word\n");
}

// Without the rights of the user who made the test's pipes and terminals
// (root has them whatever their owner): as a program run as another user.
void BecomeAnotherUser() {
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(4);
}

// Takes the terminal `path` as its session's, set to stop a write from the
// background, and ends a process of a background group of it with
// EndNowWithText. Says how that process ended: "exited <code>", or
// "stopped <signal>" (it is then killed), or "killed <signal>".
[[noreturn]] void EndInTheBackgroundOf(const std::string& path) {
    if (setsid() < 0) {
        Say("no session");
        _exit(1);
    }
    const int tty = open(path.c_str(), O_RDWR);
    termios modes{};
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0 || tcgetattr(tty, &modes) != 0) {
        Say("no terminal");
        _exit(1);
    }
    modes.c_lflag |= TOSTOP;
    tcsetattr(tty, TCSANOW, &modes);
    const pid_t pid = fork();
    if (pid < 0) {
        Say("no process");
        _exit(1);
    }
    if (pid == 0) {
        setpgid(0, 0);
        dup2(tty, 1);
        dup2(tty, 2);
        close(tty);
        EndNowWithText();
    }
    setpgid(pid, pid);
    int status = 0;
    while (waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    if (WIFSTOPPED(status)) {
        Say("stopped " + std::to_string(WSTOPSIG(status)));
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        Say("exited " + std::to_string(WEXITSTATUS(status)));
    } else {
        Say("killed " + std::to_string(WTERMSIG(status)));
    }
    _exit(0);
}

struct ChildMode {
    ChildMode() {
        const char* mode = getenv("TOMEL_TEST_CHILD");
        if (mode == nullptr) {
            return;
        }
        const char* rawArgument = getenv("TOMEL_TEST_CHILD_ARG");
        std::wstring argument = Korvane::platform::Utf8ToWide(rawArgument ? rawArgument : "");
        std::string which = mode;
        if (which == "hold-process-lock") {
            Korvane::platform::ProcessLock lock;
            if (!lock.Open(argument) ||
                lock.Acquire(Korvane::platform::kInfinite) != Korvane::platform::kWaitObject0) {
                Say("failed");
                _exit(1);
            }
            Say("locked");
            WaitForInputToClose();
            _exit(0);
        }
        if (which == "single-instance") {
            Korvane::platform::SingleInstance instance;
            Say(instance.Acquire(argument) ? "first" : "second");
            WaitForInputToClose();
            _exit(0);
        }
        if (which == "shared-write") {
            Korvane::platform::SharedMemory block;
            if (!block.Create(argument, 16)) {
                _exit(1);
            }
            for (int i = 0; i < 16; ++i) {
                block.Data()[i] = static_cast<unsigned char>(0xA0 + i);
            }
            Say("written");
            _exit(0);
        }
        if (which == "end-now") {
            if (std::string(rawArgument ? rawArgument : "") == "as-another-user") {
                BecomeAnotherUser();
            }
            EndNowWithText();
        }
        if (which == "end-now-in-the-background-of") {
            EndInTheBackgroundOf(rawArgument ? rawArgument : "");
        }
        _exit(2);
    }
} childMode;

}  // namespace
