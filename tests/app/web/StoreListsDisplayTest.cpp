// The store's lists in the main window on a real X server, fed by a service
// on 127.0.0.1 that holds each answer until the test lets it go: while a
// list's request is under way its page shows the waiting rows, never the
// empty box; the list shows when its answer comes; the empty box says the
// service could not be reached only once the request failed (an error
// status, a connection closed without the answer). The ranking asks through
// the program (gotoUrl), the category page reads the static address, which
// may itself still be on its way when the page loads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/MCFeatureHost.h"
#include "app/ZRTomelWnd.h"
#include "app/web/MCBookWeb.h"
#include "app/web/MCPageRequest.h"
#include "app/web/MCStorePages.h"
#include "base/Paths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "service/ResourcePack.h"
#include "shared/MCStrings.h"
#include "support/OffscreenUi.h"
#include "support/RealDisplay.h"
#include "support/ScopedEnv.h"
#include "support/ScreenBand.h"
#include "support/ScriptCall.h"
#include "support/TestServer.h"
#include "ui/controls/ZROption.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
namespace p = platform;

// How the service answers one name (a ranking list, a static file without
// ".json", or "static_domain").
struct Answer {
    int status = 200;
    std::string body;
    bool close = false;  // the head, then the connection closes without the body
    bool held = false;   // not before Release
};

// The service: the ranking's requests (/pc/page/rank?list=NAME), the static
// address's question (/pc/static_domain/) and the static files
// (/static/NAME.json), each answered as the test set it, once let go.
class HoldingStore {
public:
    HoldingStore() {
        server_.Http().Get("/pc/page/rank",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               Serve(req.get_param_value("list"), res);
                           });
        server_.Http().Get("/pc/static_domain/",
                           [this](const httplib::Request&, httplib::Response& res) {
                               Serve("static_domain", res);
                           });
        server_.Http().Get(R"(/static/([a-z_0-9]+)\.json)",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               res.set_header("Access-Control-Allow-Origin", "*");
                               Serve(req.matches[1], res);
                           });
        server_.Start();
    }
    ~HoldingStore() { ReleaseAll(); }

    void Set(const std::string& name, Answer answer) {
        std::lock_guard<std::mutex> guard(mutex_);
        answers_[name] = std::move(answer);
    }
    void Release(const std::string& name) {
        std::lock_guard<std::mutex> guard(mutex_);
        answers_[name].held = false;
        released_.notify_all();
    }
    void ReleaseAll() {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto& [name, answer] : answers_) answer.held = false;
        released_.notify_all();
    }
    // Requests for the name that reached the service so far.
    int Arrived(const std::string& name) {
        std::lock_guard<std::mutex> guard(mutex_);
        return arrived_[name];
    }
    // How long ago the last request for the name reached the service.
    std::chrono::milliseconds SinceArrival(const std::string& name) {
        std::lock_guard<std::mutex> guard(mutex_);
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - arrivedAt_[name]);
    }
    std::string Base() const { return server_.Base(); }

private:
    void Serve(const std::string& name, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++arrived_[name];
        arrivedAt_[name] = std::chrono::steady_clock::now();
        released_.wait_for(lock, std::chrono::seconds(90), [&] { return !answers_[name].held; });
        const Answer answer = answers_.count(name) ? answers_[name] : Answer{404, "", false, false};
        lock.unlock();
        res.status = answer.status;
        if (answer.close) {
            res.set_content_provider(
                1000, "application/json",
                [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.set_content(answer.body, "application/json; charset=utf-8");
    }

    tomel_test::TestServer server_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> arrived_;
    std::map<std::string, std::chrono::steady_clock::time_point> arrivedAt_;
};

Answer Books(const std::vector<std::string>& names, bool held = false) {
    std::string body = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) body += ",";
        body += R"({"book_name":")" + names[i] + R"(","story_id":")" + std::to_string(i + 1) +
                R"(","author":"作者"})";
    }
    return Answer{200, body + "]", false, held};
}

// The ranking's answer to the program's request for a list.
Answer RankReply(const std::string& list, const std::vector<std::string>& names, bool held) {
    Answer answer = Books(names, held);
    answer.body = R"({"result":"ok","list":")" + list + R"(","books":)" + answer.body + "}";
    return answer;
}

