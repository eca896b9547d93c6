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
// Every chapter holds 10,000 characters; the whole book (2,000 chapters) is
// in the chapter cache. The hand-off block is cleared before each round.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/Paths.h"
#include "base/ZRDataShare.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Folders.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "platform/gui/Messages.h"
#include "platform/gui/WindowLink.h"
#include "reader/ReaderTestWorld.h"
#include "shared/link/MCLinkNames.h"

// Last: Xlib defines names that other headers use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Korvane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWindowWidth = 1000, kWindowHeight = 700;
constexpr int kChapterChars = 10000;
// The reader's message for a book handed over while it runs.
constexpr std::uint32_t kMsgOpenHandedBook = 2028;
const std::wstring kSite = L"fxgbk", kBook = L"1002";

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// ---------------------------------------------------------------- pixels

// A band of the screen inside the chapter's text in both programs.
struct Band {
    int x = EnvInt("READER_BENCH_X", 240), y = EnvInt("READER_BENCH_Y", 420);
    int w = EnvInt("READER_BENCH_W", 520), h = EnvInt("READER_BENCH_H", 140);
};

struct Shot {
    std::vector<std::uint8_t> ink;  // 1 where a pixel is dark
    int inkCount = 0, lightCount = 0;
    // Dark text on a light page: some ink, mostly light. An unmapped area
    // (the black root window) or an empty page does not count.
    bool HasText() const {
        const double n = static_cast<double>(ink.size());
        return n > 0 && inkCount > n * 0.01 && inkCount < n * 0.5 && lightCount > n * 0.4;
    }
    // Text that differs from `before` in a good part of its ink.
    bool OtherTextThan(const Shot& before) const {
        if (!HasText() || before.ink.size() != ink.size()) return HasText();
        int differ = 0;
        for (size_t i = 0; i < ink.size(); ++i) differ += ink[i] != before.ink[i];
        return differ > std::max(inkCount, before.inkCount) / 4;
    }
};

class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {}
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    bool IsOpen() const { return display_ != nullptr; }

    Shot Grab() const {
        Shot shot;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), band_.x, band_.y,
                                  static_cast<unsigned>(band_.w), static_cast<unsigned>(band_.h),
                                  AllPlanes, ZPixmap);
        if (!image) return shot;
        shot.ink.resize(static_cast<size_t>(band_.w) * static_cast<size_t>(band_.h));
        size_t at = 0;
        for (int y = 0; y < band_.h; ++y) {
            for (int x = 0; x < band_.w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const int r = static_cast<int>((p >> 16) & 0xff),
                          g = static_cast<int>((p >> 8) & 0xff), b = static_cast<int>(p & 0xff);
                const int lum = (r * 299 + g * 587 + b * 114) / 1000;
                shot.ink[at++] = lum < 120;
                shot.inkCount += lum < 120;
                shot.lightCount += lum > 200;
            }
        }
        XDestroyImage(image);
        return shot;
    }

    // Waits (looking every millisecond or so) until `done` holds for a shot;
    // the milliseconds since `start`, or -1 after `timeoutMs`.
    template <class Done>
    double WaitFor(Clock::time_point start, Done done, int timeoutMs = 20000) const {
        for (;;) {
            const Shot shot = Grab();
            if (done(shot)) return Ms(start);
            if (Ms(start) > timeoutMs) return -1;
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
    }

    void PointAt(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XFlush(display_);
    }
    void PressKey(KeySym key) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
    }

private:
    Display* display_;
    Band band_;
};

// ---------------------------------------------------------------- processes

struct Child {
    pid_t pid = -1;
    int input = -1;  // the child's standard input, when asked for
};

Child Spawn(const std::vector<std::string>& argv, bool withInput) {
    int pipeFds[2] = {-1, -1};
    if (withInput && ::pipe(pipeFds) != 0) return {};
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        if (withInput) {
            ::dup2(pipeFds[0], 0);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        ::execv(args[0], args.data());
        std::_Exit(127);
    }
    if (withInput) {
        ::close(pipeFds[0]);
        child.input = pipeFds[1];
    }
    return child;
}

void Send(const Child& child, const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(child.input, text.data(), text.size());
}

