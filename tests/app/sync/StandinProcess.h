// The stand-in service as a separate process (its request log read back),
// and the main window's service parts for one run of the program, for the
// tests that stop and restart the service between runs.
#pragma once

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/sync/MCAccountSync.h"
#include "database/MCBookDataBase.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"
#include "support/Programs.h"

namespace Korvane::standin_test {

// One request the stand-in answered, as its request log writes it.
struct LoggedRequest {
    std::string method;
    int status = 0;
    std::string target;
    std::string body;
};

using tomel_test::StandinProcess;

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

// A book of the reading history, as the tests put it in the database.
inline MCBookRecord Book(const std::wstring& storyId) {
    MCBookRecord book;
    book.ID = L"guid-" + storyId;
    book.SiteID = L"fxgbk";
    book.SiteName = L"书海阁";
    book.StoryID = storyId;
    book.StoryName = L"书" + storyId;
    book.StoryAuthor = L"古风";
    book.InHistory = true;
    book.ReadTime = 1765600000;
    book.ReadChapterName = L"第一章";
    return book;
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
