// What a reader sees: milliseconds until a chapter's text is in the pixels the
// X server holds, for the real `tomelreader` program beside a bare web view
// (tomel_bare_webview) showing the same text in the same run. Run under an X
// server of its own (for example xvfb-run -s "-screen 0 1280x900x24"); not
// run by CI. Paths:
//   cold     start of the reader process to the handed chapter painted;
//            floor: start of the bare program to its page painted.
//   handoff  the main program's hand-off to the running reader (block filled,
//            message 2028 posted through the window link) to the chapter
//            painted; floor: the text put into the bare program's loaded page
//            by one script call.
//   next     the next-chapter key (preloaded chapter) to its text painted;
//            floor as for handoff.
//   download, download next
//            as handoff and next for chapters missing from the cache: the
//            reader fetches them from the fixture site (127.0.0.1, the
//            site's rules in the database) first; floor as for handoff.
// Every chapter holds 10,000 characters; the whole book (2,000 chapters) is
// in the chapter cache but for the chapters of the download path. The
// hand-off block is cleared before each round.
//
//   READER_BENCH_PATHS   paths to run, e.g. "download" or "cold,next" (all)
//   READER_BENCH_ROUNDS  cold rounds (7); the other paths run 4 more
//   READER_BENCH_TREE    another build's reader (see ReaderProgramProbe.h)
//   READER_BENCH_VERBOSE every round's figure
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/TemplateFill.h"
#include "base/ZRDataShare.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Folders.h"
#include "reader/ReaderTestWorld.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "ReaderProgramProbe.h"

