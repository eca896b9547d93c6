// What a user sees at start: milliseconds from the start of the main program's
// process (`build/bin/tomel`, the one a user runs) until the first store
// page's text is in the pixels the X server holds, beside the floor: a bare
// GTK program with one web view (tomel_bare_webview) loading the same page
// file at the same place and size, from the start of its process. The two
// run in turn, one of each a round; each clock starts just before the fork.
//
// The data folder is a new user's: one first start of the program against
// the stand-in service writes it (database, pages), and every round starts
// the program on a fresh copy of that folder, so no round inherits another's
// state but for the graphics driver's shader cache. That cache the program
// keeps in its data folder ("shaders") and the bare view in the home
// folder's cache: each keeps it from round to round, as each does from one
// of a user's starts to the next (a start compiles the few shaders that
// earlier starts did not draw with, until the cache holds them all). The
// program talks to the stand-in service on 127.0.0.1 as it would to the
// real one; its store page is the page of the resource pack it unpacked
// into the data folder, which the bare view loads too.
//
// Run under an X server of its own without a window manager, for example
//     xvfb-run -a -s "-screen 0 1280x900x24" build/bin/tomel_start_bench
// Not run by CI.
//   START_BENCH_ROUNDS   rounds (9)
//   START_BENCH_VERBOSE  every round's figures and the machine's load
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "platform/gui/Messages.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"
#include "support/LayoutMap.h"
#include "support/Programs.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "support/ScreenProbe.h"

