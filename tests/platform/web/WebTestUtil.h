// A real window with a web browser control, the test pages copied into the
// data folder, and a local HTTP server for pages of another origin.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/OwnPages.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "platform/web/WebView.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"
#include "ui/core/ZRPaintManager.h"
#include "ui/core/ZRWindowWnd.h"
#include "ui/hosting/ZRWebBrowser.h"

namespace Korvane::webtest {

// The data folder that the display tests' main made for this process.
inline std::string DataFolder() {
    const char* data = std::getenv("TOMEL_DATA_DIR");
    return data ? data : "";
}

using platform::ScriptValue;

// One page call that reached the program.
struct Call {
    int id;
    std::uint16_t flags;
    std::vector<ScriptValue> args;
};

// A browser that records its events and answers window.external from a
// table the test sets.
class TestBrowser : public ZRWebBrowser, public IZRExternal {
public:
    TestBrowser() { SetExternal(this); }

    // --- window.external ------------------------------------------------------
    bool GetIdOfName(const std::wstring& name, int* id) override {
        return ZRLookupExternalName(table.data(), table.size(), rule, name, id);
    }
    std::int32_t Invoke(int id, std::uint16_t flags, const std::vector<ScriptValue>& args,
                        ScriptValue* result) override {
        calls.push_back({id, flags, args});
        if (onInvoke) onInvoke(id);
        if (id == kReport) reports.push_back(args);
        if (id == kLoaded) ++loaded;
        if (id == kEcho && !args.empty()) *result = args[0];
        auto it = answers.find(id);
        if (it != answers.end()) *result = it->second;
        return failing.count(id) ? UI_E_FAIL : UI_S_OK;
    }

    // --- events -----------------------------------------------------------------
    void OnBeforeNavigate2(ZRBrowserFrame frame, const std::wstring& url, long, const std::wstring&,
                           bool& cancel) override {
        asks.push_back(std::chrono::steady_clock::now());
        log.push_back("before " + Narrow(url) + (frame == GetBrowserFrame() ? "" : " (frame)"));
        if (!blockUrl.empty() && url.find(blockUrl) != std::wstring::npos) cancel = true;
    }
    void OnNavigateComplete2(ZRBrowserFrame, const std::wstring& url) override {
        log.push_back("navigated " + Narrow(url));
        if (onNavigated) onNavigated();
    }
    void OnDocumentComplete(ZRBrowserFrame frame, const std::wstring& url) override {
        EXPECT_EQ(frame, GetBrowserFrame());
        ++documents;
        log.push_back("document " + Narrow(url));
    }
    void OnNavigateError(ZRBrowserFrame frame, const std::wstring& url, const std::wstring& target,
                         long status, bool& cancel) override {
        ZRWebBrowser::OnNavigateError(frame, url, target, status, cancel);
        cancel = cancelError;
        errors.push_back(status);
        log.push_back("error " + std::to_string(status) + " " + Narrow(url));
    }
    void OnTitleChange(const std::wstring& t) override { title = t; }
    void OnNewWindow2(bool& cancel) override { cancel = cancelNewWindow; }
    void OnNewWindow3(bool& cancel, long, const std::wstring& from,
                      const std::wstring& url) override {
        asks.push_back(std::chrono::steady_clock::now());
        newWindows.push_back(Narrow(url));
        newWindowFrom = Narrow(from);
        cancel = false;
    }
    void OnCommandStateChange(long command, bool enable) override { commands[command] = enable; }
    void OnProgressChange(long progress, long max) override {
        lastProgress = progress;
        progressMax = max;
    }
    void OnEngineEnded(platform::EngineEnd reason) override {
        engineEnds.push_back(reason);
        log.push_back("engine ended");
        if (onEngineEnded) onEngineEnded();
    }

    static std::string Narrow(const std::wstring& s) { return platform::WideToUtf8(s); }

    static constexpr int kReport = 400, kLoaded = 401, kEcho = 402;
    std::vector<ZRExternalName> table = {
        {L"Report", kReport}, {L"Loaded", kLoaded}, {L"Echo", kEcho}};
    ZRNameMatch rule = ZRNameMatch::NoCase;
    std::map<int, ScriptValue> answers;
    std::set<int> failing;

