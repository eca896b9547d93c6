// The bookshelf with 1,000 books in a 1024 x 680 window of the offscreen
// window system, painted through the program's own images and fonts:
// - BuildShelf: SetBooks with 1,000 records (the shelf page's reload);
// - ShowShelfPage: the hidden shelf shown, laid out and painted whole (the
//   goal: within 100 ms of the page being chosen);
// - FilterPerCharacter: one typed character of the filter applied, laid out
//   and painted (the goal: within 16 ms, one frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/shelf/MCBookShelf.h"
#include "platform/core/TestTempDir.h"
#include "platform/gui/Window.h"
#include "support/OffscreenUi.h"
#include "support/TestPaths.h"

using namespace Korvane;

namespace {

std::vector<MCShelfBookRecord> Books(int n) {
    static const wchar_t* kWords[] = {L"斗罗", L"大陆", L"凡人", L"修仙", L"传",   L"星辰",
                                      L"变",   L"遮天", L"完美", L"世界", L"诡秘", L"之主"};
    std::vector<MCShelfBookRecord> books;
    for (int i = 0; i < n; ++i) {
        MCShelfBookRecord book;
        book.SiteID = L"site";
        book.StoryID = std::to_wstring(i);
        book.StoryName =
            std::wstring(kWords[i % 12]) + kWords[(i / 12) % 12] + L" " + std::to_wstring(i);
        book.StoryAuthor = L"作者" + std::to_wstring(i % 37);
        book.ReadTime = std::to_wstring(1700000000 + (i * 7919) % 100000);
        book.AddShelfTime = std::to_wstring(1600000000 + i);
        book.StoryCategory = i % 5 == 0 ? L"玄幻" : L"都市";
        books.push_back(book);
    }
    return books;
}

struct World {
    World() {
        std::filesystem::create_directories(dir.Path() / "data");
        platform::InitWindowSystem(platform::WindowBackend::Offscreen);
        window = new testsupport::RootWindow<MCBookShelf>(new MCBookShelf, L"ShelfBench");
        window->Create(nullptr, L"shelf", platform::WS_POPUP, 0, 0, 0, 1024, 680);
        window->ShowWindow(true, false);
        testsupport::PumpPending();
        shelf = window->root;
    }
    ~World() {
        platform::DestroyWindow(window->Handle());
        delete window;
        platform::ShutdownWindowSystem();
    }
    void Paint() {
        platform::InvalidateRect(window->Handle(), nullptr, false);
        platform::UpdateWindow(window->Handle());
    }
    Korvane::testing::TestTempDir dir;
    testsupport::RootWindow<MCBookShelf>* window = nullptr;
    MCBookShelf* shelf = nullptr;
};

void BuildShelf(benchmark::State& state) {
    World world;
    const std::vector<MCShelfBookRecord> books = Books(1000);
    for (auto _ : state) world.shelf->SetBooks(books);
}
BENCHMARK(BuildShelf)->Unit(benchmark::kMillisecond);

void ShowShelfPage(benchmark::State& state) {
    World world;
    world.shelf->SetBooks(Books(1000));
    for (auto _ : state) {
        state.PauseTiming();
        world.shelf->SetVisible(false);
        world.Paint();
        state.ResumeTiming();
        world.shelf->SetVisible(true);
        world.Paint();
    }
}
BENCHMARK(ShowShelfPage)->Unit(benchmark::kMillisecond);

void FilterPerCharacter(benchmark::State& state) {
    World world;
    world.shelf->SetBooks(Books(1000));
    world.Paint();
    const std::wstring typed = L"斗罗大陆 1";
    std::size_t n = 0;
    for (auto _ : state) {
        n = n % typed.size() + 1;
        world.shelf->ApplyFilter(typed.substr(0, n));
        world.Paint();
    }
}
BENCHMARK(FilterPerCharacter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