namespace {

namespace fs = std::filesystem;
using namespace tomel_bench;
using Korvane::testsupport::LayoutMap;

// The main window's place: the top left corner of the screen, at the size a
// first start gives it.
constexpr int kWindowWidth = 950, kWindowHeight = 680;

// The machine's load (the three load averages).
std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A copy of folder `from` at `to`, which must not exist yet.
bool CopyFolder(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (!error) fs::permissions(to, fs::perms::owner_all, error);
    return !error;
}

void RemoveFolder(const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The shader cache of the round's data folder goes to the folder the next
// round copies, in place of the one it had.
void KeepShaderCache(const fs::path& round, const fs::path& snapshot) {
    std::error_code error;
    if (!fs::is_directory(round / "shaders", error)) return;
    RemoveFolder(snapshot / "shaders");
    fs::rename(round / "shaders", snapshot / "shaders", error);
}

// Closes the running main program as its window's close button does, and
// waits for its end.
void CloseProgram(Child& program) {
    Korvane::platform::RemoteWindow window;
    if (window.Connect(Korvane::kMainWindowClass)) window.Post(Korvane::platform::WM_CLOSE, 0, 0);
    Reap(program, 15000);
}

// The main window at the top left corner, at its first size.
void PlaceMainWindow(const fs::path& dataFolder) {
    const std::wstring ini = Korvane::platform::Utf8ToWide((dataFolder / "set.ini").string());
    const wchar_t section[] = L"WindowExtomel";
    namespace p = Korvane::platform;
    p::IniWriteString(ini, section, L"Left", L"0");
    p::IniWriteString(ini, section, L"Top", L"0");
    p::IniWriteString(ini, section, L"Right", std::to_wstring(kWindowWidth));
    p::IniWriteString(ini, section, L"Bottom", std::to_wstring(kWindowHeight));
    p::IniWriteString(ini, section, L"FullScrren", L"0");
}

struct Figures {
    std::vector<double> ours, floor;
};

void PrintRound(int round, double ours, double floor) {
    std::printf("round %d: start %.0f ms, floor %.0f ms, ratio %.2f, load %s\n", round, ours, floor,
                floor > 0 ? ours / floor : 0, Load().c_str());
    std::fflush(stdout);
}

int Run() {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no X display (run under xvfb-run)\n");
        return 1;
    }
    const fs::path programFolder = fs::canonical("/proc/self/exe").parent_path();
    const std::string program = (programFolder / "tomel").string();
    const std::string bare = (programFolder / "tomel_bare_webview").string();
    for (const std::string& path : {program, bare}) {
        if (::access(path.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "no program at %s\n", path.c_str());
            return 1;
        }
    }

    // Where the store page's view sits in the main window: the layout file
    // laid out at the window's size, the store page shown (as at start).
    const auto layout =
        LayoutMap::Build(TOMEL_MAIN_LAYOUT, "Tomel", kWindowWidth, kWindowHeight, {L"storepage"});
    const auto view = layout ? layout->Find(L"rankweb") : std::nullopt;
    if (!view) {
        std::fprintf(stderr, "no store page view in %s\n", TOMEL_MAIN_LAYOUT);
        return 1;
    }
    // The page's heading and the line under it, in a page at `page` (its
    // body's padding is 24 by 32 pixels; the heading is 32 pixels high, the
    // line 22).
    auto textBand = [](const Band& page) { return Band{page.x + 24, page.y + 16, 320, 76}; };
    Band page{view->left, view->top, view->right - view->left, view->bottom - view->top};
    tomel_bench::Screen screen(textBand(page));
    if (!screen.IsOpen()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }

    char made[] = "/tmp/tomel-start-bench-XXXXXX";
    if (!::mkdtemp(made)) return 1;
    const fs::path root(made);
    const fs::path snapshot = root / "new-user", home = root / "home", run = root / "run";
    fs::create_directories(home);
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    unsetenv("TOMEL_TRACE");

    // The service holds books (those of its demonstration account), so that
    // the store page's lists have rows, as the real service's have.
    tomel_test::StandinProcess service({"--folder", (root / "service").string(), "--demo"});
    if (!service.Ready()) {
        std::fprintf(stderr, "the stand-in service did not start\n");
        RemoveFolder(root);
        return 1;
    }
    for (const auto& [name, value] : service.Settings()) setenv(name.c_str(), value.c_str(), 1);

    auto hasText = [](const Shot& s) { return s.HasText(); };
    const int timeoutMs = 60000;

    // The new user's first start writes the data folder; its page shows
    // once the start is complete. Its window is placed as in the rounds.
    fs::create_directories(snapshot);
    fs::permissions(snapshot, fs::perms::owner_all);
    PlaceMainWindow(snapshot);
    setenv("TOMEL_DATA_DIR", snapshot.c_str(), 1);
    {
        Child first = Spawn({program}, false);
        const double shown = screen.WaitFor(Clock::now(), hasText, timeoutMs);
        Settle(2000);
        // Where the program really shows the page: the page's colour as far
        // as it runs from a point in the body's padding. The bare view goes
        // there.
        const Band found = screen.AreaAround(page.x + 4, page.y + 4);
        if (std::abs(found.x - page.x) <= 8 && std::abs(found.y - page.y) <= 8 &&
            std::abs(found.w - page.w) <= 16 && std::abs(found.h - page.h) <= 16) {
            page = found;
            screen.Look(textBand(page));
        } else {
            std::printf(
                "  warning: the page's colour is not where the layout puts the page; "
                "the layout's place is taken\n");
        }
        CloseProgram(first);
        if (shown < 0 || !fs::exists(snapshot / "model" / "rank.html")) {
            std::fprintf(stderr, "the program's first start showed no store page\n");
            RemoveFolder(root);
            return 1;
        }
    }
    // The place the window had when it closed.
    PlaceMainWindow(snapshot);

    const std::vector<std::string> bareGeometry = {std::to_string(page.x), std::to_string(page.y),
                                                   std::to_string(page.w), std::to_string(page.h)};
    const int rounds = std::max(1, EnvInt("START_BENCH_ROUNDS", 9));
    const bool verbose = std::getenv("START_BENCH_VERBOSE") != nullptr;
    const std::string loadBefore = Load();
    Figures figures;
    Shot oursShown, floorShown;
    // One round more than asked: the first warms the file cache for both
    // programs and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        const fs::path data = root / ("round" + std::to_string(round));
        if (!CopyFolder(snapshot, data)) {
            std::fprintf(stderr, "cannot copy the data folder\n");
            RemoveFolder(root);
            return 1;
        }
        setenv("TOMEL_DATA_DIR", data.c_str(), 1);
        Settle(300);

        auto start = Clock::now();
        Child ours = Spawn({program}, false);
        const double oursMs = screen.WaitFor(start, hasText, timeoutMs);
        Settle(1000);
        oursShown = screen.Grab();
        CloseProgram(ours);
        KeepShaderCache(data, snapshot);
        Settle(300);

        std::vector<std::string> argv = {bare, (data / "model" / "rank.html").string()};
        argv.insert(argv.end(), bareGeometry.begin(), bareGeometry.end());
        start = Clock::now();
        Child floor = Spawn(argv, true);
        const double floorMs = screen.WaitFor(start, hasText, timeoutMs);
        Settle(1000);
        floorShown = screen.Grab();
        Send(floor, "quit");
        Reap(floor, 10000);
        RemoveFolder(data);

        if (oursMs < 0 || floorMs < 0) {
            std::fprintf(stderr, "round %d: %s showed no text within %d s\n", round,
                         oursMs < 0 ? "the program" : "the bare view", timeoutMs / 1000);
            RemoveFolder(root);
            return 1;
        }
        if (round == 0) continue;
        figures.ours.push_back(oursMs);
        figures.floor.push_back(floorMs);
        if (verbose) PrintRound(round, oursMs, floorMs);
    }
    service.Stop();
    RemoveFolder(root);

    std::vector<double> ratios;
    for (size_t i = 0; i < figures.ours.size(); ++i) {
        ratios.push_back(figures.ours[i] / figures.floor[i]);
    }
    const double ours = Median(figures.ours), floor = Median(figures.floor);
    std::printf("start: %.0f ms, floor %.0f ms, ratio %.2f\n", ours, floor, ours / floor);
    std::printf("  %d rounds; median of the rounds' ratios %.2f; load before %s, after %s\n",
                rounds, Median(ratios), loadBefore.c_str(), Load().c_str());
    std::printf("  the page at %s,%s, %sx%s; text looked for in %d,%d, %dx%d\n",
                bareGeometry[0].c_str(), bareGeometry[1].c_str(), bareGeometry[2].c_str(),
                bareGeometry[3].c_str(), screen.Looked().x, screen.Looked().y, screen.Looked().w,
                screen.Looked().h);
    // Both showed the same page at the same place: their pixels in the
    // band agree but for a little of the ink.
    if (oursShown.OtherTextThan(floorShown)) {
        std::printf("  warning: the program's page and the bare view's differ in the band\n");
    }
    return 0;
}

}  // namespace

int main() {
    return Run();
}
