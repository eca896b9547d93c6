// What the reader benchmarks share: the reader program to run (this build's
// or another build's), its reading pages, its window's place, the X server's
// pixels in a band of that window, and child processes.
//
//   READER_BENCH_TREE   a source tree built in its "build" folder: its
//                       "build/bin/tomelreader" runs, with the reading pages
//                       of its "resources/pack" (default: this build and tree).
//   READER_BENCH_X/Y/W/H  the band of the screen looked at.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/Paths.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"
#include "platform/gui/Messages.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "support/ScreenProbe.h"

namespace Korvane::readerbench {

using tomel_bench::Band;
using tomel_bench::Child;
using tomel_bench::Clock;
using tomel_bench::EnvInt;
using tomel_bench::Median;
using tomel_bench::Ms;
using tomel_bench::ProcessCpuMs;
using tomel_bench::Reap;
using tomel_bench::Send;
using tomel_bench::Settle;
using tomel_bench::Shot;
using tomel_bench::Spawn;

constexpr int kWindowWidth = 1000, kWindowHeight = 700;

// ---------------------------------------------------------------- program

// The reader program and the resource pack whose reading pages it uses.
struct ReaderProgram {
    std::string path;
    std::filesystem::path pack;
};

inline ReaderProgram ChosenReader() {
    const char* tree = std::getenv("READER_BENCH_TREE");
    if (tree && *tree) {
        const std::filesystem::path root(tree);
        return {(root / "build/bin/tomelreader").string(), root / "resources/pack"};
    }
    return {platform::WideToUtf8(GetReaderProgramPath()),
            std::filesystem::path(TOMEL_SOURCE_DIR) / "resources/pack"};
}

// Puts the pack's reading pages and themes where the main program's pack
// installs them (the data folder's model and css folders).
inline bool InstallPagesOf(const ReaderProgram& program) {
    namespace fs = std::filesystem;
    const fs::path model = platform::WideToUtf8(GetModelFolder());
    const fs::path css = model.parent_path().parent_path() / "css";
    std::error_code error;
    for (const auto& [from, to] :
         {std::pair{program.pack / "model", model}, std::pair{program.pack / "css", css}}) {
        fs::create_directories(to, error);
        for (const auto& entry : fs::directory_iterator(from, error)) {
            fs::copy_file(entry.path(), to / entry.path().filename(),
                          fs::copy_options::overwrite_existing, error);
            if (error) return false;
        }
        if (error) return false;
    }
    return true;
}

// The reader's window at the place and size of the bare program's.
inline void PlaceReaderWindow() {
    const std::wstring ini = GetSettingsIniPath();
    const wchar_t section[] = L"WindowExReader";
    platform::IniWriteString(ini, section, L"Left", L"0");
    platform::IniWriteString(ini, section, L"Top", L"0");
    platform::IniWriteString(ini, section, L"Right", std::to_wstring(kWindowWidth));
    platform::IniWriteString(ini, section, L"Bottom", std::to_wstring(kWindowHeight));
    platform::IniWriteString(ini, section, L"FullScrren", L"0");
}

// ---------------------------------------------------------------- pixels

// A band of the screen inside the chapter's text in both programs.
inline Band ReaderBand() {
    return {EnvInt("READER_BENCH_X", 240), EnvInt("READER_BENCH_Y", 420),
            EnvInt("READER_BENCH_W", 520), EnvInt("READER_BENCH_H", 140)};
}

// The screen looked at in the reader's band.
class Screen : public tomel_bench::Screen {
public:
    Screen() : tomel_bench::Screen(ReaderBand()) {}
};

// ---------------------------------------------------------------- processes

inline void CloseReader(Child& reader) {
    platform::RemoteWindow window;
    if (window.Connect(kReaderWindowClass)) window.Post(platform::WM_CLOSE, 0, 0);
    Reap(reader, 15000);
}

// Posts the hand-off message to the running reader; false when none runs.
inline bool PostHandOff() {
    platform::RemoteWindow window;
    return window.Connect(kReaderWindowClass) && window.Post(kMsgOpenHandedBook, 0, 0);
}

}  // namespace Korvane::readerbench
