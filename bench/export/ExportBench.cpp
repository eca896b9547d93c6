// A book of 3,000 full-length chapters (about 10,000 Chinese characters
// each, with the markup novel sites send: paragraphs as <p> or as &nbsp;
// indents and <br />, named and numeric entities, advertisement blocks with
// scripts), written to the cache by the engine's own page writer, exported
// to EPUB and to text as the export window does it (chapters loaded from
// the cache, then written out). Each export runs beside its floor in the
// same interleaved rounds:
//   epub: `zip -r -9` of the pages the EPUB export writes, unpacked once
//         into a folder;
//   txt:  the cache pages read and converted to GB18030 by `iconv` in a
//         shell pipeline.
// Prints the medians of the rounds and the median of the per-round ratios,
// with the machine's load average.
//
//   tomel_export_bench [rounds] [chapters]     (defaults 5 and 3000)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/Strings.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "export/ZRExportEPUB.h"
#include "export/ZRExportText.h"
#include "sites/ZRStoryExportHTML.h"

using namespace Korvane;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double Millis(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

uint64_t FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Chinese prose from a skewed character distribution, as novels are.
class Prose {
public:
    explicit Prose(uint32_t seed) : rng_(seed) {}

    std::wstring Sentence() {
        static const std::wstring common =
            L"的一是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会"
            L"家可下而过天去能对小多然于心学么之都好看起发当没成只如事把还用第样道想作种开美总从"
            L"无情己面最女但现前些所同日手又行意动方期它头经长儿回位分爱老因很给名法间斯知世什两"
            L"次使身者被高已亲其进此话常与活正感";
        static const std::wstring rare =
            L"剑仙魔宗门灵气丹药修炼境界突破长老弟子师尊掌门秘籍阵法妖兽渡劫飞升洞府法宝神识";
        std::wstring s;
        const int n = 8 + static_cast<int>(rng_() % 20);
        for (int i = 0; i < n; ++i) {
            if (rng_() % 5 == 0) {
                s += rare[rng_() % rare.size()];
            } else {
                const auto at = static_cast<size_t>(pick_(rng_));
                s += common[std::min(at, common.size() - 1)];
            }
        }
        return s;
    }

    // About `characters` characters of one chapter as a site sends it.
    std::wstring Chapter(size_t characters) {
        const bool paragraphs = rng_() % 2 == 0;  // <p> pages, else &nbsp; and <br />
        std::wstring html;
        size_t written = 0;
        int paragraph = 0;
        while (written < characters) {
            std::wstring text;
            const int sentences = 2 + static_cast<int>(rng_() % 5);
            for (int i = 0; i < sentences; ++i) {
                std::wstring sentence = Sentence();
                written += sentence.size() + 1;
                switch (rng_() % 8) {
                    case 0:
                        text += L"&ldquo;" + sentence + L"&rdquo;";
                        break;
                    case 1:
                        text += sentence + L"&hellip;&hellip;";
                        break;
                    case 2:
                        text += L"&#8220;" + sentence + L"&#8221;";
                        break;
                    default:
                        text += sentence + (rng_() % 2 ? L"，" : L"。");
                }
            }
            if (paragraphs) {
                html += L"<p>" + text + L"</p>\n";
            } else {
                html += L"&nbsp;&nbsp;&nbsp;&nbsp;" + text + L"<br />\r\n<br />\r\n";
            }
            if (++paragraph % 40 == 0) {
                html +=
                    L"<div class=\"ads\" id=\"ad" + std::to_wstring(paragraph) +
                    L"\"><script type=\"text/javascript\">var _ad = {id: 'c" +
                    std::to_wstring(rng_() % 1000) +
                    L"', w: 728};(function(){document.write('<a href=\"http://ad.example.com/\">"
                    L"</a>');})();</script><a href=\"http://ad.example.com/go?u=1&amp;v=2\">"
                    L"本站最新网址 www.example.com 请收藏&nbsp;&gt;&gt;</a></div>\r\n";
            }
        }
        return html;
    }

private:
    std::mt19937 rng_;
    std::geometric_distribution<int> pick_{0.04};
};

struct Figures {
    std::vector<double> ours, floor, ratio;
    uint64_t ourBytes = 0, floorBytes = 0;

    void Add(double a, double b) {
        ours.push_back(a);
        floor.push_back(b);
        ratio.push_back(a / b);
    }
    void Print(const char* name) const {
        std::printf("%s: %.0f ms, floor %.0f ms, ratio %.2f  (rounds:", name, Median(ours),
                    Median(floor), Median(ratio));
        for (double r : ratio) std::printf(" %.2f", r);
        std::printf("; %.1f MiB, floor %.1f MiB)\n", static_cast<double>(ourBytes) / 1048576.0,
                    static_cast<double>(floorBytes) / 1048576.0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int chapterCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3000;
    char tmpl[] = "/tmp/tomel-export-bench-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    const std::string data = root + "/data";
    fs::create_directories(data);
    fs::create_directories(root + "/run");
    fs::create_directories(root + "/out");
    setenv("TOMEL_DATA_DIR", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);

    MCBookDataBase& db = MCBookDataBase::Instance();
    db.Open(Utf8StringToWide(data + "/idata.dll"));
    db.EnsureTables();

    // The book: its row, its chapter rows, its cache pages.
    const std::wstring site = L"benchsite";
    const std::wstring story = L"3000";
    const std::wstring title = L"长河落日";
    const std::wstring author = L"古风";
    const std::wstring key = MakeBookKey(site, story);
    MCBookRecord record;
    record.ID = key;
    record.SiteID = site;
    record.StoryID = story;
    record.SiteName = L"书站";
    record.StoryName = title;
    record.StoryAuthor = author;
    record.InShelf = 1;
    db.SaveBook(record);
    std::vector<std::wstring> names;
    {
        MCAddChapterTransaction transaction(db);
        for (int i = 0; i < chapterCount; ++i) {
            names.push_back(L"第" + std::to_wstring(i + 1) + L"章 风起云涌");
            db.SaveChapter(site, story, L"c" + std::to_wstring(i), L"", names.back(), L"", i);
        }
        transaction.End();
    }
    ZRStoryExportHTML writer;
    writer.SetBookKey(key);
    const std::string bookFolder = WideToUtf8(writer.BookFolder());
    {
        Prose prose(20261214);
        for (int i = 0; i < chapterCount; ++i) {
            writer.WriteChapterPage(L"c" + std::to_wstring(i), author, names[size_t(i)],
                                    prose.Chapter(10000), record.SiteName);
        }
    }
    uint64_t pageBytes = 0;
    int pageCount = 0;
    for (const auto& entry : fs::directory_iterator(bookFolder)) {
        if (entry.path().extension() == ".txt") {
            pageBytes += entry.file_size();
            ++pageCount;
        }
    }
    if (pageCount != chapterCount) return 2;

    const std::wstring out = Utf8StringToWide(root + "/out/");
    auto exportEpub = [&] {
        ZRExportEPUB exporter;
        exporter.SetBook(title, author, {});
        exporter.LoadChapters(site, story, nullptr);
        return WideToUtf8(exporter.Export(out, 0, nullptr));
    };
    auto exportText = [&] {
        ZRExportText exporter;
        exporter.SetBook(title, author, {});
        exporter.LoadChapters(site, story, nullptr);
        return WideToUtf8(exporter.Export(out, 0, nullptr));
    };

    // The EPUB's own pages, unpacked once: what the zip floor packs.
    const std::string pages = root + "/pages";
    {
        const std::string first = exportEpub();
        if (first.empty()) return 3;
        if (!Run("unzip -q -d '" + pages + "' '" + first + "'")) return 4;
        fs::remove(first);
    }

    std::printf("book: %d chapters, %.1f MiB of cache pages (GBK); %d interleaved rounds\n",
                chapterCount, static_cast<double>(pageBytes) / 1048576.0, rounds);
    std::printf("load before: %s\n", Load().c_str());
    Figures epub, text;
    const std::string zipPath = root + "/floor.zip";
    const std::string iconvPath = root + "/floor.txt";
    for (int round = 0; round < rounds; ++round) {
        // Floors and exports take turns going first.
        auto epubRound = [&](bool floorFirst) {
            double ours = 0, floor = 0;
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == floorFirst) {
                    fs::remove(zipPath);
                    const auto start = Clock::now();
                    if (!Run("cd '" + pages + "' && zip -q -r -9 '" + zipPath + "' .")) {
                        std::exit(5);
                    }
                    floor = Millis(start);
                    epub.floorBytes = FileSize(zipPath);
                } else {
                    const auto start = Clock::now();
                    const std::string path = exportEpub();
                    ours = Millis(start);
                    if (path.empty()) std::exit(6);
                    epub.ourBytes = FileSize(path);
                    fs::remove(path);
                }
            }
            epub.Add(ours, floor);
        };
        auto textRound = [&](bool floorFirst) {
            double ours = 0, floor = 0;
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == floorFirst) {
                    const auto start = Clock::now();
                    if (!Run("cd '" + bookFolder + "' && cat *.txt | iconv -f GBK -t GB18030 > '" +
                             iconvPath + "'")) {
                        std::exit(7);
                    }
                    floor = Millis(start);
                    text.floorBytes = FileSize(iconvPath);
                } else {
                    const auto start = Clock::now();
                    const std::string path = exportText();
                    ours = Millis(start);
                    if (path.empty()) std::exit(8);
                    text.ourBytes = FileSize(path);
                    fs::remove(path);
                }
            }
            text.Add(ours, floor);
        };
        epubRound(round % 2 == 0);
        textRound(round % 2 == 1);
    }
    epub.Print("epub");
    text.Print("txt");
    std::printf("load after: %s\n", Load().c_str());
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
