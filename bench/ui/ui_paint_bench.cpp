// A full paint of a 500-control tree into a 1920 x 1080 surface, side by side
// with a bare fill of the same surface through the same drawing layer. The
// "ratio" counter is paint time over fill time, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Draw.h"
#include "ui/core/ZRControl.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/images/ZRResourceManager.h"

using namespace Korvane;
using platform::Bitmap;
using platform::DeviceContext;
using platform::Rect;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kControls = 500;

// The smallest container: children keep their positions.
class Panel : public ZRControl {
public:
    ~Panel() override {
        for (ZRControl* c : items) delete c;
    }
    void SetManager(ZRPaintManager* m) override {
        ZRControl::SetManager(m);
        for (ZRControl* c : items) c->SetManager(m);
    }
    void DoPaint(DeviceContext& dc, const Rect& update) override {
        ZRControl::DoPaint(dc, update);
        for (ZRControl* c : items) c->DoPaint(dc, update);
    }
    std::vector<ZRControl*> items;
};

// A 32 x 32 image with a translucent border, registered under a name so that
// image strings find it without a file.
void RegisterImage() {
    auto rec = std::make_shared<ZRImageRecord>();
    rec->bitmap = Bitmap::Create(32, 32);
    rec->width = rec->height = 32;
    rec->hasAlpha = true;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool edge = x < 4 || y < 4 || x >= 28 || y >= 28;
            rec->bitmap->SetPixel(x, y, edge ? 0x80402010u : 0xFF3060C0u);
        }
    }
    AddCachedImage(L"bench-button", rec);
}

struct Tree {
    ZRPaintManager manager;
    Panel* root = new Panel;

    Tree() {
        RegisterImage();
        root->SetPos({0, 0, kWidth, kHeight});
        root->SetAttribute(L"normalbkcolor", L"#FFF4F4F4");
        // 25 columns x 20 rows of 76 x 52 cells.
        for (int i = 0; i < kControls; ++i) {
            auto* c = new ZRControl;
            const int col = i % 25, row = i / 25;
            const int x = col * 76 + 4, y = row * 53 + 4;
            c->SetPos({x, y, x + 72, y + 48});
            switch (i % 4) {
                case 0:
                    c->ApplyAttributeList(
                        L"normalbkcolor=\"#FFFFFFFF\" bordercolor=\"#FFC0C0C0\" text=\"书架\" "
                        L"align=\"center vcen singleline\"");
                    break;
                case 1:
                    c->ApplyAttributeList(
                        L"bknormalimage=\"file='bench-button' corner='4,4,4,4'\" text=\"Read\" "
                        L"normaltextcolor=\"#FFFFFFFF\" align=\"center vcen singleline\"");
                    break;
                case 2:
                    c->ApplyAttributeList(
                        L"normalbkcolor=\"#80FFA000\" bordercolor=\"#80000000\" "
                        L"roundcorner=\"6,6\"");
                    break;
                default:
                    c->ApplyAttributeList(
                        L"text=\"第12章 风起云涌 and more\" endellipsis=\"true\" "
                        L"align=\"singleline vcen\" normaltextcolor=\"#FF333333\"");
                    break;
            }
            c->SetParent(root);
            root->items.push_back(c);
        }
        manager.AttachDialog(root);
    }
};

Tree& SharedTree() {
    static Tree tree;
    return tree;
}

void BM_FullPaint500Controls(benchmark::State& state) {
    Tree& tree = SharedTree();
    auto surface = Bitmap::Create(kWidth, kHeight);
    DeviceContext dc(*surface);
    for (auto _ : state) {
        tree.root->DoPaint(dc, {0, 0, kWidth, kHeight});
        benchmark::DoNotOptimize(surface->Bits());
    }
}
BENCHMARK(BM_FullPaint500Controls)->Unit(benchmark::kMillisecond);

void BM_BareFill(benchmark::State& state) {
    auto surface = Bitmap::Create(kWidth, kHeight);
    DeviceContext dc(*surface);
    for (auto _ : state) {
        dc.FillRect({0, 0, kWidth, kHeight}, 0xFFF4F4F4);
        benchmark::DoNotOptimize(surface->Bits());
    }
}
BENCHMARK(BM_BareFill)->Unit(benchmark::kMillisecond);

// Both in one loop, so that the ratio compares like with like.
void BM_PaintToFillRatio(benchmark::State& state) {
    Tree& tree = SharedTree();
    auto surface = Bitmap::Create(kWidth, kHeight);
    DeviceContext dc(*surface);
    using Clock = std::chrono::steady_clock;
    Clock::duration paint{}, fill{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        tree.root->DoPaint(dc, {0, 0, kWidth, kHeight});
        const auto t1 = Clock::now();
        dc.FillRect({0, 0, kWidth, kHeight}, 0xFFF4F4F4);
        benchmark::DoNotOptimize(surface->Bits());
        const auto t2 = Clock::now();
        paint += t1 - t0;
        fill += t2 - t1;
    }
    const double p = std::chrono::duration<double, std::milli>(paint).count() / state.iterations();
    const double f = std::chrono::duration<double, std::milli>(fill).count() / state.iterations();
    state.counters["paint_ms"] = p;
    state.counters["fill_ms"] = f;
    state.counters["ratio"] = f > 0 ? p / f : 0;
}
BENCHMARK(BM_PaintToFillRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
