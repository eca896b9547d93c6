// The stand-in service as a separate process, and the main window's service
// parts for one run of the program, for the tests that stop and restart the
// service between runs.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sync/MCAccountSync.h"
#include "database/MCBookDataBase.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"

extern char** environ;

namespace Korvane::standin_test {

// One request the stand-in answered, as its request log writes it.
struct LoggedRequest {
    std::string method;
    int status = 0;
    std::string target;
    std::string body;
};

// One run of the stand-in program.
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
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        lines_ = fdopen(out[0], "r");
        char buffer[1024];
        while (lines_ && std::fgets(buffer, sizeof buffer, lines_)) {
            std::string line(buffer);
            while (!line.empty() && line.back() == '\n') line.pop_back();
            if (line == "ready") break;
            if (line.rfind("Demo account: ", 0) == 0) demoLine_ = line;
            const auto eq = line.find('=');
            if (eq != std::string::npos) settings_[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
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
    const std::map<std::string, std::string>& Settings() const { return settings_; }
    const std::string& DemoLine() const { return demoLine_; }

private:
    pid_t pid_ = 0;
    FILE* lines_ = nullptr;
    std::map<std::string, std::string> settings_;
    std::string demoLine_;
};

// The requests of a stopped stand-in's request log, in the order it
// answered them.
inline std::vector<LoggedRequest> ReadRequestLog(const std::string& path) {
    std::vector<LoggedRequest> requests;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        LoggedRequest r;
        fields >> r.method >> r.status >> r.target;
        std::getline(fields >> std::ws, r.body);
        requests.push_back(std::move(r));
    }
    return requests;
}

// The decoded value of `name` in a form body or query ("a=1&b=2").
inline std::string FormValue(const std::string& form, const std::string& name) {
    std::size_t at = 0;
    while (at <= form.size()) {
        std::size_t end = form.find('&', at);
        if (end == std::string::npos) end = form.size();
        const std::string pair = form.substr(at, end - at);
        if (pair.rfind(name + "=", 0) == 0) {
            std::string value;
            const std::string raw = pair.substr(name.size() + 1);
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '%' && i + 2 < raw.size()) {
                    value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    value += raw[i] == '+' ? ' ' : raw[i];
                }
            }
            return value;
        }
        at = end + 1;
    }
    return {};
}

inline std::string PortOf(const std::string& base) {
    return base.substr(base.rfind(':') + 1);
}

struct NullHost : ISyncQueueHost, IAccountSyncHost {
    void OnHistoryRecordSync(HistoryReport, const std::wstring&) override {}
    void RestartAccountChain() override {}
    void PostToMainWindow(std::uint32_t) override {}
    void PostToReader(std::uint32_t, std::uintptr_t) override {}
};

// The main window's service parts for one run of the program.
struct ProgramRun {
    ProgramRun(MCBookDataBase& db, const std::wstring& folder)
        : user(db, folder), queue(user, flags, db, host), chain(user, flags, queue, db, host) {}
    ~ProgramRun() {
        chain.Stop();
        queue.StoreUnsent();  // the window's close
    }
    void WaitIdle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((chain.IsRunning() || queue.IsSending() || user.IsRequestRunning()) &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    NullHost host;
    MCSyncFlags flags;
    MCUser user;
    MCSyncQueue queue;
    MCAccountSync chain;
};

}  // namespace Korvane::standin_test
