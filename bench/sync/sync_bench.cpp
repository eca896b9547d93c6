// The account download chain merging a large account into an empty
// database: a bookshelf of 1,000 books and a reading history of 5,000 rows,
// downloaded from the stand-in service on 127.0.0.1 and written row by row.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "StandinService.h"
#include "app/sync/MCAccountSync.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Text.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"

namespace fs = std::filesystem;
using namespace Korvane;

namespace {

constexpr int kHistory = 5000;
constexpr int kShelf = 1000;
constexpr const char* kUser = "bench-user";

struct NullHost : ISyncQueueHost, IAccountSyncHost {
    void OnHistoryRecordSync(HistoryReport, const std::wstring&) override {}
    void RestartAccountChain() override {}
    void PostToMainWindow(std::uint32_t) override {}
    void PostToReader(std::uint32_t, std::uintptr_t) override {}
};

fs::path Folder() {
    static const fs::path folder = [] {
        std::random_device rd;
        fs::path p = fs::temp_directory_path() / ("tomel-sync-bench-" + std::to_string(rd()));
        fs::create_directories(p / "data");
        fs::create_directories(p / "run");
        return p;
    }();
    return folder;
}

standin::StandinService& Service() {
    static standin::StandinService* service = [] {
        ::setenv("TOMEL_DATA_DIR", (Folder() / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (Folder() / "run").c_str(), 1);
        standin::StandinOptions options;
        options.folder = (Folder() / "standin").string();
        auto* s = new standin::StandinService(options);
        if (!s->Start()) std::abort();
        for (const auto& [name, value] : s->ClientEnvironment()) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        for (int i = 0; i < kHistory; ++i) {
            const std::string id = std::to_string(100000 + i);
            const bool shelf = i < kShelf;
            Json::Value r;
            r["siteid"] = i % 2 ? "fxgbk" : "fxutf";
            r["from_site"] = i % 2 ? "书海阁" : "阅文小站";
            r["bookid"] = id;
            r["book_name"] = "书名" + id;
            r["author"] = "作者" + std::to_string(i % 97);
            r["lastchapterid"] = "c" + id;
            r["lastchaptertitle"] = "第" + std::to_string(i % 300 + 1) + "章";
            r["last_chapter_title"] = "第三百章 大结局";
            r["readtime"] = std::to_string(1700000000 + i);
            r["StoryState"] = "连载中";
            r["guid"] = "guid-" + id;
            r["InShelf"] = shelf;
            r["InHistory"] = true;
            r["UpdateTime"] = "1700000000";
            r["AddShelfTime"] = shelf ? "1700000000" : "0";
            r["StoryClass"] = "玄幻";
            r["HaveUpdate"] = false;
            r["CategoryName"] = shelf ? "收藏" : "";
            r["VScrollBarPos"] = "0";
            r["StoryVolumnURLFromHome"] = "";
            s->PutHistoryRecord(kUser, r);
        }
        return s;
    }();
    return *service;
}

void BM_MergeAccount(benchmark::State& state) {
    Service();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path path = Folder() / ("idata-" + std::to_string(round++) + ".dll");
        MCBookDataBase db;
        db.Open(platform::FromNativePath(path.string()));
        db.EnsureTables();
        NullHost host;
        MCSyncFlags flags;
        MCUser user(db, platform::FromNativePath(Folder().string()));
        MCSyncQueue queue(user, flags, db, host);
        MCAccountSync chain(user, flags, queue, db, host);
        user.SetUser(L"bench", L"key", platform::Utf8ToWide(kUser), 0, 0, 0);
        state.ResumeTiming();

        chain.Start();
        while (chain.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        state.PauseTiming();
        std::vector<MCHistoryBookRecord> history;
        std::vector<MCShelfBookRecord> shelf;
        db.GetHistoryBooks(history);
        db.GetShelfBooks(shelf);
        if (history.size() != static_cast<std::size_t>(kHistory) ||
            shelf.size() != static_cast<std::size_t>(kShelf)) {
            state.SkipWithError("the merge lost rows");
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = kHistory;
}
BENCHMARK(BM_MergeAccount)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