// What a store page shows: "loading", "failed" or "none" (the empty box and
// its reason), "list:<names>" or "nothing"; with "+text" when the text the
// user reads holds the empty box's words.
const wchar_t* kPageState =
    LR"((function () {
  function shown(id) { var e = document.getElementById(id);
                       return !!e && !e.classList.contains('hidden'); }
  var state = 'nothing';
  if (shown('loading')) state = 'loading';
  else if (shown('empty')) state = document.getElementById('empty').getAttribute('data-why');
  else if (shown('books')) state = 'list:' + Array.prototype.map.call(
      document.querySelectorAll('#books .book .name'), function (n) {
        return n.textContent; }).join('|');
  var text = document.body.innerText;
  if (text.indexOf('暂时没有') >= 0 || text.indexOf('连上书城服务后') >= 0) state += '+text';
  return state; })())";

class StoreListsDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!p::InitWindowSystem(p::WindowBackend::Gtk)) GTEST_SKIP() << "no display";
        // The process's own data folder (the display main's), which the web
        // views keep their stores in for the process's life.
        MCBookDataBase& db = MCBookDataBase::Instance();
        db.Open(GetUserDatabasePath());
        db.EnsureTables();
        ExtractResourcePackAt(
            p::Utf8ToWide(std::string(TOMEL_BINARY_DIR) + "/pack/BookResource.dll"),
            GetDataFolder());
    }
    void TearDown() override {
        store_.ReleaseAll();
        if (handle_ && p::IsWindow(handle_)) p::DestroyWindow(handle_);
        testsupport::PumpPending();
        if (p::IsWindowSystemRunning()) p::ShutdownWindowSystem();
    }
    // The main window with its store pages, on the store page; `domain` is
    // the static address it knows before it is made (none: empty).
    void Open(const std::string& domain = "") {
        window_ = new ZRTomelWnd();
        pages_ = &window_->Features().Add<MCStorePages>();
        if (!domain.empty()) window_->SetStaticDomain(p::Utf8ToWide(domain));
        ASSERT_NE(window_->Create(nullptr, LoadStringResource(kStrProductName), 0x06CF0000, 0, 0, 0,
                                  1000, 680),
                  nullptr);
        handle_ = window_->GetHWND();
        window_->ShowWindow(true, true);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return window_->IsLayoutBuilt(); }, 20000));
        ZRControl* tab = window_->FindControlByName(L"storetab");
        ASSERT_NE(tab, nullptr);
        const ZRRect r = tab->GetPos();
        const p::LParam at = ((r.left + r.right) / 2) | (((r.top + r.bottom) / 2) << 16);
        p::SendMessage(handle_, p::WM_MOUSEMOVE, 0, at);
        p::SendMessage(handle_, p::WM_LBUTTONDOWN, p::MK_LBUTTON, at);
        p::SendMessage(handle_, p::WM_LBUTTONUP, 0, at);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] { return window_->FindControlByName(L"storepage")->IsVisible(); }, 20000));
    }
    MCBookWeb* View(int id) const { return window_->FindControl<MCBookWeb>(id); }
    // The state of a view's page; empty before it has a document.
    std::wstring State(int id) {
        MCBookWeb* view = View(id);
        if (!view || !view->HasDocument()) return {};
        return testsupport::EvalScriptText(*view, kPageState);
    }
    bool WaitForState(int id, const std::wstring& state) {
        return testsupport::PumpUntil([&] { return State(id) == state; }, 30000, 20);
    }
    // Waits for the service to have the request, then for the page to have
    // painted what it shows meanwhile.
    bool WaitForArrival(const std::string& name, int count = 1) {
        const bool arrived =
            testsupport::PumpUntil([&] { return store_.Arrived(name) >= count; }, 30000, 20);
        testsupport::Idle(400);
        return arrived;
    }
    void Click(int id, const std::wstring& selector) {
        ASSERT_EQ(testsupport::EvalScriptText(
                      *View(id), L"document.querySelector('" + selector + L"').click(), 'ok'"),
                  L"ok");
    }
    void Screenshot(const std::string& name) {
        testsupport::Idle(800);
        testsupport::RunCommand(ScreenshotCommand(name));
    }
    static std::string ScreenshotCommand(const std::string& name) {
        fs::create_directories(TOMEL_ARTEFACTS_DIR);
        return "import -window root '" + std::string(TOMEL_ARTEFACTS_DIR) + "/" + name + "' 2>&1";
    }
    // Asks the page of the view for a frame; FrameDrawn tells once it has
    // drawn it.
    void AskForFrame(int id) {
        testsupport::EvalScriptText(*View(id),
                                    L"window.testFrame = 'asked'; requestAnimationFrame(function"
                                    L" () { setTimeout(function () { window.testFrame = 'drawn'; },"
                                    L" 0); }), 'asked'");
    }
    bool FrameDrawn(int id) {
        return testsupport::EvalScriptText(*View(id), L"String(window.testFrame)") == L"drawn";
    }

    // How long a page's own request for a static file waits for its answer
    // before the page gives up on it (fetchJson of the pack's static.js). A
    // test holds such an answer well within that, counted from when the
    // request reached the service: a loaded machine passes anything near it.
    static constexpr int kPageWaitMs = 5000;
    static constexpr int kHoldAtMostMs = kPageWaitMs / 2;

    // What the page of the view shows while the service holds the answer to
    // `name`: its state once its request has arrived (the count-th time) and
    // the page has drawn a frame since; then, when `shot` names a file, a
    // screenshot once the view shows a page on the screen. The answer is let
    // go as soon as these are had, and kHoldAtMostMs after its request
    // arrived at the latest (a screenshot not taken by then may show what
    // came after). `heldMs` gets how long the answer was held.
    std::wstring StateWhileHeld(int id, const std::string& name, long& heldMs,
                                const std::string& shot = {}, int count = 1) {
        std::wstring state;
        if (testsupport::PumpUntil([&] { return store_.Arrived(name) >= count; },
                                   testsupport::kLoadedWaitMs, 5)) {
            AskForFrame(id);
            testsupport::PumpUntil([&] { return FrameDrawn(id); }, kHoldAtMostMs, 5);
            state = State(id);
            p::Point origin{0, 0};
            p::ClientToScreen(handle_, &origin);
            const ZRRect r = View(id)->GetPos();
            const testsupport::ScreenBand view{origin.x + r.left, origin.y + r.top,
                                               r.right - r.left, r.bottom - r.top};
            std::atomic<bool> taken{shot.empty()}, late{false};
            std::thread screenshot;
            if (!shot.empty()) {
                screenshot = std::thread([&] {
                    while (!late && !view.Read().HasText()) {
                    }
                    testsupport::RunCommand(ScreenshotCommand(shot));
                    taken = true;
                });
            }
            testsupport::PumpUntil(
                [&] { return taken || store_.SinceArrival(name).count() >= kHoldAtMostMs; },
                kHoldAtMostMs, 5);
            late = true;
            heldMs = store_.SinceArrival(name).count();
            store_.Release(name);
            if (screenshot.joinable()) screenshot.join();
        }
        return state;
    }

    HoldingStore store_;
    tomel_test::ScopedEnv service_{"TOMEL_SERVICE_API_BASE", store_.Base()};
    ZRTomelWnd* window_ = nullptr;
    MCStorePages* pages_ = nullptr;
    HWindow handle_ = nullptr;
};

