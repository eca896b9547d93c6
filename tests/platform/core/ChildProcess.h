// Runs this test binary again as a helper process. The helper's work is
// chosen by TOMEL_TEST_CHILD, which a static object of the test binary reads
// before main (see RunChildModeIfAsked).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace Korvane::testing {

class ChildProcess {
public:
    // Starts the helper with mode and argument; its stdin and stdout are
    // pipes to this process, or its stdout and stderr both `outputFd` when
    // one is given (the same open description as this process's).
    bool Start(const std::string& mode, const std::string& argument, int outputFd = -1) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return false;
        }
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "TOMEL_TEST_CHILD", 16) != 0) {
                env.emplace_back(*e);
            }
        }
        env.push_back("TOMEL_TEST_CHILD=" + mode);
        env.push_back("TOMEL_TEST_CHILD_ARG=" + argument);
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        char exe[] = "/proc/self/exe";
        char* argv[] = {exe, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        if (outputFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
            posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
        } else {
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        }
        int rc = posix_spawn(&pid_, exe, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        return rc == 0;
    }
    // One line from the helper's stdout, without the line break.
    std::string ReadLine() {
        std::string line;
        char c;
        while (read(fromChild_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    // Closing the helper's stdin tells it to end.
    void CloseInput() {
        if (toChild_ >= 0) {
            close(toChild_);
            toChild_ = -1;
        }
    }
    void Kill() { kill(pid_, SIGKILL); }
    // Exit status as waitpid reports it.
    int Wait() {
        int status = 0;
        if (pid_ > 0) {
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        return status;
    }
    ~ChildProcess() {
        CloseInput();
        if (pid_ > 0) {
            Kill();
            Wait();
        }
        if (fromChild_ >= 0) {
            close(fromChild_);
        }
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

}  // namespace Korvane::testing
