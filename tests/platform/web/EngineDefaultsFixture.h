// The fixture of the engine-defaults tests: hostile pages from a server on
// every 127.x.y.z address (each an origin of its own for the engine), a home
// and download folder of the test's own holding files of the user's, and a
// window with one browser whose context's downloads are counted.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/gui/NativeHost.h"
#include "platform/web/WebTestUtil.h"
#include "support/AttachmentServer.h"
#include "support/ChildTest.h"
#include "support/PrivateHome.h"
#include "support/ScopedEnv.h"

namespace Korvane::webtest {

// What a hostile server's replies hold.
inline constexpr const char* kHostile = "HOSTILE BYTES\n";

// Pages of the test, each with a marker of its own document that shows
// whether it is still the page shown.
inline std::string Page(const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>hostile</title></head>"
           "<body style=\"margin:0\"><script>window.marker = 'still here'; var log = [];"
           "</script>" +
           body + "</body></html>";
}

// The value of each "/disposed/N" reply's Content-Disposition, and whether
// the engine shows it (else it would save it).
struct Disposition {
    const char* value;
    bool shown;
};
inline constexpr Disposition kDispositions[] = {
    {"filename=\"x.html\"", true},
    {"", true},
    {"\"inline\"", true},
    {"inline; filename=\"x.html\"", true},
    {"attachment", false},
    {" ATTACHMENT ; filename=\"x.html\"", false},
    {"Attachment;filename=x.html", false},
};

// Sound that the media framework plays: a WAV header (PCM, 16-bit stereo at
// 44.1 kHz) and 64 MiB of noise, made once.
inline const std::string& LargeSound() {
    static const std::string sound = [] {
        const std::uint32_t bytes = 64u * 1024 * 1024;
        std::string wav;
        const auto put = [&wav](std::uint32_t value, int size) {
            for (int i = 0; i < size; ++i) wav += static_cast<char>((value >> (8 * i)) & 0xff);
        };
        wav += "RIFF";
        put(36 + bytes, 4);
        wav += "WAVEfmt ";
        put(16, 4);
        put(1, 2);
        put(2, 2);
        put(44100, 4);
        put(44100 * 4, 4);
        put(4, 2);
        put(16, 2);
        wav += "data";
        put(bytes, 4);
        std::uint32_t noise = 12345;
        wav.reserve(wav.size() + bytes);
        for (std::uint32_t i = 0; i < bytes; ++i) {
            noise = noise * 1664525u + 1013904223u;
            wav += static_cast<char>(noise >> 24);
        }
        return wav;
    }();
    return sound;
}

// A server of hostile pages and replies that the engine would save, on
// every 127.x.y.z address (each an origin of its own for the engine).
class HostileServer {
public:
    HostileServer() {
        httplib::Server& routes = server_.Routes();
        // Large media under any name: "/media/..." as sound, counted as each
        // request arrives (before a byte of the answer); "/clip/..." the same
        // bytes as video, for a page that shows it as a picture or a frame's
        // document.
        routes.Get("/media/.*", [this](const httplib::Request&, httplib::Response& res) {
            ++mediaRequests_;
            res.set_content(LargeSound(), "audio/wav");
        });
        routes.Get("/clip/.*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(LargeSound(), "video/mp4");
        });
        routes.Post("/form", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Disposition", "attachment; filename=\"notes.txt\"");
            res.set_content(kHostile, "text/html");
        });
        routes.Get("/octet", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kHostile, "application/octet-stream");
        });
        routes.Get("/private", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"Type the password of your bank\"");
            res.set_content("<html><body>who are you</body></html>", "text/html");
        });
        routes.Get("/sw.js", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("self.addEventListener('fetch', function () {});",
                            "application/javascript");
        });
        routes.Post("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        routes.Get("/disposed/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            const Disposition& d = kDispositions[std::stoul(req.matches[1])];
            res.set_header("Content-Disposition", d.value);
            res.set_content(Page("<script>window.marker = 'disposed';</script>"),
                            "text/html; charset=utf-8");
        });
        // A mebibyte that any cache may keep for a day.
        routes.Get("/cacheable/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Cache-Control", "public, max-age=86400");
            res.set_header("ETag", "\"" + std::string(req.matches[1]) + "\"");
            res.set_content(std::string(1024 * 1024, 'c'), "text/plain");
        });
        routes.Get("/page/(\\d+)", [this](const httplib::Request& req, httplib::Response& res) {
            const std::size_t n = std::stoul(req.matches[1]);
            std::lock_guard<std::mutex> lock(mutex_);
            res.set_content(n < pages_.size() ? pages_[n] : "", "text/html; charset=utf-8");
        });
        // A connection is closed after its reply: the engine keeps idle
        // connections to many origins open, and each would hold one of the
        // server's few threads until its keep-alive ran out (5 s), while the
        // requests of the next origins wait.
        routes.set_keep_alive_max_count(1);
        server_.Start("0.0.0.0");
    }
    // The address of a new page of the server's (on another of its
    // addresses with `host`).
    std::wstring Add(const std::string& html, const std::string& host = "127.0.0.1") {
        std::lock_guard<std::mutex> lock(mutex_);
        pages_.push_back(html);
        return platform::Utf8ToWide(
            server_.UrlAt(host, "/page/" + std::to_string(pages_.size() - 1)));
    }
    std::wstring Url(const std::string& path) const {
        return platform::Utf8ToWide(server_.Url(path));
    }
    // The server's address and port for the n-th origin of its own:
    // "http://127.0.A.B:PORT" (n from 0; 127.0.0.1 is taken by the others).
    std::string Origin(int n) const {
        const std::string host =
            "127.0." + std::to_string(1 + n / 250) + "." + std::to_string(1 + n % 250);
        return server_.UrlAt(host, "");
    }
    bool Served(const std::string& path) { return server_.Served(path); }
    // The requests for "/media/..." that reached the server.
    int MediaRequests() const { return mediaRequests_; }

