// Peak memory of parsing big pages through the engine's real paths: a 50 MB
// search result page, a chapter list of 200,000 entries (14 MB) and a 30 MB
// chapter page, each fetched over HTTP from a server in a child process and
// handled by the search manager or the book object as the program does.
//
//   tomel_sites_page_memory_bench
//
// For each page it prints the time from the request to the handler's report
// and the peak resident memory above the process's own before the request,
// in MB and as a multiple of the page's size; "transfer alone" is the same
// page fetched by a request whose owner reads nothing.

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FixtureSites.h"
#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/ZREvent.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "sites/MCBook.h"
#include "sites/MCSearchStoryManager.h"
#include "sites/MCSiteManager.h"
#include "support/BenchProcess.h"

using namespace Korvane;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kListEntries = 200000;

std::string Gbk(const std::string& utf8) {
    return fixtures::Utf8ToGbk(utf8);
}

// About `bytes` of search results, one table row per book.
std::string SearchPage(std::size_t bytes) {
    std::string page = Gbk("<html><body><table>\r\n");
    for (int i = 0; page.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        page += Gbk("<tr class=\"item\"><td class=\"name\"><a href=\"http://h/book/" + n +
                    "/\">星海长歌第" + n + "部</a></td><td class=\"author\">作者" + n +
                    "</td><td class=\"last\">第" + n + "章 风起</td></tr>\r\n");
    }
    return page + "</table></body></html>";
}

std::string ListPage(int entries) {
    std::string page = Gbk("<html><body><dl>\r\n");
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        page += Gbk("<dd><a href=\"/c/1/" + n + ".html\">第" + n +
                    "章 归途漫漫风雪夜归人</a></dd>\r\n");
    }
    return page + "</dl></body></html>";
}

std::string ChapterPage(std::size_t bytes) {
    const std::string paragraph = Gbk(
        "&nbsp;&nbsp;&nbsp;&nbsp;夜色渐深，山道上只剩下风声和远处隐约的钟声，他停下脚步回头望去。"
        "<br /><br />\r\n");
    std::string page = Gbk("<html><body><div id=\"content\">");
    while (page.size() < bytes) page += paragraph;
    return page + "</div>\r\n<div class=\"nav\"></div></body></html>";
}

class SearchDone : public ISearchStoryManager {
public:
    void OnSearchResult(const std::wstring&, const std::wstring&, const std::wstring&,
                        const std::wstring&, const std::wstring&, const std::wstring&) override {
        ++results;
    }
    void OnSiteSearchDone(const std::wstring&, MCSiteSearchOutcome) override {}
    void OnSearchFinished() override { finished.Set(); }
    long results = 0;
    ZREvent finished{true, false};
};

class BookDone : public IBook {
public:
    void OnScore(MCBook*, bool) override {}
    void OnInfo(MCBook*, bool) override {}
    void OnCover(MCBook*, bool) override {}
    void OnChapterList(MCBook*, MCChapterListOutcome) override { list.Set(); }
    void OnChaptersDone(MCBook*, bool) override { chapters.Set(); }
    void OnChapterProgress(MCBook*, int32_t, int32_t) override {}
    ZREvent list{true, false}, chapters{true, false};
};

class Ignore : public IWinHttp {
public:
    std::wstring OnHttpComplete(MCWinHttp*, bool, ZRHandle*) override {
        done.Set();
        return {};
    }
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}
    ZREvent done{true, false};
};

struct Phase {
    Clock::time_point start;
    long baseKb;
};

Phase Begin() {
    tomel_bench::ResetPeakRss();
    return {Clock::now(), tomel_bench::PeakRssKb()};
}

// The time and the peak so far: taken the moment the handler has reported,
// before the benchmark's own checks (reading the stored list or page) add to
// the peak.
struct Measure {
    double seconds;
    double overMb;
};

Measure End(const Phase& phase) {
    return {std::chrono::duration<double>(Clock::now() - phase.start).count(),
            static_cast<double>(tomel_bench::PeakRssKb() - phase.baseKb) / 1024.0};
}

void Report(const char* name, const Measure& m, double pageMb, const std::string& extra) {
    std::printf("%-22s page %6.1f MB  %6.2f s  peak +%7.1f MB = %4.1f x page  %s\n", name, pageMb,
                m.seconds, m.overMb, m.overMb / pageMb, extra.c_str());
}

}  // namespace

