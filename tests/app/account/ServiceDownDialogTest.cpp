// The web dialog when the service is down: stopped, answering every page
// with status 500, or taking connections and never answering. The dialog
// never stays blank and never shows the server's raw error body: it shows
// the program's own page saying that the service cannot be reached, whose
// "重试" loads the page again. Screenshots go to $TOMEL_SCREENSHOT_DIR
// (default /tmp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/web/MCWebDlg.h"
#include "app/web/ServiceDownPage.h"
#include "app/web/ZRTomelWeb.h"
#include "base/Paths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "platform/web/WebView.h"
#include "service/MCUser.h"
#include "support/ClosedPort.h"
#include "support/EngineProcesses.h"
#include "support/RealDisplay.h"
#include "support/ScriptCall.h"
#include "support/SilentService.h"
#include "support/TestServer.h"

namespace Korvane {
namespace {

using platform::Utf8ToWide;
using platform::WideToUtf8;

constexpr char kRawBody[] = "<html><body>Internal Server Error: trace 0x5f3a</body></html>";
constexpr char kSignInForm[] =
    "<html><body><form id='signin'><input name='username'></form>sign-in form</body></html>";

// A service that answers every page with status 500 and a raw body until it
// is told to come back, then with the sign-in form.
class FlakyService {
public:
    FlakyService() {
        server_.Http().Get(".*", [this](const httplib::Request&, httplib::Response& reply) {
            if (up) {
                reply.set_content(kSignInForm, "text/html; charset=utf-8");
            } else {
                reply.status = 500;
                reply.set_content(kRawBody, "text/html");
            }
        });
        server_.Start();
    }
    std::string Base() const { return server_.Base(); }
    std::size_t Requests() const { return server_.RequestCount(); }
    std::atomic<bool> up{false};

private:
    tomel_test::TestServer server_;
};

// A service whose pages start to arrive at once and whose rest comes only
// when the test lets it: pages that are slow to arrive and to show. (With a
// length given, the server sends the bytes as they are written.) Its page
// "/ready" comes whole at once.
class SlowService {
public:
    SlowService() {
        server_.Http().Get("/ready", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("<html><body id='ready'></body></html>", "text/html");
        });
        server_.Http().Get(".*", [this](const httplib::Request&, httplib::Response& reply) {
            reply.set_content_provider(
                kHead.size() + kRest.size(), "text/html; charset=utf-8",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset < kHead.size()) {
                        sink.write(kHead.data() + offset, kHead.size() - offset);
                        offset = kHead.size();
                    }
                    std::unique_lock<std::mutex> lock(mutex_);
                    released_.wait_for(lock, std::chrono::seconds(90), [this] { return rest_; });
                    sink.write(kRest.data() + (offset - kHead.size()),
                               kRest.size() - (offset - kHead.size()));
                    return true;
                });
        });
        server_.Start();
    }
    ~SlowService() { Release(); }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            rest_ = true;
        }
        released_.notify_all();
    }
    std::string Base() const { return server_.Base(); }

private:
    const std::string kHead =
        "<html><body><p id='first'>first bytes</p><!--" + std::string(4096, '.') + "-->";
    const std::string kRest = std::string(kSignInForm).substr(12);  // after "<html><body>"
    std::mutex mutex_;
    std::condition_variable released_;
    bool rest_ = false;
    tomel_test::TestServer server_;
};

