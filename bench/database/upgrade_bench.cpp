// Upgrading a user database of the oldest schema (version 55) with 5,000
// and 20,000 books: the time should grow in proportion to the books.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "database/MCDataBaseUpgrade.h"
#include "database/MCSqlite.h"
#include "database/SiteRulesFile.h"

namespace fs = std::filesystem;
using namespace Korvane;

namespace {

constexpr int kSites = 40;
constexpr int kChaptersPerBook = 20;

fs::path Folder() {
    static const fs::path folder = [] {
        std::random_device rd;
        fs::path p = fs::temp_directory_path() / ("tomel-upgrade-bench-" + std::to_string(rd()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

std::wstring Site(int i) {
    return L"site" + std::to_wstring(i % kSites);
}

std::wstring TemplatePath() {
    static const std::wstring path = [] {
        std::vector<MCSiteRule> rules;
        for (int i = 0; i < kSites; ++i) {
            MCSiteRule rule;
            rule.SiteID = Site(i);
            rule.SiteName = L"站点" + std::to_wstring(i);
            rule.ArticleURL = L"http://" + rule.SiteID + L".example/{articleid}";
            rules.push_back(rule);
        }
        const std::wstring p = (Folder() / "template.dll").wstring();
        CreateTemplateDatabase(p, rules, 60);
        return p;
    }();
    return path;
}

// A database as version 55 left it: every book read once, its chapter list
// cached, a few shelf categories.
bool MakeOldDatabase(const std::wstring& path, int books) {
    fs::remove(path);
    MCSqlite db;
    if (!db.Open(path)) return false;
    std::wstring sql =
        L"Begin Transaction;"
        L"create table Article(SiteID text, ArticleID text, ArticleVolumnURLFromHome text,"
        L" ArticleTitle text, ArticleAuthor text, ArticleIntro text, ArticlePic text,"
        L" LastArticleInfo text, ArticleClass text, ArticleClassID integer, ArticleState integer,"
        L" UpdateTime integer, HaveUpdate integer, InLocalShelf integer, InOnlineShelf integer,"
        L" LocalCategoryId integer, AddToOnlineShelfTime integer, ReadTime integer);"
        L"create table LastReadHistory(SiteID text, StoryID text, ReadChapter text,"
        L" VScrollBarPos integer);"
        L"create table BookCategory(ID integer, CategoryName text, OrderIndex integer);"
        L"create table Chapter([ID] integer,[SiteID] varchar(50),[ArticleID] varchar(50),"
        L"[SubVolumnsName] varchar(400),[ChapterName] varchar(400),[ChapterID] varchar(400),"
        L"[ChapterContent] text,[ChapterContentPic] blob,"
        L" Primary Key(SiteID,ArticleID,ChapterID));"
        L"create table HTMLParam([ParamName] varchar(50),[ParamValue] varchar(50),"
        L" Primary Key(ParamName));"
        L"insert into HTMLParam values('Version','55');"
        L"create table Site(SiteID text primary key, SiteName text);";
    for (int c = 1; c <= 8; ++c) {
        sql += L"insert into BookCategory values(" + std::to_wstring(c) + L",'分类" +
               std::to_wstring(c) + L"'," + std::to_wstring(c) + L");";
    }
    if (db.ExecSQL(sql) == -1) return false;
    for (int b = 0; b < books; ++b) {
        const std::wstring site = L"'" + Site(b) + L"'";
        const std::wstring id = L"'" + std::to_wstring(100000 + b) + L"'";
        std::wstring rows = L"insert into Article values(" + site + L"," + id +
                            L",'v','书名','作者','简介','p.jpg','第十章','玄幻',1,1," +
                            std::to_wstring(1700000000 + b) + L",0,1,0," + std::to_wstring(b % 9) +
                            L",0,1700000000);" + L"insert into LastReadHistory values(" + site +
                            L"," + id + L",'" + std::to_wstring(b % kChaptersPerBook) + L"',120);";
        for (int c = 0; c < kChaptersPerBook; ++c) {
            rows += L"insert into Chapter(ID,SiteID,ArticleID,ChapterID,ChapterName) values(" +
                    std::to_wstring(c) + L"," + site + L"," + id + L",'" + std::to_wstring(c) +
                    L"','第" + std::to_wstring(c + 1) + L"章');";
        }
        if (db.ExecSQL(rows) == -1) return false;
    }
    return db.ExecSQL(L"Commit Transaction;") != -1;
}

void BM_UpgradeOldDatabase(benchmark::State& state) {
    const int books = static_cast<int>(state.range(0));
    const std::wstring original = (Folder() / ("old-" + std::to_string(books) + ".dll")).wstring();
    const std::wstring user = (Folder() / "user.dll").wstring();
    if (!MakeOldDatabase(original, books)) {
        state.SkipWithError("the old database could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(user);
        fs::copy_file(original, user);
        MCDataBaseUpgrade upgrade;
        upgrade.userDataBasePath = user;
        upgrade.templateDataBasePath = TemplatePath();
        state.ResumeTiming();
        if (!UpgradeDatabase(upgrade)) state.SkipWithError("the upgrade failed");
    }
    state.SetItemsProcessed(state.iterations() * books);
}
BENCHMARK(BM_UpgradeOldDatabase)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}