// Without the static address the ranking asks the program for each list.
// The first list comes at once; the finished books' list (完本) is held:
// its tab shows the waiting rows until the answer comes, then the books.
// A list whose request fails shows the waiting rows until then and the
// failure after; chosen again, it is asked again.
TEST_F(StoreListsDisplay, RankingListsWaitForTheirAnswerThenShowItOrTheFailure) {
    store_.Set("hot", RankReply("hot", {"剑来"}, false));
    store_.Set("end", RankReply("end", {"诡秘之主", "将夜"}, true));
    Open();
    ASSERT_TRUE(WaitForState(kIdRankWeb, L"list:剑来")) << p::WideToUtf8(State(kIdRankWeb));

    Click(kIdRankWeb, L"[data-list=end]");
    ASSERT_TRUE(WaitForArrival("end"));
    EXPECT_EQ(State(kIdRankWeb), L"loading");
    Screenshot("store-rank-waiting.png");
    testsupport::Idle(1500);
    EXPECT_EQ(State(kIdRankWeb), L"loading");
    store_.Release("end");
    EXPECT_TRUE(WaitForState(kIdRankWeb, L"list:诡秘之主|将夜"))
        << p::WideToUtf8(State(kIdRankWeb));

    struct Failure {
        const char* how;
        Answer answer;
    };
    const Failure failures[] = {
        {"an error status", Answer{500, R"({"result":"fail"})", false, true}},
        {"a connection closed", Answer{200, "", true, true}},
        {"a page that is no JSON",
         Answer{200, "<!DOCTYPE html><html><body><form>请先登录网络</form></body></html>", false,
                true}},
    };
    int asked = 0;
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.how);
        store_.Set("new", f.answer);
        Click(kIdRankWeb, L"[data-list=hot]");
        ASSERT_TRUE(WaitForState(kIdRankWeb, L"list:剑来"));
        Click(kIdRankWeb, L"[data-list=new]");
        ASSERT_TRUE(WaitForArrival("new", ++asked));
        EXPECT_EQ(State(kIdRankWeb), L"loading");
        store_.Release("new");
        EXPECT_TRUE(WaitForState(kIdRankWeb, L"failed+text")) << p::WideToUtf8(State(kIdRankWeb));
    }
    EXPECT_NE(testsupport::EvalScriptText(*View(kIdRankWeb), L"document.body.innerText")
                  .find(L"连上书城服务后，这里会显示排行榜"),
              std::wstring::npos);
    Screenshot("store-rank-failed.png");
    // The finished list, answered before, shows without asking again.
    Click(kIdRankWeb, L"[data-list=end]");
    EXPECT_EQ(State(kIdRankWeb), L"list:诡秘之主|将夜");
    EXPECT_EQ(store_.Arrived("end"), 1);
}