class ServiceDownDialog : public ::testing::Test {
public:
    void SetUp() override {
        if (!platform::InitWindowSystem(platform::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        db_.Open(GetDataFolder() + L"/idata.dll");
        db_.EnsureTables();
        user_ = std::make_unique<MCUser>(db_, GetDataFolder());
    }
    void TearDown() override {
        platform::SetOutsideOpener({});
        for (HWindow w : windows_) {
            if (platform::IsWindow(w)) platform::DestroyWindow(w);
        }
        testsupport::Idle(50);
        user_.reset();
        if (platform::IsWindowSystemRunning()) platform::ShutdownWindowSystem();
    }

    // The sign-in dialog on `url`, shown; a wait for the page of waitMs.
    ZRTomelWeb* Open(MCWebDlg& dialog, const std::string& url, std::uint32_t waitMs = 0) {
        dialog.SetUrl(Utf8ToWide(url));
        dialog.SetUser(user_.get());
        const HWindow w = dialog.CreateOver(nullptr, MCWebDlgPage::Login);
        if (!w) return nullptr;
        windows_.push_back(w);
        platform::ShowWindow(w, platform::SW_SHOWNORMAL);
        ZRTomelWeb* view = dialog.View();
        if (view && waitMs != 0) {
            // Loaded again with a shorter wait than the user's.
            view->SetServiceWaitMs(waitMs);
            view->NavigateService(dialog.GetUrl());
        }
        return view;
    }
    static std::wstring Eval(ZRTomelWeb& view, const std::wstring& script) {
        return testsupport::EvalScriptText(view, script);
    }
    // The page shown holds an element with this id.
    static bool Shows(ZRTomelWeb& view, const std::wstring& id) {
        return Eval(view, L"String(!!document.getElementById('" + id + L"'))") == L"true";
    }
    // The view shows the page that says the service cannot be reached, with
    // its words and its button.
    static bool ShowsServiceDown(ZRTomelWeb& view) {
        return view.IsServiceDownShown() &&
               Eval(view,
                    L"String(document.readyState == 'complete' && "
                    L"!!document.getElementById('retry') && document.body.innerText)")
                       .find(L"暂时连不上") != std::wstring::npos;
    }
    void Screenshot(HWindow w, const std::string& name) {
        testsupport::Idle(1500);  // the view paints a moment after its document changes
        const char* out = std::getenv("TOMEL_SCREENSHOT_DIR");
        platform::Rect r{};
        platform::GetWindowRect(w, &r);
        testsupport::RunCommand("import -window root -crop " + std::to_string(r.right - r.left) +
                                "x" + std::to_string(r.bottom - r.top) + "+" +
                                std::to_string(r.left) + "+" + std::to_string(r.top) + " " +
                                (out ? out : "/tmp") + "/" + name + ".png 2>/dev/null");
    }

    MCBookDataBase db_;
    std::unique_ptr<MCUser> user_;
    std::vector<HWindow> windows_;
};

TEST_F(ServiceDownDialog, ShowsItsOwnPageWhateverTheServiceDoes) {
    tomel_test::SilentService silent;
    FlakyService failing;
    ASSERT_FALSE(silent.Base().empty());
    const int closed = tomel_test::ClosedPort();
    ASSERT_NE(closed, 0);

    struct Case {
        const char* what;
        std::string base;
        std::uint32_t waitMs;  // 0: the dialog's own wait
    } const cases[] = {
        {"stopped", "http://127.0.0.1:" + std::to_string(closed), 0},
        {"status 500", failing.Base(), 0},
        {"accepts and never answers", silent.Base(), 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MCWebDlg dialog;
        ZRTomelWeb* view = Open(dialog, c.base + "/pc/login/index/", c.waitMs);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return ShowsServiceDown(*view); }, 20000, 50))
            << WideToUtf8(view->GetLocationUrl());
        // Our words only: nothing of the server's body, and the dialog stays
        // open for the user to try again or close it.
        EXPECT_EQ(Eval(*view, L"document.documentElement.outerHTML").find(L"trace 0x5f3a"),
                  std::wstring::npos);
        EXPECT_TRUE(platform::IsWindow(dialog.GetHWND()));
        if (c.waitMs != 0) Screenshot(dialog.GetHWND(), "webdlg-service-down");
        platform::DestroyWindow(dialog.GetHWND());
    }
    EXPECT_GT(silent.Accepted(), 0);
}

TEST_F(ServiceDownDialog, TryAgainLoadsThePageOnceTheServiceAnswers) {
    FlakyService service;
    MCWebDlg dialog;
    ZRTomelWeb* view = Open(dialog, service.Base() + "/pc/login/index/");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ShowsServiceDown(*view); }, 20000, 50));

    // Still down: the service is asked again and the page stays.
    const std::size_t asked = service.Requests();
    Eval(*view, L"document.getElementById('retry').click(); 'ok'");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return service.Requests() > asked; }, 20000, 50));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return ShowsServiceDown(*view); }, 20000, 50));

    // Back: the sign-in page itself.
    service.up = true;
    Eval(*view, L"document.getElementById('retry').click(); 'ok'");
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return !view->IsServiceDownShown() && Shows(*view, L"signin"); }, 20000, 50))
        << WideToUtf8(view->GetLocationUrl());
    EXPECT_NE(view->GetLocationUrl().find(L"/pc/login/index/"), std::wstring::npos);
    // A page that has loaded is not replaced when the wait would have ended.
    testsupport::Idle(200);
    EXPECT_FALSE(view->IsServiceDownShown());
}

