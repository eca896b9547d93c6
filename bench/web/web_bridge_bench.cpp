// Costs of talking to a page in a real web view (run under an X server, e.g.
// xvfb-run): window.external round trips per second, and the time to push a
// 1 MB chapter into a page, each next to the bare cost of calling an empty
// page function in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRWindowWnd.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace {

using namespace Korvane;

constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>bench</title>
<script>
function nothing() {}
function ping(count) {
  var n = parseInt(count, 10);
  for (var i = 0; i < n; i++) window.external.Ping(i);
}
function setContent(text) {
  var c = document.getElementById("content");
  c.textContent = text;
  return c.offsetHeight;  // laid out
}
</script></head>
<body><div id="content"></div></body></html>
)";

class BenchBrowser : public ZRWebBrowser, public IZRExternal {
public:
    BenchBrowser() { SetExternal(this); }
    bool GetIdOfName(const std::wstring& name, int* id) override {
        static const ZRExternalName table[] = {{L"Ping", 300}};
        return ZRLookupExternalName(table, 1, ZRNameMatch::NoCase, name, id);
    }
    std::int32_t Invoke(int, std::uint16_t, const std::vector<ZRScriptValue>& args,
                        ZRScriptValue* result) override {
        ++pings;
        *result = args.empty() ? ZRScriptValue() : args[0];
        return UI_S_OK;
    }
    void OnDocumentComplete(ZRBrowserFrame, const std::wstring&) override { ++documents; }
    long pings = 0;
    int documents = 0;
};

class BenchWindow : public ZRWindowImplBase {
public:
    explicit BenchWindow(BenchBrowser* b) : browser(b) {}
    std::wstring GetWindowClassName() const override { return L"TomelWebBench"; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool&) override {
        PaintManager().Init(window_);
        PaintManager().AttachDialog(browser);
        PaintManager().AddNotifier(this);
        return 0;
    }
    void Notify(ZRNotifyMsg&) override {}
    BenchBrowser* browser;
};

bool PumpUntil(const std::function<bool()>& done, int ms = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    platform::Msg msg;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        if (platform::PeekMessage(&msg, true)) {
            if (!ZRPaintManager::TranslateMessage(msg)) platform::DispatchMessage(msg);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    return true;
}

BenchBrowser* g_browser = nullptr;

// Calls a page function and waits until it has run.
bool CallAndWait(const std::wstring& name, const std::vector<std::wstring>& texts) {
    bool finished = false;
    if (g_browser->CallScriptFunction(
            name, texts, [&](std::int32_t, const ZRScriptValue&) { finished = true; }) != UI_S_OK) {
        return false;
    }
    return PumpUntil([&] { return finished; });
}

void BM_EmptyPageCall(benchmark::State& state) {
    for (auto _ : state) {
        if (!CallAndWait(L"nothing", {})) state.SkipWithError("page call did not finish");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EmptyPageCall)->UseRealTime();

void BM_BridgeRoundTrips(benchmark::State& state) {
    const long perCall = 200;
    for (auto _ : state) {
        if (!CallAndWait(L"ping", {std::to_wstring(perCall)})) {
            state.SkipWithError("page call did not finish");
        }
    }
    // Items per second: window.external calls answered per second.
    state.SetItemsProcessed(state.iterations() * perCall);
}
BENCHMARK(BM_BridgeRoundTrips)->UseRealTime();

void BM_PushChapter(benchmark::State& state) {
    std::wstring text;
    const std::wstring line =
        L"第一千二百三十四章 风起云涌，北方的关口上乌云密布。The storm gathers.\r\n";
    const std::size_t lineBytes = platform::WideToUtf8(line).size();
    for (std::size_t bytes = 0; bytes < static_cast<std::size_t>(state.range(0));
         bytes += lineBytes) {
        text += line;
    }
    for (auto _ : state) {
        if (!CallAndWait(L"setContent", {text})) state.SkipWithError("page call did not finish");
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(platform::WideToUtf8(text).size()));
}
BENCHMARK(BM_PushChapter)->Arg(1024)->Arg(1 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    char data[] = "/tmp/tomel-web-bench-XXXXXX";
    if (!mkdtemp(data)) return 1;
    setenv("TOMEL_DATA_DIR", data, 1);
    const std::string runtime = std::string(data) + "/run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::filesystem::path page = std::filesystem::path(data) / "bench.html";
    std::ofstream(page) << kPage;
    if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    g_browser = new BenchBrowser;
    BenchWindow window(g_browser);
    window.Create(nullptr, L"bench", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 0, 800, 600);
    PumpUntil([] { return g_browser->GetWebView() != nullptr; }, 5000);
    g_browser->Navigate(platform::Utf8ToWide(page.string()));
    if (!PumpUntil([] { return g_browser->documents > 0; })) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::DestroyWindow(window.GetHWND());
    platform::ShutdownWindowSystem();
    std::filesystem::remove_all(data);
    return 0;
}