// The page's own reading of an answer: one it cannot read (no JSON, no
// object) is the failure of the list asked for, which it then says.
TEST_F(StoreListsDisplay, AnAnswerThePageCannotReadIsTheListsFailure) {
    store_.Set("hot", RankReply("hot", {"剑来"}, false));
    store_.Set("new", Answer{500, "", false, true});
    Open();
    ASSERT_TRUE(WaitForState(kIdRankWeb, L"list:剑来")) << p::WideToUtf8(State(kIdRankWeb));
    const wchar_t* answers[] = {L"'<html><body>请先登录网络</body></html>'", L"''", L"'null'",
                                L"'\"ok\"'"};
    int asked = 0;
    for (const wchar_t* answer : answers) {
        SCOPED_TRACE(p::WideToUtf8(answer));
        Click(kIdRankWeb, L"[data-list=hot]");
        Click(kIdRankWeb, L"[data-list=new]");
        ASSERT_TRUE(WaitForArrival("new", ++asked));
        EXPECT_EQ(State(kIdRankWeb), L"loading");
        EXPECT_EQ(testsupport::EvalScriptText(
                      *View(kIdRankWeb), L"successCallback(" + std::wstring(answer) + L"), 'ok'"),
                  L"ok");
        EXPECT_TRUE(WaitForState(kIdRankWeb, L"failed+text")) << p::WideToUtf8(State(kIdRankWeb));
        // Said at once, not when the request ends (it is still held).
        EXPECT_TRUE(pages_->PageRequest().IsRunning());
    }
    // The request's own end, later, changes nothing.
    store_.ReleaseAll();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !pages_->PageRequest().IsRunning(); }, 30000));
    testsupport::Idle(500);
    EXPECT_EQ(State(kIdRankWeb), L"failed+text");
}

// A number past a double's range in a list's answer, whether the program
// reads it (gotoUrl) or the page itself (the static address): every book
// shows.
TEST_F(StoreListsDisplay, ANumberPastADoublesRangeLeavesTheListWhole) {
    const std::string books =
        R"([{"book_name":"剑来","n":1e999},{"book_name":"将夜","n":-1E+400},{"book_name":"诡秘之主"}])";
    struct Case {
        const char* how;
        std::string domain;
    };
    const Case cases[] = {{"asked through the program", ""},
                          {"read from the static address", store_.Base() + "/static/"}};
    store_.Set("hot", Answer{200, R"({"result":"ok","list":"hot","books":)" + books + "}"});
    store_.Set("rank_hot", Answer{200, books});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Open(c.domain);
        EXPECT_TRUE(WaitForState(kIdRankWeb, L"list:剑来|将夜|诡秘之主"))
            << p::WideToUtf8(State(kIdRankWeb));
        p::DestroyWindow(handle_);
        handle_ = nullptr;
        testsupport::PumpPending();
    }
    EXPECT_EQ(store_.Arrived("hot"), 1);
    EXPECT_EQ(store_.Arrived("rank_hot"), 1);
}