// The service answers, slowly: its page has begun to arrive within the wait
// and takes longer than the wait to come whole and show. It is left to come.
TEST_F(ServiceDownDialog, APageThatHasBegunToArriveIsNoServiceThatIsDown) {
    SlowService service;
    MCWebDlg dialog;
    // A page that comes at once first: the engine is up before the short
    // wait starts.
    ZRTomelWeb* view = Open(dialog, service.Base() + "/ready");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Shows(*view, L"ready"); }, 20000, 50));
    const std::uint32_t waitMs = 2000;
    view->SetServiceWaitMs(waitMs);
    view->NavigateService(Utf8ToWide(service.Base() + "/pc/login/index/"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Shows(*view, L"first"); }, 20000, 50));
    // Twice the wait with the page still coming.
    testsupport::Idle(2 * waitMs);
    EXPECT_FALSE(view->IsServiceDownShown());
    service.Release();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Shows(*view, L"signin"); }, 20000, 50))
        << WideToUtf8(view->GetLocationUrl());
    EXPECT_FALSE(view->IsServiceDownShown());
}

// The page engine is slow to come to the request (its start on a loaded
// machine; here its page is busy in a script): the wait for the service
// counts from when the engine asks for the page, and the service that then
// answers at once is no service that is down.
TEST_F(ServiceDownDialog, AnEngineSlowToComeToThePageIsNoServiceThatIsDown) {
    FlakyService service;
    service.up = true;
    MCWebDlg dialog;
    ZRTomelWeb* view = Open(dialog, service.Base() + "/ready");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Shows(*view, L"signin"); }, 20000, 50));
    // The page's engine is busy for three times the wait: the script goes to
    // it before the page's request does, and its answer is not waited for.
    // It marks the page before, which holds the same form. The wait leaves
    // room for a loaded machine between the engine's asking and the first
    // bytes of an answer the service gives at once.
    const std::uint32_t waitMs = 5000;
    const std::wstring busyMs = std::to_wstring(3 * waitMs);
    ASSERT_EQ(view->CallScriptFunction(L"eval",
                                       {L"window.before = true; var end = Date.now() + " + busyMs +
                                        L"; while (Date.now() < end) {} 'ok'"},
                                       [](std::int32_t, const ZRScriptValue&) {}),
              UI_S_OK);
    view->SetServiceWaitMs(waitMs);
    view->NavigateService(Utf8ToWide(service.Base() + "/pc/login/index/"));
    // Whichever page comes once the engine is free: the view names the new
    // address as soon as it is told to load it, so the page is told by its
    // document.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return ShowsServiceDown(*view) ||
                   (view->GetLocationUrl().find(L"/pc/login/index/") != std::wstring::npos &&
                    Eval(*view, L"String(!window.before && !!document.getElementById('signin'))") ==
                        L"true");
        },
        60000, 50))
        << WideToUtf8(view->GetLocationUrl());
    EXPECT_FALSE(view->IsServiceDownShown());
    // Nor later, once the wait would have ended.
    testsupport::Idle(2 * waitMs);
    EXPECT_FALSE(view->IsServiceDownShown()) << WideToUtf8(view->GetLocationUrl());
}