    std::vector<Call> calls;
    std::vector<std::vector<ScriptValue>> reports;
    int loaded = 0;
    int documents = 0;
    std::vector<long> errors;
    std::vector<std::string> log;
    std::wstring title;
    std::wstring blockUrl;
    bool cancelNewWindow = false;
    bool cancelError = false;
    std::vector<std::string> newWindows;
    std::string newWindowFrom;
    // When the view asked the owner about a navigation or a new window.
    std::vector<std::chrono::steady_clock::time_point> asks;
    std::map<long, bool> commands;
    std::function<void()> onNavigated;
    std::function<void(int id)> onInvoke;
    long lastProgress = 0, progressMax = 0;
    std::vector<platform::EngineEnd> engineEnds;
    std::function<void()> onEngineEnded;
};

class BrowserWindow : public testsupport::RootWindow<TestBrowser> {
public:
    explicit BrowserWindow(TestBrowser* b) : RootWindow(b, L"TomelWebTestWindow") {}
    void Notify(ZRNotifyMsg& msg) override { notes.push_back(msg.type); }
    std::function<void(TestBrowser&)> beforeAttach;
    std::vector<int> notes;

protected:
    void BeforeAttach() override {
        if (beforeAttach) beforeAttach(*root);
    }
};

// A press of the user's (a click, a key) lets one address out when the
// view's request for it comes within five seconds of the press. Made just
// before the press: where the first request after it came within five
// seconds, the press's right was certain (`InTime`); on a machine loaded
// enough that it came later, the right may have lapsed, and the address may
// stay in. A test expects the hand-out only where it was certain, and
// nothing more than it in any case (`ExpectHandedOut`).
class PressClock {
public:
    bool Asked(const TestBrowser& b) const {
        for (const auto at : b.asks) {
            if (at >= before_) return true;
        }
        return false;
    }
    bool InTime(const TestBrowser& b) const {
        for (const auto at : b.asks) {
            if (at >= before_) return at - before_ < std::chrono::seconds(5);
        }
        return std::chrono::steady_clock::now() - before_ < std::chrono::seconds(5);
    }

private:
    std::chrono::steady_clock::time_point before_ = std::chrono::steady_clock::now();
};

// What a press handed out: `expected` where its right was certain, else
// `expected` or nothing.
inline void ExpectHandedOut(const std::vector<std::string>& opened,
                            const std::vector<std::string>& expected, bool inTime) {
    if (inTime || !opened.empty()) {
        EXPECT_EQ(opened, expected);
    }
}

// Runs the message loop until done() or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 30000) {
    return testsupport::PumpUntil(done, ms, 1);
}