namespace Korvane {
namespace {

using namespace readerbench;

constexpr int kChapterChars = 10000;
const std::wstring kSite = L"fxgbk", kBook = L"1002";

// ---------------------------------------------------------------- the book

const wchar_t kCommon[] =
    L"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下"
    L"过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两"
    L"体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线"
    L"内"
    L"数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提"
    L"直"
    L"题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别"
    L"她"
    L"手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东"
    L"导";

// Paragraphs of the chapter, one a line; different for every chapter.
std::vector<std::wstring> ChapterParagraphs(size_t index) {
    std::mt19937 random(static_cast<unsigned>(index) * 7919u + 17u);
    const size_t common = std::size(kCommon) - 1;
    std::vector<std::wstring> paragraphs;
    size_t total = 0;
    while (total < kChapterChars) {
        const size_t length = std::min<size_t>(60 + random() % 240, kChapterChars - total);
        std::wstring p;
        for (size_t i = 0; i < length; ++i) {
            p += (i + 1) % 23 == 0 ? L'，' : kCommon[random() % common];
        }
        p += L'。';
        total += p.size();
        paragraphs.push_back(std::move(p));
    }
    return paragraphs;
}

// The bare program's page of a chapter and its text file for "show".
struct FloorFiles {
    std::string page, text;
};

const char kFloorPage[] = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>floor</title>
<style>
body { margin: 0; background: #eceef1; color: #2b2f36; }
.sheet { width: 70%; margin: 24px auto; padding: 40px 64px; background: #fbfbfc; }
h1 { margin: 0 0 8px; font: 600 27px/1.4 "Noto Serif CJK SC", serif; text-align: center; }
.meta { margin: 0 0 32px; padding-bottom: 16px; font-size: 13px; text-align: center; }
p { margin: 0 0 22px; font: 18px/1.8 "Noto Serif CJK SC", serif; text-indent: 2em; }
</style>
<script>
function show(text) {
  var out = document.createDocumentFragment();
  text.split("\n").forEach(function (line) {
    var p = document.createElement("p"); p.textContent = line; out.appendChild(p);
  });
  var box = document.getElementById("text");
  box.textContent = "";
  box.appendChild(out);
  window.scrollTo(0, 0);
}
</script></head><body><div style="height:120px"></div><div class="sheet"><h1>第一章</h1><div class="meta">作者：古风</div><div id="text">)";

FloorFiles WriteFloorFiles(const std::string& folder, size_t index,
                           const std::vector<std::wstring>& paragraphs) {
    FloorFiles files{folder + "/floor" + std::to_string(index) + ".html",
                     folder + "/floor" + std::to_string(index) + ".txt"};
    std::ofstream page(files.page, std::ios::binary), text(files.text, std::ios::binary);
    page << kFloorPage;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const std::string p = platform::WideToUtf8(paragraphs[i]);
        page << "<p>" << p << "</p>";
        text << (i ? "\n" : "") << p;
    }
    page << "</div></div></body></html>";
    return files;
}

// Rounds that timed out (-1) leave the median; their count is said.
std::vector<double> Timed(const std::vector<double>& all) {
    std::vector<double> timed;
    for (double v : all) {
        if (v >= 0) timed.push_back(v);
    }
    return timed;
}

void Report(const char* path, const std::vector<double>& ours, const std::vector<double>& floor) {
    const double o = Median(Timed(ours)), f = Median(Timed(floor));
    std::printf("reader %s: %.0f ms, floor %.0f ms, ratio %.2f", path, o, f, f > 0 ? o / f : 0);
    const size_t lost = ours.size() - Timed(ours).size(),
                 floorLost = floor.size() - Timed(floor).size();
    if (lost || floorLost)
        std::printf(" (timed out: %zu of ours, %zu of the floor)", lost, floorLost);
    std::printf("\n");
    if (std::getenv("READER_BENCH_VERBOSE")) {
        std::printf("  ours ");
        for (double v : ours) std::printf(" %.0f", v);
        std::printf("\n  floor");
        for (double v : floor) std::printf(" %.0f", v);
        std::printf("\n");
    }
    std::fflush(stdout);
}

// The paths named in READER_BENCH_PATHS (separated by commas; every path
// when unset).
bool Wanted(const std::string& path) {
    const char* list = std::getenv("READER_BENCH_PATHS");
    if (!list || !*list) return true;
    return ("," + std::string(list) + ",").find("," + path + ",") != std::string::npos;
}

// The chapter's text as the fixture site's page holds it: full-width
// indents, paragraphs ended by runs of <br />.
std::string SitePageText(size_t index) {
    std::string text = "\r\n";
    for (const auto& p : ChapterParagraphs(index)) {
        text += "\u3000\u3000" + platform::WideToUtf8(p) + "<br />\r\n<br />\r\n";
    }
    return text;
}

int Run() {
    Screen screen;
    if (!screen.IsOpen()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const ReaderProgram reader = ChosenReader();
    if (::access(reader.path.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "no reader program at %s\n", reader.path.c_str());
        return 1;
    }
    std::printf("reader program: %s\n", reader.path.c_str());
    testing::World().Reset();
    if (!InstallPagesOf(reader)) {
        std::fprintf(stderr, "no reading pages in %s\n", reader.pack.c_str());
        return 1;
    }
    // Chapters fetched from the site carry the same text as the cached ones.
    testing::World().sites.SetChapterText(
        [](const fixtures::FixtureBook&, size_t index) { return SitePageText(index); });
    if (!testing::FetchBookList(kSite, kBook)) {
        std::fprintf(stderr, "no chapter list\n");
        return 1;
    }
    std::vector<MCChapterRecord> chapters;
    MCBookDataBase::Instance().GetChapters(kSite, kBook, chapters);
    if (chapters.size() < 1950) return 1;
    const std::string folder = platform::WideToUtf8(platform::DataFolder());
    std::vector<FloorFiles> floorFiles(chapters.size());
    for (size_t i = 0; i < chapters.size(); ++i) {
        const auto paragraphs = ChapterParagraphs(i);
        std::wstring html;
        for (const auto& p : paragraphs) html += L"<p>" + p + L"</p>\n";
        testing::WriteCachedChapter(kSite, kBook, chapters[i].ChapterID, html);
        floorFiles[i] = WriteFloorFiles(folder, i, paragraphs);
    }
    PlaceReaderWindow();
    screen.PointAt(kWindowWidth / 2, kWindowHeight / 2);

    const std::string bare =
        platform::WideToUtf8(platform::ProgramFolder()) + "/tomel_bare_webview";
    const std::vector<std::string> bareGeometry = {"0", "0", std::to_string(kWindowWidth),
                                                   std::to_string(kWindowHeight)};
    ZRDataShare share;
    share.Open();
    auto handOver = [&](size_t index) {
        share.Set({kSite, kBook, chapters[index].ChapterID, L"长河落日", L"古风", L"", L""}, 0);
    };
    auto hasText = [](const Shot& s) { return s.HasText(); };
    const int rounds = EnvInt("READER_BENCH_ROUNDS", 7);

    // ---- cold: the two programs in turn, each from its start.
    if (Wanted("cold")) {
        // The bare view finds the graphics driver's shader cache of the
        // home folder as earlier runs left it; the reader keeps its own in
        // the data folder, new with the book. A returning user's reader has
        // drawn its pages before: it is started and closed a few times
        // first, not counted, until its cache holds what a start draws with.
        for (int warm = 0; warm < 4; ++warm) {
            share.Clear();
            handOver(200 + static_cast<size_t>(warm) * 10);
            Child ours = Spawn({reader.path, "-read"}, false);
            screen.WaitFor(Clock::now(), hasText);
            Settle(1000);
            CloseReader(ours);
            Settle(300);
        }
        std::vector<double> cold, coldFloor;
        for (int round = 0; round < rounds; ++round) {
            const size_t index = 300 + static_cast<size_t>(round) * 10;
            share.Clear();
            handOver(index);
            auto start = Clock::now();
            Child ours = Spawn({reader.path, "-read"}, false);
            cold.push_back(screen.WaitFor(start, hasText));
            Settle(1000);
            CloseReader(ours);
            Settle(300);

            std::vector<std::string> argv = {bare, floorFiles[index].page};
            argv.insert(argv.end(), bareGeometry.begin(), bareGeometry.end());
            start = Clock::now();
            Child floor = Spawn(argv, true);
            coldFloor.push_back(screen.WaitFor(start, hasText));
            Settle(300);
            Send(floor, "quit");
            Reap(floor, 10000);
            Settle(300);
        }
        Report("cold", cold, coldFloor);
    }

    // A running reader: each round a hand-off (timed from filling the block)
    // and then the next-chapter key, both to the new text painted.
    auto handOffAndNext = [&](size_t firstShown, size_t firstIndex, std::vector<double>& handoff,
                              std::vector<double>& next, int& preloaded) {
        share.Clear();
        handOver(firstShown);
        Child ours = Spawn({reader.path, "-read"}, false);
        screen.WaitFor(Clock::now(), hasText);
        Settle(2000);
        for (int round = 0; round < rounds + 4; ++round) {
            const size_t index = firstIndex + static_cast<size_t>(round) * 10;
            Shot before = screen.Grab();
            share.Clear();
            auto start = Clock::now();
            handOver(index);
            PostHandOff();
            handoff.push_back(
                screen.WaitFor(start, [&](const Shot& s) { return s.OtherTextThan(before); }));
            Settle(1000);
            preloaded +=
                IsCachedPageComplete(ChapterTextPath(kSite, kBook, chapters[index + 1].ChapterID));
            before = screen.Grab();
            screen.PointAt(kWindowWidth / 2, kWindowHeight / 2);
            start = Clock::now();
            screen.PressKey(XK_Right);
            next.push_back(
                screen.WaitFor(start, [&](const Shot& s) { return s.OtherTextThan(before); }));
            Settle(1000);
        }
        CloseReader(ours);
    };

    // ---- handoff and next: chapters in the cache.
    std::vector<double> handoff, next;
    if (Wanted("handoff") || Wanted("next")) {
        int preloaded = 0;
        handOffAndNext(1000, 500, handoff, next, preloaded);
    }

    // ---- download: chapters missing from the cache, fetched from the site
    // while the reader waits. They lie before the chapter the reader opens
    // with, so its preloader (which fetches what follows) leaves them alone.
    std::vector<double> download, downloadNext;
    int preloaded = 0;
    if (Wanted("download")) {
        for (int round = 0; round < rounds + 4; ++round) {
            const size_t index = 100 + static_cast<size_t>(round) * 10;
            for (size_t i : {index, index + 1}) {
                platform::RemoveFile(ChapterTextPath(kSite, kBook, chapters[i].ChapterID));
            }
        }
        handOffAndNext(1900, 100, download, downloadNext, preloaded);
    }

    // ---- the floor of the paths in a running program: one script call.
    if (!handoff.empty() || !download.empty()) {
        std::vector<double> shown;
        std::vector<std::string> argv = {bare, floorFiles[1000].page};
        argv.insert(argv.end(), bareGeometry.begin(), bareGeometry.end());
        Child floor = Spawn(argv, true);
        screen.WaitFor(Clock::now(), hasText);
        Settle(1000);
        for (int round = 0; round < rounds + 4; ++round) {
            const Shot before = screen.Grab();
            const auto start = Clock::now();
            Send(floor, "show " + floorFiles[1001 + static_cast<size_t>(round)].text);
            shown.push_back(
                screen.WaitFor(start, [&](const Shot& s) { return s.OtherTextThan(before); }));
            Settle(600);
        }
        Send(floor, "quit");
        Reap(floor, 10000);
        if (Wanted("handoff")) Report("handoff", handoff, shown);
        if (Wanted("next")) Report("next", next, shown);
        if (!download.empty()) {
            Report("download", download, shown);
            Report("download next", downloadNext, shown);
            // A next chapter the reader fetched before the key was pressed
            // was timed from the cache.
            if (preloaded)
                std::printf("  (%d next chapters were cached before the key)\n", preloaded);
        }
    }
    return 0;
}

}  // namespace
}  // namespace Korvane

int main() {
    return Korvane::Run();
}
