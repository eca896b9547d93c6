// The store's lists in the main window on a real X server, fed by a service
// on 127.0.0.1 that holds each answer until the test lets it go: while a
// list's request is under way its page shows the waiting rows, never the
// empty box; the list shows when its answer comes; the empty box says the
// service could not be reached only once the request failed (an error
// status, a connection closed without the answer). The ranking asks through
// the program (gotoUrl), the category page reads the static address, which
// may itself still be on its way when the page loads.
#include <gtest/gtest.h>

#include <algorithm>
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
    void Click(int id, const std::wstring& selector) {
        ASSERT_EQ(testsupport::EvalScriptText(
                      *View(id), L"document.querySelector('" + selector + L"').click(), 'ok'"),
                  L"ok");
    }
    static std::string ScreenshotCommand(const std::string& name) {
        fs::create_directories(TOMEL_ARTEFACTS_DIR);
        return "import -window root '" + std::string(TOMEL_ARTEFACTS_DIR) + "/" + name + "' 2>&1";
    }
    // The view's rectangle on the screen.
    testsupport::ScreenBand OnScreen(int id) {
        p::Point origin{0, 0};
        p::ClientToScreen(handle_, &origin);
        const ZRRect r = View(id)->GetPos();
        return {origin.x + r.left, origin.y + r.top, r.right - r.left, r.bottom - r.top};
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
    // Whether the view's page has loaded within `ms`.
    bool LoadedWithin(int id, int ms) {
        return testsupport::PumpUntil(
            [&] {
                return View(id)->HasDocument() &&
                       testsupport::EvalScriptText(*View(id), L"document.readyState") ==
                           L"complete";
            },
            ms, 5);
    }
    // Whether the view's page has loaded and drawn a frame since it was
    // asked, within `ms`.
    bool DrawnWithin(int id, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        if (!LoadedWithin(id, ms)) return false;
        AskForFrame(id);
        return testsupport::PumpUntil(
            [&] { return FrameDrawn(id); },
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 until - std::chrono::steady_clock::now())
                                 .count()),
            5);
    }
    // Shoots the screen once the view shows its page's last frame.
    void Screenshot(int id, const std::string& name) {
        ASSERT_TRUE(DrawnWithin(id, testsupport::kLoadedWaitMs));
        const testsupport::ScreenBand view = OnScreen(id);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return view.Read().HasText(); },
                                           testsupport::kLoadedWaitMs, 5));
        testsupport::RunCommand(ScreenshotCommand(name));
    }

    // How long the side that waits for an answer waits before it gives up
    // on it: a page's own request for a static file (fetchJson of the pack's
    // static.js), or the program's request to the service (a ranking list
    // asked through gotoUrl, the static address), whose time runs out when
    // no byte of the answer has come for 10 s (MCWinHttp). A test holds an
    // answer at most half that, counted from when the request reached the
    // service: a loaded machine passes anything near it.
    static constexpr int kPageWaitMs = 5000;
    static constexpr int kProgramWaitMs = 10000;

    // An answer held while the test looks at the page that waits for it.
    struct Held {
        std::string name;       // what the service holds
        int waitMs = 0;         // how long its asker waits for it
        int count = 1;          // the request's number (its first, second...)
        std::string shot = {};  // a screenshot of the waiting page, or none
    };
    // What the page of the view shows while the service holds the answer:
    // its state once the request has arrived and the page has loaded ("not
    // loaded: <state>" when it has not by the time the answer goes) and
    // drawn a frame since; then, when `shot` names a file, a screenshot once
    // the view shows a page on the screen; then its state again ("<first>
    // then <last>" when it changed meanwhile). The answer is let go as soon
    // as these are had, and at half its asker's wait after its request
    // arrived at the latest (a screenshot not taken by then may show what
    // came after). `heldMs` gets how long the answer was held.
    std::wstring StateWhileHeld(int id, const Held& held, long& heldMs) {
        heldMs = 0;
        if (!testsupport::PumpUntil([&] { return store_.Arrived(held.name) >= held.count; },
                                    testsupport::kLoadedWaitMs, 5)) {
            return L"no request for " + p::Utf8ToWide(held.name);
        }
        const int holdAtMost = held.waitMs / 2;
        const auto left = [&] {
            return holdAtMost - static_cast<int>(store_.SinceArrival(held.name).count());
        };
        std::wstring state = L"not loaded: ";
        if (LoadedWithin(id, left())) {
            state.clear();
            AskForFrame(id);
            testsupport::PumpUntil([&] { return FrameDrawn(id); }, left(), 5);
        }
        state += State(id);
        const testsupport::ScreenBand view = OnScreen(id);
        std::atomic<bool> taken{held.shot.empty()}, late{false};
        std::thread screenshot;
        if (!held.shot.empty()) {
            screenshot = std::thread([&] {
                while (!late && !view.Read().HasText()) {
                }
                testsupport::RunCommand(ScreenshotCommand(held.shot));
                taken = true;
            });
        }
        testsupport::PumpUntil([&] { return taken || left() <= 0; }, std::max(left(), 0), 5);
        late = true;
        if (left() > 0) {
            const std::wstring last = State(id);
            if (last != state) state += L" then " + last;
        }
        heldMs = store_.SinceArrival(held.name).count();
        store_.Release(held.name);
        if (screenshot.joinable()) screenshot.join();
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

    long held = 0;
    Click(kIdRankWeb, L"[data-list=end]");
    EXPECT_EQ(
        StateWhileHeld(kIdRankWeb,
                       {.name = "end", .waitMs = kProgramWaitMs, .shot = "store-rank-waiting.png"},
                       held),
        L"loading");
    EXPECT_TRUE(WaitForState(kIdRankWeb, L"list:诡秘之主|将夜"))
        << p::WideToUtf8(State(kIdRankWeb)) << ", the answer held " << held << " ms";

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
        EXPECT_EQ(StateWhileHeld(kIdRankWeb,
                                 {.name = "new", .waitMs = kProgramWaitMs, .count = ++asked}, held),
                  L"loading");
        EXPECT_TRUE(WaitForState(kIdRankWeb, L"failed+text"))
            << p::WideToUtf8(State(kIdRankWeb)) << ", the answer held " << held << " ms";
    }
    EXPECT_NE(testsupport::EvalScriptText(*View(kIdRankWeb), L"document.body.innerText")
                  .find(L"连上书城服务后，这里会显示排行榜"),
              std::wstring::npos);
    Screenshot(kIdRankWeb, "store-rank-failed.png");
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
        ++asked;
        ASSERT_TRUE(testsupport::PumpUntil([&] { return store_.Arrived("new") >= asked; },
                                           testsupport::kLoadedWaitMs, 5));
        // Held no longer than half the program's wait for it.
        const auto left = [&] {
            return kProgramWaitMs / 2 - static_cast<int>(store_.SinceArrival("new").count());
        };
        // The page's loading state is what counts; its frame on screen is
        // waited for only while the answer may still be held (a loaded
        // machine draws late).
        DrawnWithin(kIdRankWeb, left());
        EXPECT_EQ(State(kIdRankWeb), L"loading");
        EXPECT_EQ(testsupport::EvalScriptText(
                      *View(kIdRankWeb), L"successCallback(" + std::wstring(answer) + L"), 'ok'"),
                  L"ok");
        // Said at once, not when the request ends (it is still held).
        EXPECT_TRUE(
            testsupport::PumpUntil([&] { return State(kIdRankWeb) == L"failed+text"; }, left(), 5))
            << p::WideToUtf8(State(kIdRankWeb)) << ", the answer held "
            << store_.SinceArrival("new").count() << " ms";
        EXPECT_TRUE(pages_->PageRequest().IsRunning());
    }
    // The request's own end, later, changes nothing: the page hears of it
    // and still shows the failure.
    EXPECT_EQ(testsupport::EvalScriptText(*View(kIdRankWeb),
                                          L"(function (heard) { window.endsHeard = 0;"
                                          L" window.failCallback = function (path) {"
                                          L" ++window.endsHeard; return heard(path); };"
                                          L" })(window.failCallback), 'ok'"),
              L"ok");
    store_.ReleaseAll();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !pages_->PageRequest().IsRunning(); }, 30000));
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return testsupport::EvalScriptText(*View(kIdRankWeb), L"String(window.endsHeard)") ==
                   L"1";
        },
        testsupport::kLoadedWaitMs, 5));
    ASSERT_TRUE(DrawnWithin(kIdRankWeb, testsupport::kLoadedWaitMs));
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
    EXPECT_EQ(
        StateWhileHeld(
            kIdCategoryWeb,
            {.name = "category_1", .waitMs = kPageWaitMs, .shot = "store-category-waiting.png"},
            held),
        L"loading");
    EXPECT_TRUE(WaitForState(kIdCategoryWeb, L"list:雪中悍刀行"))
        << p::WideToUtf8(State(kIdCategoryWeb)) << ", the answer held " << held << " ms";

    Click(kIdCategoryWeb, L"#tabs .tab:nth-child(2)");
    EXPECT_EQ(StateWhileHeld(kIdCategoryWeb, {.name = "category_2", .waitMs = kPageWaitMs}, held),
              L"loading");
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
    // A machine so loaded that the category page has not loaded by the
    // time the answer must go (half the program's wait) shows nothing of
    // the wait: the case is tried again in a new window, three times at
    // most. Every try's page must end at what the answer tells.
    constexpr int kTries = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::wstring whileHeld;
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            store_.Set("static_domain", c.address);
            const int asked = store_.Arrived("static_domain");
            Open();
            // The first store page is in before the category page is
            // chosen: the category page loads alone while the answer is
            // held.
            ASSERT_TRUE(DrawnWithin(kIdRankWeb, testsupport::kLoadedWaitMs));
            // Asked for, then the page chosen at once: it loads while the
            // address is on its way.
            window_->RequestStaticDomain();
            window_->FindControl<ZROption>(kIdCategoryOption)->Selected(true);
            long held = 0;
            whileHeld = StateWhileHeld(
                kIdCategoryWeb,
                {.name = "static_domain", .waitMs = kProgramWaitMs, .count = asked + 1}, held);
            EXPECT_TRUE(WaitForState(kIdCategoryWeb, c.shown))
                << p::WideToUtf8(State(kIdCategoryWeb)) << ", the answer held " << held << " ms";
            p::DestroyWindow(handle_);
            handle_ = nullptr;
            testsupport::PumpPending();
            if (whileHeld.rfind(L"not loaded: ", 0) != 0) break;
        }
        EXPECT_EQ(whileHeld, L"loading");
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
