// Saving and reading a 10,000-chapter list, side by side with the sqlite3
// shell inserting the same rows in one transaction into the same schema.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "database/MCBookDataBase.h"
#include "database/Schema.h"
#include "platform/core/Text.h"

namespace fs = std::filesystem;
using namespace Korvane;

namespace {

constexpr int kChapters = 10000;

fs::path Folder() {
    static const fs::path folder = [] {
        std::random_device rd;
        fs::path p = fs::temp_directory_path() / ("tomel-db-bench-" + std::to_string(rd()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

std::wstring ChapterId(int i) {
    return std::to_wstring(100000 + i * 7);
}
std::wstring ChapterName(int i) {
    return L"第" + std::to_wstring(i + 1) + L"章 风起云涌";
}

// A fresh database file with the program's tables.
std::wstring FreshDatabase(const std::string& name) {
    const fs::path path = Folder() / name;
    fs::remove(path);
    fs::remove(path.string() + "-journal");
    MCBookDataBase db;
    db.Open(path.wstring());
    db.EnsureTables();
    return path.wstring();
}

void SaveList(MCBookDataBase& db) {
    MCAddChapterTransaction transaction(db);
    for (int i = 0; i < kChapters; ++i) {
        db.SaveChapter(L"fxgbk", L"12345", ChapterId(i), L"正文", ChapterName(i), L"", i);
    }
}

void BM_SaveChapterList(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring path = FreshDatabase("save.db");
        MCBookDataBase db;
        db.Open(path);
        state.ResumeTiming();
        SaveList(db);
    }
    state.SetItemsProcessed(state.iterations() * kChapters);
}
BENCHMARK(BM_SaveChapterList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same list saved again: every chapter already exists and is updated.
void BM_ResaveChapterList(benchmark::State& state) {
    const std::wstring path = FreshDatabase("resave.db");
    MCBookDataBase db;
    db.Open(path);
    SaveList(db);
    for (auto _ : state) SaveList(db);
    state.SetItemsProcessed(state.iterations() * kChapters);
}
BENCHMARK(BM_ResaveChapterList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the sqlite3 shell runs the same inserts in one transaction
// on a fresh file with the same schema.
void BM_ShellInsertsChapterList(benchmark::State& state) {
    const fs::path script = Folder() / "insert.sql";
    {
        std::ofstream out(script, std::ios::binary);
        out << "BEGIN TRANSACTION;\n";
        for (int i = 0; i < kChapters; ++i) {
            out << "INSERT INTO "
                   "Chapter(ID,SiteID,ArticleID,ChapterID,SubVolumnsName,ChapterName,"
                   "ChapterContent) "
                   "VALUES("
                << i << ",'fxgbk','12345','" << platform::WideToUtf8(ChapterId(i)) << "','正文','"
                << platform::WideToUtf8(ChapterName(i)) << "','');\n";
        }
        out << "COMMIT;\n";
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::wstring path = FreshDatabase("shell.db");
        const std::string command =
            "sqlite3 '" + platform::WideToUtf8(path) + "' < '" + script.string() + "'";
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("the sqlite3 shell failed");
    }
    state.SetItemsProcessed(state.iterations() * kChapters);
}
BENCHMARK(BM_ShellInsertsChapterList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetChapters(benchmark::State& state) {
    const std::wstring path = FreshDatabase("read.db");
    MCBookDataBase db;
    db.Open(path);
    SaveList(db);
    std::vector<MCChapterRecord> chapters;
    for (auto _ : state) {
        db.GetChapters(L"fxgbk", L"12345", chapters);
        if (chapters.size() != kChapters) state.SkipWithError("chapters missing");
    }
    state.SetItemsProcessed(state.iterations() * kChapters);
}
BENCHMARK(BM_GetChapters)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a chapter download looks up for each chapter (the book's folder, the
// chapter's name, the author), from one thread and from ten at once as the
// whole-book download does.
void BM_ChapterLookups(benchmark::State& state) {
    static MCBookDataBase* db = [] {
        const std::wstring path = FreshDatabase("lookups.db");
        auto* d = new MCBookDataBase;
        d->Open(path);
        SaveList(*d);
        MCBookRecord book;
        book.ID = L"b1";
        book.SiteID = L"fxgbk";
        book.StoryID = L"12345";
        book.StoryVolumnURLFromHome = L"12";
        book.StoryName = L"风起云涌";
        book.StoryAuthor = L"无名";
        book.StoryIntro = std::wstring(400, L'简');
        d->SaveBook(book);
        return d;
    }();
    int i = static_cast<int>(state.thread_index()) * 997;
    for (auto _ : state) {
        const std::wstring folder = db->GetStoryVolumnURLFromHome(L"fxgbk", L"12345");
        const std::wstring name =
            db->GetChapterName(L"fxgbk", L"12345", ChapterId(i++ % kChapters));
        const std::wstring author = db->GetStoryAuthor(L"fxgbk", L"12345");
        if (folder.empty() || name.empty() || author.empty()) state.SkipWithError("lookup failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChapterLookups)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