// Waits for the child's end, killing it after `ms`.
void Reap(Child& child, int ms) {
    if (child.input >= 0) ::close(child.input);
    child.input = -1;
    const auto start = Clock::now();
    while (child.pid > 0) {
        if (::waitpid(child.pid, nullptr, WNOHANG) == child.pid) break;
        if (Ms(start) > ms) {
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child.pid = -1;
}

void CloseReader(Child& reader) {
    platform::RemoteWindow window;
    if (window.Connect(kReaderWindowClass)) window.Post(platform::WM_CLOSE, 0, 0);
    Reap(reader, 15000);
}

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

void Report(const char* path, std::vector<double> ours, std::vector<double> floor) {
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double o = median(ours), f = median(floor);
    std::printf("reader %s: %.0f ms, floor %.0f ms, ratio %.2f\n", path, o, f, f > 0 ? o / f : 0);
    if (std::getenv("READER_BENCH_VERBOSE")) {
        std::printf("  ours ");
        for (double v : ours) std::printf(" %.0f", v);
        std::printf("\n  floor");
        for (double v : floor) std::printf(" %.0f", v);
        std::printf("\n");
    }
    std::fflush(stdout);
}

void Settle(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int Run() {
    Screen screen;
    if (!screen.IsOpen()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    testing::World().Reset();
    testing::InstallReadingPages();
    if (!testing::FetchBookList(kSite, kBook)) {
        std::fprintf(stderr, "no chapter list\n");
        return 1;
    }
    std::vector<MCChapterRecord> chapters;
    MCBookDataBase::Instance().GetChapters(kSite, kBook, chapters);
    if (chapters.size() < 1200) return 1;
    const std::string folder = platform::WideToUtf8(platform::DataFolder());
    std::vector<FloorFiles> floorFiles(chapters.size());
    for (size_t i = 0; i < chapters.size(); ++i) {
        const auto paragraphs = ChapterParagraphs(i);
        std::wstring html;
        for (const auto& p : paragraphs) html += L"<p>" + p + L"</p>\n";
        testing::WriteCachedChapter(kSite, kBook, chapters[i].ChapterID, html);
        floorFiles[i] = WriteFloorFiles(folder, i, paragraphs);
    }
    // The reader's window where the bare program's goes.
    const std::wstring ini = GetSettingsIniPath();
    const wchar_t section[] = L"WindowExReader";
    platform::IniWriteString(ini, section, L"Left", L"0");
    platform::IniWriteString(ini, section, L"Top", L"0");
    platform::IniWriteString(ini, section, L"Right", std::to_wstring(kWindowWidth));
    platform::IniWriteString(ini, section, L"Bottom", std::to_wstring(kWindowHeight));
    platform::IniWriteString(ini, section, L"FullScrren", L"0");
    screen.PointAt(kWindowWidth / 2, kWindowHeight / 2);

    const std::string reader = platform::WideToUtf8(GetReaderProgramPath());
    const std::string bare =
        platform::WideToUtf8(platform::ProgramFolder()) + "/tomel_bare_webview";
    const std::vector<std::string> bareGeometry = {"0", "0", std::to_string(kWindowWidth),
                                                   std::to_string(kWindowHeight)};
    ZRDataShare share;
    share.Open();
    auto handOver = [&](size_t index) {
        share.Set({kSite, kBook, chapters[index].ChapterID, L"长河落日", L"古风", L"", L""}, 0);
    };
    const int rounds = EnvInt("READER_BENCH_ROUNDS", 7);

    // ---- cold: the two programs in turn, each from its start.
    std::vector<double> cold, coldFloor;
    for (int round = 0; round < rounds; ++round) {
        const size_t index = 300 + static_cast<size_t>(round) * 10;
        share.Clear();
        handOver(index);
        auto start = Clock::now();
        Child ours = Spawn({reader, "-read"}, false);
        cold.push_back(screen.WaitFor(start, [](const Shot& s) { return s.HasText(); }));
        Settle(1000);
        CloseReader(ours);
        Settle(300);

        std::vector<std::string> argv = {bare, floorFiles[index].page};
        argv.insert(argv.end(), bareGeometry.begin(), bareGeometry.end());
        start = Clock::now();
        Child floor = Spawn(argv, true);
        coldFloor.push_back(screen.WaitFor(start, [](const Shot& s) { return s.HasText(); }));
        Settle(300);
        Send(floor, "quit");
        Reap(floor, 10000);
        Settle(300);
    }
    Report("cold", cold, coldFloor);

    // ---- handoff and next in one running reader.
    std::vector<double> handoff, next;
    {
        share.Clear();
        handOver(1000);
        Child ours = Spawn({reader, "-read"}, false);
        screen.WaitFor(Clock::now(), [](const Shot& s) { return s.HasText(); });
        Settle(2000);
        for (int round = 0; round < rounds + 4; ++round) {
            const size_t index = 500 + static_cast<size_t>(round) * 10;
            Shot before = screen.Grab();
            share.Clear();
            auto start = Clock::now();
            handOver(index);
            platform::RemoteWindow window;
            if (window.Connect(kReaderWindowClass)) window.Post(kMsgOpenHandedBook, 0, 0);
            handoff.push_back(
                screen.WaitFor(start, [&](const Shot& s) { return s.OtherTextThan(before); }));
            Settle(1000);
            before = screen.Grab();
            screen.PointAt(kWindowWidth / 2, kWindowHeight / 2);
            start = Clock::now();
            screen.PressKey(XK_Right);
            next.push_back(
                screen.WaitFor(start, [&](const Shot& s) { return s.OtherTextThan(before); }));
            Settle(1000);
        }
        CloseReader(ours);
    }
    std::vector<double> shown;
    {
        std::vector<std::string> argv = {bare, floorFiles[1000].page};
        argv.insert(argv.end(), bareGeometry.begin(), bareGeometry.end());
        Child floor = Spawn(argv, true);
        screen.WaitFor(Clock::now(), [](const Shot& s) { return s.HasText(); });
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
    }
    Report("handoff", handoff, shown);
    Report("next", next, shown);
    return 0;
}

}  // namespace
}  // namespace Korvane

int main() {
    return Korvane::Run();
}
