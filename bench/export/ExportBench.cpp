// The fixture book of 2,000 chapters, downloaded once by the site engine,
// exported to EPUB and to text (chapters loaded from the cache pages and
// written out), beside `zip -r -8` of the same cache pages, in one run.
//
//   tomel_export_bench [rounds]     (default 3; medians count)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DownloadSignals.h"
#include "FixtureSites.h"
#include "base/Strings.h"
#include "base/ZREvent.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "export/ZRExportEPUB.h"
#include "export/ZRExportText.h"
#include "sites/MCSiteManager.h"
#include "sites/ZRStoryDownLoad.h"

using namespace Korvane;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

uint64_t FileSize(const std::wstring& path) {
    std::error_code ec;
    const auto size = fs::file_size(WideToUtf8(path), ec);
    return ec ? 0 : size;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char tmpl[] = "/tmp/tomel-export-bench-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    const std::string data = root + "/data";
    fs::create_directories(data);
    fs::create_directories(root + "/run");
    fs::create_directories(root + "/out");
    setenv("TOMEL_DATA_DIR", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);

    fixtures::FixtureSites sites;
    if (!sites.Start()) return 1;
    const std::string db = data + "/idata.dll";
    fixtures::FixtureSites::WriteSiteTable(db, sites.Rules());
    MCBookDataBase::Instance().Open(Utf8StringToWide(db));
    MCBookDataBase::Instance().EnsureTables();
    MCSiteManager::Instance().LoadRules();

    const std::wstring site = L"fxgbk";
    const std::wstring story = L"1002";
    {
        fixtures::DownloadSignals listener;
        ZRStoryDownLoad downloader;
        downloader.SetListener(&listener);
        downloader.Start(story, site);
        if (listener.saved.Wait(120000) != kZRWaitObject0) return 2;
        downloader.StartThread(site, story, kReaderNormal, 0);
        if (listener.finished.Wait(600000) != kZRWaitObject0) return 3;
    }
    const std::wstring bookFolder = BookFolderPath(site, story);
    const std::wstring out = Utf8StringToWide(root + "/out/");
    std::vector<MCChapterRecord> chapters;
    MCBookDataBase::Instance().GetChapters(site, story, chapters);
    const double count = static_cast<double>(chapters.size());
    uint64_t pageBytes = 0;
    for (const auto& entry : fs::directory_iterator(WideToUtf8(bookFolder))) {
        if (entry.path().extension() == ".txt") pageBytes += entry.file_size();
    }

    std::vector<double> epub, text, zip;
    uint64_t epubSize = 0, textSize = 0, zipSize = 0;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        ZRExportEPUB epubExporter;
        epubExporter.Title = L"长河落日";
        epubExporter.Author = L"古风";
        epubExporter.LoadChapters(site, story, nullptr);
        const std::wstring epubPath = epubExporter.Export(out, 0, nullptr);
        epub.push_back(Seconds(start));
        epubSize = FileSize(epubPath);

        start = Clock::now();
        ZRExportText textExporter;
        textExporter.Title = L"长河落日";
        textExporter.Author = L"古风";
        textExporter.LoadChapters(site, story, nullptr);
        const std::wstring textPath = textExporter.Export(out, 0, nullptr);
        text.push_back(Seconds(start));
        textSize = FileSize(textPath);

        const std::string zipPath = root + "/out/pages.zip";
        fs::remove(zipPath);
        start = Clock::now();
        const std::string command =
            "cd '" + WideToUtf8(bookFolder) + "' && zip -q -r -8 '" + zipPath + "' . -i '*.txt'";
        if (std::system(command.c_str()) != 0) return 4;
        zip.push_back(Seconds(start));
        zipSize = FileSize(Utf8StringToWide(zipPath));
        if (epubSize == 0 || textSize == 0) return 5;
    }

    std::printf("book: %.0f chapters, %.1f MiB of cache pages; %d rounds, medians\n", count,
                static_cast<double>(pageBytes) / 1048576.0, rounds);
    std::printf("EPUB export     %7.3f s  %8.0f chapters/s  %6.2f MiB\n", Median(epub),
                count / Median(epub), static_cast<double>(epubSize) / 1048576.0);
    std::printf("text export     %7.3f s  %8.0f chapters/s  %6.2f MiB\n", Median(text),
                count / Median(text), static_cast<double>(textSize) / 1048576.0);
    std::printf("zip -r -8 pages %7.3f s  %8.0f chapters/s  %6.2f MiB\n", Median(zip),
                count / Median(zip), static_cast<double>(zipSize) / 1048576.0);
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