// Links of a service page that lead off the service, clicked with the
// pointer: a mail or telephone link goes to the desktop, another site's
// missing page shows as that site's; the service is not taken for down.
TEST_F(ServiceDownDialog, LinksOffTheServiceAreNoFailureOfIt) {
    tomel_test::TestServer elsewhere;
    elsewhere.Http().Get(".*", [](const httplib::Request&, httplib::Response& reply) {
        reply.status = 404;
        reply.set_content("<html><body id='gone'>no such page</body></html>", "text/html");
    });
    elsewhere.Start();
    const std::string missing = elsewhere.Base() + "/missing.html";
    tomel_test::TestServer service;
    service.Http().Get(".*", [&](const httplib::Request&, httplib::Response& reply) {
        reply.set_content(
            "<html><body><form id='signin'></form>"
            "<a id='mail' href='mailto:help@example.com'>mail</a>"
            "<a id='tel' href='tel:+8610123'>call</a>"
            "<a id='away' href='" +
                missing + "'>away</a></body></html>",
            "text/html; charset=utf-8");
    });
    service.Start();
    std::vector<std::string> opened;
    platform::SetOutsideOpener([&](const std::string& uri) { opened.push_back(uri); });

    struct Case {
        const wchar_t* link;
        std::string opened;      // handed to the desktop
        const wchar_t* shownId;  // the element of the page shown after the click
    } const cases[] = {
        {L"mail", "mailto:help@example.com", L"signin"},
        {L"tel", "tel:+8610123", L"signin"},
        {L"away", "", L"gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.link));
        opened.clear();
        MCWebDlg dialog;
        ZRTomelWeb* view = Open(dialog, service.Url("/pc/login/index/"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return Shows(*view, L"signin"); }, 20000, 50));
        platform::Rect frame{};
        ASSERT_TRUE(platform::GetWindowRect(dialog.GetHWND(), &frame));
        ASSERT_TRUE(testsupport::ClickPageElement(*view, frame.left + view->GetPos().left,
                                                  frame.top + view->GetPos().top,
                                                  L"#" + std::wstring(c.link)));
        const std::wstring shown =
            L"String(!!document.getElementById('" + std::wstring(c.shownId) + L"'))";
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] { return (c.opened.empty() || !opened.empty()) && Eval(*view, shown) == L"true"; },
            20000, 50));
        // Whatever the engine does with the link after it is decided.
        testsupport::Idle(700);
        EXPECT_FALSE(view->IsServiceDownShown()) << WideToUtf8(view->GetLocationUrl());
        EXPECT_EQ(Eval(*view, shown), L"true");
        EXPECT_EQ(opened, c.opened.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.opened});
        platform::DestroyWindow(dialog.GetHWND());
    }
}

// The page engine of the dialog ends, as a fault of its graphics driver ends
// it (here its page process is killed): the page comes back. Ended again as
// soon as it is back, the program's page says the page could not be shown
// (not that the service is down), and its "重试" loads the page again.
TEST_F(ServiceDownDialog, APageWhoseEngineEndsComesBackThenTheRetryPage) {
    FlakyService service;
    service.up = true;
    MCWebDlg dialog;
    ZRTomelWeb* view = Open(dialog, service.Base() + "/pc/login/index/");
    ASSERT_NE(view, nullptr);
    const auto signIn = [&] { return Shows(*view, L"signin"); };
    ASSERT_TRUE(testsupport::PumpUntil(signIn, 20000, 50));
    const auto endEngine = [&] {
        std::vector<pid_t> ended;
        testsupport::PumpUntil(
            [&] { return !(ended = testsupport::SettledWebProcessesOf(getpid())).empty(); }, 30000,
            50);
        EXPECT_GT(testsupport::KillProcesses(ended), 0) << "no page process";
        return ended;
    };
    const auto newEngineRuns = [](const std::vector<pid_t>& ended) {
        for (pid_t pid : testsupport::WebProcessesOf(getpid())) {
            if (std::find(ended.begin(), ended.end(), pid) == ended.end()) return true;
        }
        return false;
    };

    const std::vector<pid_t> first = endEngine();
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return newEngineRuns(first) && view->HasDocument() && signIn(); }, 30000, 50))
        << WideToUtf8(view->GetLocationUrl());

    endEngine();
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return IsServiceDownPage(view->GetLocationUrl(), MCDownPage::Page) &&
                   Eval(*view,
                        L"String(document.readyState == 'complete' && "
                        L"document.body.innerText)")
                           .find(L"页面无法显示") != std::wstring::npos;
        },
        30000, 50))
        << WideToUtf8(view->GetLocationUrl());
    EXPECT_EQ(Eval(*view, L"document.body.innerText").find(L"暂时连不上"), std::wstring::npos);
    EXPECT_FALSE(view->IsServiceDownShown());
    Screenshot(dialog.GetHWND(), "webdlg-page-down");

    Eval(*view, L"document.getElementById('retry').click(); 'ok'");
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return !IsServiceDownPage(view->GetLocationUrl(), MCDownPage::Page) && signIn(); },
        30000, 50))
        << WideToUtf8(view->GetLocationUrl());
    EXPECT_NE(view->GetLocationUrl().find(L"/pc/login/index/"), std::wstring::npos);
}

}  // namespace
}  // namespace Korvane