// With the static address known, the category page reads the categories and
// the first one's books from it: the books are held, and the page waits for
// them; a category whose file fails shows the failure, and an empty one says
// it holds no book.
TEST_F(StoreListsDisplay, CategoryListsWaitForTheirAnswerThenShowItOrTheFailure) {
    store_.Set("categories", Answer{200, R"([{"id":1,"name":"仙侠"},{"id":2,"name":"都市"},
                                             {"id":3,"name":"科幻"}])",
                                    false, false});
    store_.Set("category_1", Books({"雪中悍刀行"}, true));
    store_.Set("category_2", Answer{500, "", false, true});
    store_.Set("category_3", Books({}));
    Open(store_.Base() + "/static/");
    long held = 0;
    window_->FindControl<ZROption>(kIdCategoryOption)->Selected(true);
    EXPECT_EQ(StateWhileHeld(kIdCategoryWeb, "category_1", held, "store-category-waiting.png"),
              L"loading");
    EXPECT_TRUE(WaitForState(kIdCategoryWeb, L"list:雪中悍刀行"))
        << p::WideToUtf8(State(kIdCategoryWeb)) << ", the answer held " << held << " ms";

    Click(kIdCategoryWeb, L"#tabs .tab:nth-child(2)");
    EXPECT_EQ(StateWhileHeld(kIdCategoryWeb, "category_2", held), L"loading");
    EXPECT_TRUE(WaitForState(kIdCategoryWeb, L"failed+text"))
        << p::WideToUtf8(State(kIdCategoryWeb)) << ", the answer held " << held << " ms";

    Click(kIdCategoryWeb, L"#tabs .tab:nth-child(3)");
    EXPECT_TRUE(WaitForState(kIdCategoryWeb, L"none+text")) << p::WideToUtf8(State(kIdCategoryWeb));
    EXPECT_EQ(testsupport::EvalScriptText(*View(kIdCategoryWeb), L"document.body.innerText")
                  .find(L"连上书城服务后"),
              std::wstring::npos);
}

// The static address is still on its way when the category page loads: the
// page waits for it, then reads its lists from it; when the service gives
// none, the page says it could not reach it.
TEST_F(StoreListsDisplay, CategoryPageWaitsForTheStaticAddress) {
    struct Case {
        const char* how;
        Answer address;
        const wchar_t* shown;
    };
    store_.Set("categories", Answer{200, R"([{"id":1,"name":"仙侠"}])", false, false});
    store_.Set("category_1", Books({"将夜"}));
    const Case cases[] = {
        {"the address comes", Answer{200, store_.Base() + "/static/", false, true}, L"list:将夜"},
        {"the service fails", Answer{500, "", false, true}, L"failed+text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        store_.Set("static_domain", c.address);
        const int asked = store_.Arrived("static_domain");
        Open();
        window_->RequestStaticDomain();
        ASSERT_TRUE(WaitForArrival("static_domain", asked + 1));
        window_->FindControl<ZROption>(kIdCategoryOption)->Selected(true);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] {
                return View(kIdCategoryWeb)->HasDocument() &&
                       testsupport::EvalScriptText(*View(kIdCategoryWeb), L"document.readyState") ==
                           L"complete";
            },
            20000));
        testsupport::Idle(500);
        EXPECT_EQ(State(kIdCategoryWeb), L"loading");
        store_.Release("static_domain");
        EXPECT_TRUE(WaitForState(kIdCategoryWeb, c.shown)) << p::WideToUtf8(State(kIdCategoryWeb));
        p::DestroyWindow(handle_);
        handle_ = nullptr;
        testsupport::PumpPending();
    }
}

// The program's side of a ranking request: a failure reaches the failure
// handler with the path asked for; a request retired by the next path is
// heard of no more, whatever its end, and the next one's answer is.
TEST(PageRequestFailure, AFailureTellsItsPathAndARetiredRequestIsHeardOfNoMore) {
    ASSERT_TRUE(p::InitWindowSystem(p::WindowBackend::Offscreen));
    HoldingStore store;
    tomel_test::ScopedEnv service("TOMEL_SERVICE_API_BASE", store.Base());
    store.Set("new", Answer{500, "", false, true});
    store.Set("end", RankReply("end", {"将夜"}, false));
    std::vector<std::wstring> heard;
    MCPageRequest request;
    request.OnReply([&](const std::wstring& reply) { heard.push_back(L"reply " + reply); });
    request.OnFailure([&](const std::wstring& path) { heard.push_back(L"failed " + path); });

    request.Send(L"/pc/page/rank?list=new");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return store.Arrived("new") == 1; }, 20000));
    store.Release("new");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !heard.empty(); }, 20000));
    EXPECT_EQ(heard, std::vector<std::wstring>{L"failed /pc/page/rank?list=new"});

    // Held, then retired by the next path while it waits; let go, its
    // failure comes too late to be heard.
    heard.clear();
    store.Set("new", Answer{500, "", false, true});
    request.Send(L"/pc/page/rank?list=new");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return store.Arrived("new") == 2; }, 20000));
    request.Send(L"/pc/page/rank?list=end");
    store.Release("new");
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !heard.empty(); }, 20000));
    testsupport::Idle(300);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find(L"reply "), std::wstring::npos);
    EXPECT_NE(heard[0].find(L"\"list\":\"end\""), std::wstring::npos);
    p::ShutdownWindowSystem();
}

}  // namespace
}  // namespace Korvane