private:
    testsupport::AttachmentServer server_;
    std::atomic<int> mediaRequests_{0};
    std::mutex mutex_;
    std::vector<std::string> pages_;
};

// The downloads the engine started, and how many of them have ended.
struct Downloads {
    int started = 0;
    int ended = 0;
    static void OnEnded(WebKitDownload*, gpointer self) { ++static_cast<Downloads*>(self)->ended; }
    static void OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
        auto* d = static_cast<Downloads*>(self);
        ++d->started;
        // A download that fails is told "failed" and then "finished".
        g_signal_connect(download, "finished", G_CALLBACK(OnEnded), d);
    }
};

// The files below `folder`, by path, with their sizes.
inline std::map<std::string, std::uintmax_t> FilesBelow(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::uintmax_t> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) files[it->path().string()] = it->file_size(ec);
    }
    return files;
}

class EngineDefaults : public WebTest {
protected:
    // GLib reads the home once per process: where an earlier test of this
    // process had it read, the test runs in a process of its own (this
    // program started anew for it alone) and passes when that one does.
    void SetUp() override {
        home_ = std::make_unique<testsupport::PrivateHome>();  // before the toolkit reads the home
        if (!home_->InEffect()) {
            ASSERT_EQ(std::getenv(kChildVariable), nullptr)
                << "the home of the test's own process is not the test's";
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            const tomel_test::ScopedEnv child(kChildVariable, "1");
            platform::ChildProcess process;
            ASSERT_TRUE(tomel_test::StartChildTest(
                std::string(test->test_suite_name()) + "." + test->name(), &process));
            int code = -1;
            ASSERT_TRUE(process.Wait(600000, &code));
            EXPECT_EQ(code, 0) << "the test failed in its own process (its output is above)";
            ranElsewhere_ = true;
            return;
        }
        WebTest::SetUp();
        if (IsSkipped()) return;
        before_ = home_->Files();
    }
    static constexpr const char* kChildVariable = "TOMEL_ENGINE_DEFAULTS_CHILD";
    // The test ran in a process of its own: this one does nothing more.
    bool RanElsewhere() const { return ranElsewhere_; }
    void TearDown() override {
        if (context_) g_signal_handlers_disconnect_by_data(context_, &downloads_);
        WebTest::TearDown();
        home_.reset();
    }

    WebKitWebView* ViewOf(TestBrowser& b) {
        return WEBKIT_WEB_VIEW(platform::GetNativeWidget(b.GetHostWindow()));
    }

    TestBrowser& OpenWatched() {
        TestBrowser& b = Open();
        context_ = webkit_web_view_get_context(ViewOf(b));
        g_signal_connect(context_, "download-started", G_CALLBACK(Downloads::OnStarted),
                         &downloads_);
        return b;
    }

    static std::wstring Eval(TestBrowser& b, const std::wstring& script) {
        return testsupport::EvalScriptText(b, script, testsupport::kLoadedWaitMs);
    }
    static bool Still(TestBrowser& b) { return Eval(b, L"window.marker") == L"still here"; }
    static std::string Log(TestBrowser& b) {
        return platform::WideToUtf8(Eval(b, L"log.join(' ')"));
    }

    // The screen point of the view's top left corner.
    void Origin(TestBrowser& b, int* x, int* y) {
        platform::Rect frame{};
        platform::GetWindowRect(window_->GetHWND(), &frame);
        *x = frame.left + b.GetPos().left;
        *y = frame.top + b.GetPos().top;
    }
    bool Click(TestBrowser& b, const std::wstring& selector) {
        int x = 0, y = 0;
        Origin(b, &x, &y);
        return testsupport::ClickPageElement(b, x, y, selector);
    }

    // The home and download folder as they were before the page.
    ::testing::AssertionResult HomeUntouched() {
        const auto now = home_->Files();
        if (now == before_) return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "the home folder changed:";
        for (const auto& [name, bytes] : now) {
            auto it = before_.find(name);
            if (it == before_.end()) failure << " new " << name;
            if (it != before_.end() && it->second != bytes) failure << " changed " << name;
        }
        for (const auto& [name, bytes] : before_) {
            if (!now.count(name)) failure << " gone " << name;
        }
        return failure;
    }

    // Every download the engine started has ended.
    bool DownloadsEnded() const { return downloads_.ended >= downloads_.started; }

    std::unique_ptr<testsupport::PrivateHome> home_;
    std::map<std::string, std::string> before_;
    HostileServer server_;
    Downloads downloads_;
    WebKitWebContext* context_ = nullptr;
    bool ranElsewhere_ = false;
};

}  // namespace Korvane::webtest