inline void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(TOMEL_FIXTURES_DIR) + "/web/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A local server for pages of another origin; Stop() leaves a port on which
// connections are refused.
class PageServer {
public:
    PageServer() {
        for (const char* page :
             {"bridge.html", "child.html", "intruder.html", "spy.html", "popups.html"}) {
            const std::string body = ReadFixture(page);
            server_.Get(std::string("/") + page,
                        [body](const httplib::Request&, httplib::Response& res) {
                            res.set_content(body, "text/html; charset=utf-8");
                        });
        }
        // A page of another site that tries every way to call the program.
        const std::string attack = "<!DOCTYPE html><html><body><script>" +
                                   ReadFixture("attack.js") + "</script></body></html>";
        server_.Get("/attack.html", [attack](const httplib::Request&, httplib::Response& res) {
            res.set_content(attack, "text/html; charset=utf-8");
        });
        server_.Get("/missing.html", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html><body>not here</body></html>", "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PageServer() { Stop(); }
    void Stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    std::wstring Url(const std::string& path) const {
        return platform::Utf8ToWide("http://127.0.0.1:" + std::to_string(port_) + "/" + path);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A window on the GTK backend with one browser filling it; pages of ours
// copied into the data folder.
class WebTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) {
            GTEST_SKIP() << "no X display";
        }
        pages_ = std::filesystem::path(DataFolder()) / "pages";
        std::filesystem::create_directories(pages_);
        for (const char* page :
             {"bridge.html", "frames.html", "named-frames.html", "child.html", "intruder.html",
              "host.html", "framed.html", "mail.html", "popups.html"}) {
            std::ofstream(pages_ / page, std::ios::binary) << ReadFixture(page);
            // Pages of ours, as the program's own pages are.
            platform::AddOwnPage(platform::Utf8ToWide((pages_ / page).string()));
        }
    }
    void TearDown() override {
        if (window_) {
            if (platform::IsWindow(window_->GetHWND())) platform::DestroyWindow(window_->GetHWND());
            PumpFor(50);
        }
        window_.reset();  // the paint manager deletes the browser
        platform::SetOutsideOpener({});
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }

    TestBrowser& Open(std::function<void(TestBrowser&)> beforeAttach = {}) {
        auto* b = new TestBrowser;
        window_ = std::make_unique<BrowserWindow>(b);
        window_->beforeAttach = std::move(beforeAttach);
        window_->Create(nullptr, L"web", platform::WS_POPUP | platform::WS_VISIBLE, 0, 50, 50, 640,
                        480);
        PumpUntil([&] { return b->GetWebView() != nullptr && b->GetPos().right > 0; }, 3000);
        return *b;
    }

    // The page's address as the view reports it: bytes other than letters,
    // digits and "/-._~" of the path percent-encoded; a query after "?" is
    // kept as it is.
    std::wstring PageUrl(const std::string& name) const {
        static const char* hex = "0123456789ABCDEF";
        const std::size_t mark = name.find('?');
        const std::string query = mark == std::string::npos ? "" : name.substr(mark);
        std::string url = "file://";
        for (const char ch : (pages_ / name.substr(0, mark)).string()) {
            const auto c = static_cast<unsigned char>(ch);
            if (std::isalnum(c) != 0 || std::strchr("/-._~", ch) != nullptr) {
                url += ch;
            } else {
                url += '%';
                url += hex[c >> 4];
                url += hex[c & 15];
            }
        }
        url += query;
        return platform::Utf8ToWide(url);
    }

    // The xdotool words that move the pointer to the middle of the element
    // `id` of the page in `b`.
    std::string ElementAt(TestBrowser& b, const std::wstring& id) {
        const std::wstring at = testsupport::EvalScriptText(
            b, L"(function () { var r = document.getElementById('" + id +
                   L"').getBoundingClientRect(); return Math.round(r.left + r.width / 2)"
                   L" + ' ' + Math.round(r.top + r.height / 2); })()");
        const std::size_t blank = at.find(L' ');
        EXPECT_NE(blank, std::wstring::npos);
        if (blank == std::wstring::npos) return "";
        platform::Rect frame;
        EXPECT_TRUE(platform::GetWindowRect(window_->GetHWND(), &frame));
        return testsupport::At(frame.left + b.GetPos().left + std::stoi(at.substr(0, blank)),
                               frame.top + b.GetPos().top + std::stoi(at.substr(blank + 1)));
    }

    // Loads a page and waits for its document.
    bool Load(TestBrowser& b, const std::wstring& url) {
        const int before = b.documents;
        b.Navigate(url);
        return PumpUntil([&] { return b.documents > before; });
    }

    // Calls a page function and waits until it has run: a megabyte each
    // way takes seconds on a busy machine.
    std::int32_t Call(TestBrowser& b, const std::wstring& name,
                      const std::vector<std::wstring>& texts) {
        const auto answer = testsupport::CallScriptAndWait(b, name, texts, 20000);
        if (!answer) return UI_E_NOTIMPL;
        lastValue_ = answer->value;
        return answer->result;
    }

    std::filesystem::path pages_;
    std::unique_ptr<BrowserWindow> window_;
    ScriptValue lastValue_;  // of the last Call
};

// A WebTest on one page of its own, written into the pages folder before
// each test; an own page is one of ours, as the program's own pages are.
class OnePageTest : public WebTest {
protected:
    OnePageTest(std::string name, std::string text, bool own)
        : name_(std::move(name)), text_(std::move(text)), own_(own) {}

    void SetUp() override {
        WebTest::SetUp();
        if (IsSkipped()) return;
        std::ofstream(pages_ / name_, std::ios::binary) << text_;
        if (own_) platform::AddOwnPage(platform::Utf8ToWide((pages_ / name_).string()));
    }

    // The page loaded, the pointer away from the window.
    TestBrowser& OpenPage() {
        TestBrowser& b = Open();
        EXPECT_TRUE(Load(b, PageUrl(name_)));
        testsupport::Xdo(testsupport::At(5, 5));
        return b;
    }

    static std::wstring Eval(TestBrowser& b, const std::wstring& script) {
        return testsupport::EvalScriptText(b, script);
    }

private:
    std::string name_, text_;
    bool own_;
};

}  // namespace Korvane::webtest