int main() {
    // Before any thread of this process exists.
    static std::size_t sizes[3];
    tomel_bench::ChildServer server([] {
        static httplib::Server http;
        static const std::string search = SearchPage(50u << 20);
        static const std::string list = ListPage(kListEntries);
        static const std::string chapter = ChapterPage(30u << 20);
        http.Get("/search", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(search, "text/html");
        });
        http.Get("/list/1.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(list, "text/html");
        });
        http.Get("/c/1/1.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(chapter, "text/html");
        });
        const int port = http.bind_to_any_port("127.0.0.1");
        std::thread([] { http.listen_after_bind(); }).detach();
        return port;
    });
    if (server.Port() == 0) {
        std::fprintf(stderr, "cannot start the page server\n");
        return 1;
    }
    sizes[0] = SearchPage(50u << 20).size();
    sizes[1] = ListPage(kListEntries).size();
    sizes[2] = ChapterPage(30u << 20).size();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());

    char tmpl[] = "/tmp/tomel-page-memory-XXXXXX";
    const fs::path root = mkdtemp(tmpl);
    fs::create_directories(root / "data");
    fs::create_directories(root / "run");
    setenv("TOMEL_DATA_DIR", (root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    const fixtures::FixtureRule rule = {
        {"SiteID", "big"},
        {"SiteName", "big"},
        {"CodePage", "gbk"},
        {"SiteSearchURL", base + "/search?q=%s"},
        {"ArticleItemSection", "<tr class=\"item\">.*?</tr>"},
        {"ArticleName", "<td class=\"name\"><a [^>]*>(.*?)</a></td>"},
        {"ArticleID", "href=\"[^\"]*/book/(\\d+)/\""},
        {"AuthorName", "<td class=\"author\">(.*?)</td>"},
        {"LastArticleInfo", "<td class=\"last\">(.*?)</td>"},
        {"ArticleURL", base + "/book/{articleid}/"},
        {"ArticleVolumnURL", base + "/list/{articleid}.html"},
        {"ArticleChapterNameID", "<dd><a href=\"[^\"]*\">.*?</a></dd>"},
        {"ArticleChapterName", "<a [^>]*>(.*?)</a>"},
        {"ArticleChapterID", "/(\\d+)\\.html\""},
        {"ArticleChapterURL", base + "/c/{articleid}/{chapterid}.html"},
        {"ArticleChapterContent", "<div id=\"content\">(.*?)</div>\r\n<div class=\"nav\">"},
        {"ArticleChapterContentFilter", "<p class=\"ad\">.*?</p>"},
    };
    const std::string db = (root / "data" / "idata.dll").string();
    fixtures::FixtureSites::WriteSiteTable(db, {rule});
    MCBookDataBase::Instance().Open(Utf8StringToWide(db));
    MCBookDataBase::Instance().EnsureTables();
    MCSiteManager::Instance().LoadRules();
    auto& manager = ZRSingleton<MCWinHttpManager>::Instance();
    const double mb = 1024.0 * 1024.0;

    {
        Ignore ignore;
        auto* request = new MCWinHttp(&ignore);
        const Phase phase = Begin();
        manager.Start(request, Utf8StringToWide(base + "/c/1/1.html"));
        ignore.done.Wait(600000);
        Report("transfer alone", End(phase), static_cast<double>(sizes[2]) / mb, "");
        manager.Finish(request);
    }
    {
        SearchDone done;
        MCSearchStoryManager search(&done);
        const Phase phase = Begin();
        search.Search(L"x", kSearchByTitle, false);
        done.finished.Wait(600000);
        Report("search page", End(phase), static_cast<double>(sizes[0]) / mb,
               std::to_string(done.results) + " results");
    }
    {
        BookDone done;
        MCBook book;
        book.SetSiteID(L"big");
        book.SetStoryID(L"1");
        book.SetSink(&done);
        const Phase phase = Begin();
        book.RequestChapterList();
        done.list.Wait(600000);
        const Measure measure = End(phase);
        std::vector<MCChapterRecord> stored;
        MCBookDataBase::Instance().GetChapters(L"big", L"1", stored);
        Report("chapter list", measure, static_cast<double>(sizes[1]) / mb,
               std::to_string(stored.size()) + " chapters stored");
    }
    {
        MCBookDataBase::Instance().ExecSQL(L"delete from Chapter;");
        MCBookDataBase::Instance().SaveChapter(L"big", L"1", L"1", L"", L"one", L"", 0);
        BookDone done;
        MCBook book;
        book.SetSiteID(L"big");
        book.SetStoryID(L"1");
        book.SetSink(&done);
        const Phase phase = Begin();
        book.DownloadChapters();
        done.chapters.Wait(600000);
        const Measure measure = End(phase);
        const bool cached = IsCachedPageComplete(book.GetChapterPagePath(L"1"));
        Report("chapter page", measure, static_cast<double>(sizes[2]) / mb,
               cached ? "written" : "not written");
    }
    manager.Shutdown();
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
