// The project's programs started by a test as a user or a script starts
// them: a program with its standard error in a file, killed if the test ends
// first, and the stand-in service, whose settings (NAME=value lines up to
// "ready") are read from its output.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/CommandOutput.h"
#include "support/EngineProcesses.h"
#include "support/WindowSearch.h"

extern char** environ;

namespace tomel_test {

// Waits up to `seconds` for `done`, asking every 50 ms; its last answer.
inline bool WaitFor(const std::function<bool()>& done, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// A file's whole text (a program's error stream, a request log); empty when
// it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using Korvane::testsupport::CommandOutput;

// Answers the programs' message box (title "Vellora", 391 x 174; the one of
// the process `pid` when it is not 0) with a click on OK (true) or Cancel,
// after a screenshot into the file `shot` when one is named. False when no
// box comes up within `seconds`.
inline bool AnswerMessageBox(bool ok, int seconds, const std::string& shot = {}, pid_t pid = 0) {
    const std::string owner = pid > 0 ? " --pid " + std::to_string(pid) : std::string();
    const std::string box = CommandOutput("timeout " + std::to_string(seconds) +
                                          " xdotool search --all --sync --onlyvisible" + owner +
                                          " --name '^Vellora$' 2>/dev/null | head -1");
    const std::string window = box.substr(0, box.find('\n'));
    if (window.empty()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // painted
    if (!shot.empty()) CommandOutput("import -window " + window + " '" + shot + "' 2>&1");
    // The footer's buttons, 80 x 32, end 16 pixels from the right edge. A
    // click that comes before the box takes input is given again.
    const std::string x = ok ? "247" : "335";
    for (int attempt = 0; attempt < 3; ++attempt) {
        CommandOutput("xdotool mousemove --window " + window + " " + x + " 146 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CommandOutput("xdotool click 1 2>&1");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<std::string> shown =
                Korvane::testsupport::SearchWindows("--onlyvisible --name '^Vellora$'");
            if (std::find(shown.begin(), shown.end(), window) == shown.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return true;
}

class SpawnedProgram {
public:
    // `environment` ("NAME=value" each) replaces the test's own when given.
    SpawnedProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& errors,
                   const std::vector<std::string>& environment = {}) {
        std::vector<std::string> copy = arguments;
        std::string self = program;
        std::vector<char*> argv{self.data()};
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // A crash leaves a core file where the machine keeps them, for State().
        rlimit core{};
        if (getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur != core.rlim_max) {
            core.rlim_cur = core.rlim_max;
            setrlimit(RLIMIT_CORE, &core);
        }
        program_ = program;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(),
                        environment.empty() ? environ : envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;
    ~SpawnedProgram() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit code once the program ended within the time (128 + the
    // signal when one ended it), else -1000.
    int Wait(int seconds) {
        if (ended_) return code_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return code_;
            }
            if (std::chrono::steady_clock::now() >= deadline) return -1000;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Waits up to `seconds` for `done` while the program runs: false at once
    // when the program has ended (Report() then says how, with its error
    // output), or when the time is up while it still runs.
    bool WaitWhileRunning(const std::function<bool()>& done, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            if (done()) return true;
            if (Wait(0) != -1000) return done();
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    bool Started() const { return pid_ > 0; }
    pid_t Id() const { return pid_; }
    // For a failure message: how the program ended, or, while it runs, where
    // each of its threads is (from gdb, when the machine has it); for a crash,
    // where its threads were, from its core file when one was kept.
    std::string State() {
        const int code = Wait(0);
        if (code == -1000) {
            return "running:\n" + Threads() + Stacks("-p " + std::to_string(pid_));
        }
        std::string text = "ended with " + std::to_string(code);
        if (code > 128) {
            // Its core file, when the machine keeps one in the working folder.
            for (const std::string& name : {"core." + std::to_string(pid_), std::string("core")}) {
                if (!std::filesystem::exists(name)) continue;
                text += ":\n" + Stacks(program_ + " " + name);
                std::error_code ignored;
                std::filesystem::remove(name, ignored);
                break;
            }
        }
        return text;
    }
    // A failure message: the program's state, then what it wrote to `errors`.
    std::string Report(const std::filesystem::path& errors) {
        return "program " + State() + "\n" + ReadFile(errors);
    }

private:
    // Each thread's name, state and the kernel call it waits in, as the
    // kernel shows them: they tell a process that is ending (its threads
    // gone or in "D" state) from one that still runs, where gdb can no
    // longer attach.
    std::string Threads() const {
        namespace fs = std::filesystem;
        const fs::path tasks = "/proc/" + std::to_string(pid_) + "/task";
        std::string text;
        // The process may end under the walk: an error ends the list, it
        // never throws out of a failure's report.
        std::error_code error;
        for (fs::directory_iterator it(tasks, error), end; !error && it != end;
             it.increment(error)) {
            const fs::directory_entry& task = *it;
            const auto read = [&](const char* name) {
                std::ifstream in(task.path() / name);
                std::string value;
                std::getline(in, value);
                return value;
            };
            const char state = Korvane::testsupport::StateLetter(read("stat"));
            text += "thread " + task.path().filename().string() + " " + read("comm") + " " +
                    (state ? state : '?') + " " + read("wchan") + "\n";
        }
        return text;
    }

    // Each thread's stack from gdb (when the machine has it), for `target`:
    // "-p <pid>" or "<program> <core file>".
    static std::string Stacks(const std::string& target) {
        const std::string command = "command -v gdb >/dev/null && timeout 30 gdb " + target +
                                    " -batch -ex 'thread apply all bt 30' 2>/dev/null";
        return CommandOutput(command);
    }

    std::string program_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int code_ = 0;
};

// One run of tools/standin-service with its own arguments.
class StandinProcess {
public:
    explicit StandinProcess(std::vector<std::string> args) {
        const std::string program =
            std::string(TOMEL_BINARY_DIR) + "/tools/standin-service/standin-service";
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        lines_ = fdopen(out[0], "r");
        char buffer[1024];
        while (lines_ && std::fgets(buffer, sizeof buffer, lines_)) {
            std::string line(buffer);
            while (!line.empty() && line.back() == '\n') line.pop_back();
            if (line == "ready") {
                ready_ = true;
                break;
            }
            if (line.rfind("Demo account: ", 0) == 0) demoLine_ = line;
            const auto eq = line.find('=');
            if (eq != std::string::npos) settings_[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;
    ~StandinProcess() {
        Stop();
        if (lines_) std::fclose(lines_);
    }
    // Ends the process (it writes its request log, when asked for one).
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }
    bool Ready() const { return ready_; }
    const std::map<std::string, std::string>& Settings() const { return settings_; }
    const std::string& DemoLine() const { return demoLine_; }

private:
    pid_t pid_ = 0;
    FILE* lines_ = nullptr;
    bool ready_ = false;
    std::map<std::string, std::string> settings_;
    std::string demoLine_;
};

}  // namespace tomel_test
