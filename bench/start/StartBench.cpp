// How long the main program takes from its process start to its main window
// painted with the first store page's content, next to a bare web view in a
// process of its own loading the same page from the same folder, and the
// ratio of the two (the goal: at most 1.2). Both clocks start in the parent
// just before the child process is started, so both include the start of a
// process, the window system and the web engine. "Content" is the same test
// for both: the page's document is complete and its body shows text.
//
//     xvfb-run -a build/bin/tomel_start_bench [rounds]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/ZRTomelApp.h"
#include "app/ZRTomelWnd.h"
#include "base/Paths.h"
#include "base/ZRSingleton.h"
#include "base/http/MCWinHttpManager.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRWindowWnd.h"
#include "ui/hosting/ZRWebBrowser.h"

extern char** environ;

namespace {

using namespace Korvane;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

bool PumpUntil(const std::function<bool()>& done, int ms = 60000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    platform::Msg msg;
    while (!done()) {
        if (Clock::now() >= end) return false;
        if (platform::PeekMessage(&msg, true)) {
            if (!ZRPaintManager::TranslateMessage(msg)) platform::DispatchMessage(msg);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    return true;
}

// True once the view's document is complete and its body shows text.
bool HasContent(ZRWebBrowser& view) {
    if (!view.HasDocument()) return false;
    int answer = -1;
    const std::int32_t sent =
        view.CallScriptFunction(L"eval",
                                {L"document.readyState === 'complete' && document.body && "
                                 L"document.body.innerText.trim().length > 0 ? 1 : 0"},
                                [&](std::int32_t result, const ZRScriptValue& value) {
                                    answer = result == UI_S_OK && value.AsInt() == 1 ? 1 : 0;
                                });
    if (sent != UI_S_OK) return false;
    PumpUntil([&] { return answer >= 0; }, 5000);
    return answer == 1;
}

// Waits for the view's content, then for the window's paint; prints the
// time since `startNs`.
int ReportWhenPainted(ZRWebBrowser& view, HWindow window, std::int64_t startNs) {
    if (!PumpUntil([&] { return HasContent(view); })) {
        std::fprintf(stderr, "no content\n");
        return 1;
    }
    platform::InvalidateRect(window, nullptr, false);
    platform::UpdateWindow(window);
    std::printf("%.1f\n", static_cast<double>(NowNs() - startNs) / 1e6);
    std::fflush(stdout);
    return 0;
}

int RunProgram(std::int64_t startNs) {
    const char* argv[] = {"tomel"};
    if (!InitInstance(1, argv)) return 1;
    ZRTomelWnd* window = ZRTomelApp::Instance().mainWindow;
    auto* view = window->paintManager.FindControl<ZRWebBrowser>(kIdRankWeb);
    if (!PumpUntil([&] {
            return view || (view = window->paintManager.FindControl<ZRWebBrowser>(kIdRankWeb));
        })) {
        return 1;
    }
    const int rc = ReportWhenPainted(*view, window->GetHWND(), startNs);
    platform::DestroyWindow(window->GetHWND());
    ZRSingleton<MCWinHttpManager>::Instance().Shutdown();
    return rc;
}

class BareWindow : public ZRWindowImplBase {
public:
    explicit BareWindow(ZRWebBrowser* view) : view_(view) {}
    std::wstring GetWindowClassName() const override { return L"TomelStartBench"; }
    LResult OnCreate(std::uint32_t, WParam, LParam, bool&) override {
        paintManager.Init(window_);
        paintManager.AttachDialog(view_);
        paintManager.AddNotifier(this);
        return 0;
    }
    void Notify(ZRNotifyMsg&) override {}

private:
    ZRWebBrowser* view_;
};

int RunBareView(std::int64_t startNs, const std::string& page) {
    if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) return 1;
    auto* view = new ZRWebBrowser;
    BareWindow window(view);
    window.Create(nullptr, L"bare", platform::WS_POPUP | platform::WS_VISIBLE, 0, 0, 0, 1024, 680);
    if (!PumpUntil([&] { return view->GetWebView() != nullptr; })) return 1;
    view->Navigate(platform::Utf8ToWide(page));
    const int rc = ReportWhenPainted(*view, window.GetHWND(), startNs);
    platform::DestroyWindow(window.GetHWND());
    platform::ShutdownWindowSystem();
    return rc;
}

// Runs this program in `mode` in a new process; its time in milliseconds,
// or a negative number when it failed.
double RunChild(const std::string& self, const std::string& mode, const std::string& extra) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string start = std::to_string(NowNs());
    std::vector<std::string> args = {self, "--child", mode, start, extra};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::atof(text.c_str());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") {
        const std::int64_t start = std::atoll(argv[3]);
        if (std::string(argv[2]) == "program") return RunProgram(start);
        return RunBareView(start, argc >= 5 ? argv[4] : "");
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no X display (run under xvfb-run)\n");
        return 1;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // A data and runtime folder of the benchmark's own; the service does
    // not answer (the frame and the shelf never wait for it).
    char data[] = "/tmp/tomel-start-bench-XXXXXX";
    if (!mkdtemp(data)) return 1;
    const fs::path root(data);
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    setenv("TOMEL_DATA_DIR", (root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("TOMEL_SERVICE_API_BASE", "https://127.0.0.1:1", 1);
    setenv("TOMEL_ACCOUNT_BASE", "https://127.0.0.1:1", 1);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string page = (root / "data" / "model" / "rank.html").string();

    // A first start writes the data folder (database, pages) and warms the
    // file cache for both.
    if (RunChild(self, "program", "") < 0 || !fs::exists(page)) {
        std::fprintf(stderr, "the program did not start (or wrote no start page)\n");
        return 1;
    }
    RunChild(self, "bare", page);
    std::vector<double> program, bare, ratios;
    for (int i = 0; i < rounds; ++i) {
        const double p = RunChild(self, "program", "");
        const double b = RunChild(self, "bare", page);
        if (p < 0 || b <= 0) {
            std::fprintf(stderr, "round %d failed\n", i + 1);
            return 1;
        }
        program.push_back(p);
        bare.push_back(b);
        ratios.push_back(p / b);
        std::printf("round %d: program %.1f ms, bare view %.1f ms, ratio %.2f\n", i + 1, p, b,
                    p / b);
    }
    std::printf("median of %d: program %.1f ms, bare view %.1f ms, ratio %.2f (goal <= 1.2)\n",
                rounds, Median(program), Median(bare), Median(ratios));
    fs::remove_all(root);
    return 0;
}
