// Costs of the drawing routines controls use on every paint, next to a plain
// fill of a full-HD surface in the same run.
#include <benchmark/benchmark.h>

#include <map>

#include "platform/gui/Draw.h"
#include "platform/gui/Render.h"

namespace {

using namespace Korvane::platform;

class Fonts : public IFontSource {
public:
    Fonts() {
        FontDesc d;
        d.face = L"微软雅黑";
        d.height = 13;
        normal_ = Font::Create(d);
        d.bold = true;
        bold_ = Font::Create(d);
    }
    FontPtr GetFontByName(const std::wstring& name) override {
        return name == L"bold" ? bold_ : normal_;
    }

private:
    FontPtr normal_, bold_;
};

const std::wstring kTitle =
    L"第一千二百三十四章 风起云涌 The Storm Gathers Over the Northern Passes";

void BM_FillFullHd(benchmark::State& state) {
    auto b = Bitmap::Create(1920, 1080);
    DeviceContext dc(*b);
    for (auto _ : state) dc.FillRect({0, 0, 1920, 1080}, 0xFF336699u);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillFullHd);

void BM_DrawBorder(benchmark::State& state) {
    auto b = Bitmap::Create(400, 200);
    DeviceContext dc(*b);
    const std::uint32_t colour = state.range(0) ? 0x80336699u : 0xFF336699u;
    for (auto _ : state) DrawBorder(dc, {10, 10, 390, 190}, 1, colour);
}
BENCHMARK(BM_DrawBorder)->Arg(0)->Arg(1)->ArgNames({"translucent"});

void BM_DrawRoundBorder(benchmark::State& state) {
    auto b = Bitmap::Create(400, 200);
    DeviceContext dc(*b);
    for (auto _ : state) DrawRoundBorder(dc, {10, 10, 390, 190}, 1, 8, 8, 0xFF336699u);
}
BENCHMARK(BM_DrawRoundBorder);

void BM_DrawTextEllipsis(benchmark::State& state) {
    Fonts fonts;
    auto b = Bitmap::Create(400, 40);
    DeviceContext dc(*b);
    for (auto _ : state) {
        DrawUIText(dc, fonts, {0, 0, 300, 30}, kTitle, 0xFF202020u, L"",
                   DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, 0, false);
    }
}
BENCHMARK(BM_DrawTextEllipsis);

void BM_DrawTextMultiline(benchmark::State& state) {
    Fonts fonts;
    auto b = Bitmap::Create(400, 300);
    DeviceContext dc(*b);
    dc.SelectFont(fonts.GetFontByName(L""));
    const std::wstring text = kTitle + L"\n" + kTitle + L"\n" + kTitle;
    for (auto _ : state) {
        Rect r{0, 0, 300, 300};
        DrawTextMultiline(dc, r, 0, 4, text);
    }
}
BENCHMARK(BM_DrawTextMultiline);

void BM_DrawHtmlText(benchmark::State& state) {
    Fonts fonts;
    auto b = Bitmap::Create(400, 40);
    DeviceContext dc(*b);
    const std::wstring text =
        L"{b bold}第一千二百三十四章{/b} {c #fe0000}风起云涌{/c} The Storm Gathers";
    for (auto _ : state) {
        Rect r{0, 0, 380, 30};
        DrawHtmlText(dc, &fonts, r, text, 0xFF202020u, L"", DT_SINGLELINE | DT_VCENTER);
    }
}
BENCHMARK(BM_DrawHtmlText);

void BM_StretchImage(benchmark::State& state) {
    auto src = Bitmap::Create(64, 64);
    auto dst = Bitmap::Create(1920, 1080);
    DeviceContext dc(*dst);
    for (auto _ : state) dc.AlphaBlend({0, 0, 1920, 1080}, *src, {0, 0, 64, 64}, 255, true);
}
BENCHMARK(BM_StretchImage);

}  // namespace

BENCHMARK_MAIN();
