// Opening a shelf book while no reader runs: the main window fills the
// hand-off block and starts "tomelreader -readlist" from its own folder. The
// stand-in reader there (readerprobe/) reads the block as the reader does,
// in its own process, and writes down what it found.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/ZRTomelWnd.h"
#include "app/shelf/MCBookShelf.h"
#include "app/shelf/MCShelfMainFeature.h"
#include "app/shelf/ShelfWorld.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/Window.h"
#include "shared/MCStrings.h"
#include "support/ControlNotify.h"
#include "support/OffscreenUi.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
namespace p = platform;
using shelftest::ShelfWorld;

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ReaderStartTest, OpeningAShelfBookStartsTheReaderWithTheBlockFilled) {
    ShelfWorld world;
    // A runtime folder of the test's own: no reader of another test or
    // session can be found there, and the block is the test's.
    testing::TestTempDir runtime;
    fs::permissions(runtime.Path(), fs::perms::owner_all, fs::perm_options::replace);
    const std::string oldRuntime =
        std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    const fs::path probe = world.Root() / "reader-saw.txt";
    setenv("TOMEL_READER_PROBE", probe.c_str(), 1);

    ShelfWorld::Save(ShelfWorld::Book(L"7", L"斗罗大陆", L"唐家三少", L""));
    ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
    auto* window = new ZRTomelWnd();
    auto& shelf = window->Features().Add<MCShelfMainFeature>();
    ASSERT_NE(window->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                             1024, 680),
              nullptr);
    const HWindow handle = window->GetHWND();
    window->ShowWindow(true, true);  // the first paint loads the shelf
    testsupport::PumpPending();
    MCBookShelf* books = shelf.Shelf().Shelf();
    ASSERT_NE(books, nullptr);
    MCBookShelfItem* item = books->FindBook(L"site", L"7");
    ASSERT_NE(item, nullptr);

    // A double click on the book (notification 30).
    testsupport::RaiseNotify(item, kNotifyShelfItemOpen);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(probe) && std::chrono::steady_clock::now() < until) {
        testsupport::PumpPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(probe)) << "the reader was not started";
    EXPECT_EQ(Lines(probe),
              (std::vector<std::string>{"args=-readlist", "filled=1", "flag=0", "site", "7", "",
                                        "斗罗大陆", "唐家三少", "", ""}));
    EXPECT_GT(ShelfWorld::Row(L"7").ReadTime, 0);

    p::DestroyWindow(handle);
    testsupport::PumpPending();
    p::ShutdownWindowSystem();
    unsetenv("TOMEL_READER_PROBE");
    if (oldRuntime.empty()) {
        unsetenv("XDG_RUNTIME_DIR");
    } else {
        setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    }
}

}  // namespace
}  // namespace Korvane
