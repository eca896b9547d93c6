// What a hostile page keeps, and how much memory the engine's processes
// may hold for it: pages keep nothing on disk (the engine's stores, its HTTP
// cache; what an earlier version kept is removed), what a page stores is
// bounded, and a page process or the network process past its memory bound
// ends and its view hears of it. The fixture (EngineDefaultsFixture.h)
// serves the pages and keeps the test's own home.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/EngineDefaults.h"
#include "platform/web/EngineDefaultsFixture.h"
#include "support/EngineProcesses.h"
#include "ui/hosting/ZREngineRecovery.h"

namespace Korvane::webtest {
namespace {

namespace fs = std::filesystem;
using platform::kNetworkProcessMemoryMB;
using platform::kWebProcessMemoryMB;

// The bytes of the files below `folder`.
std::uintmax_t BytesIn(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& [path, size] : FilesBelow(folder)) bytes += size;
    return bytes;
}

// A process's resident memory in megabytes (0 once it is gone).
long ResidentMB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
    }
    return 0;
}

// A process's stat line ("" once it is gone).
std::string ReadStat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    return line;
}

// The engine's processes of this program with the name the kernel keeps
// (15 letters): "WebKitNetworkPr", "WebKitWebProces".
std::vector<pid_t> EngineProcesses(const std::string& name) {
    std::vector<pid_t> out;
    for (const auto& [pid, comm] : testsupport::DescendantsOf(getpid())) {
        if (comm == name) out.push_back(pid);
    }
    return out;
}

// The most memory any of the engine's processes of a name has held while
// it was looked at.
struct PeakMemory {
    explicit PeakMemory(std::string name) : name_(std::move(name)) {}
    // At most every 50 ms: a look reads all of /proc.
    void Look() {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastLook_ < std::chrono::milliseconds(50)) return;
        lastLook_ = now;
        for (pid_t pid : EngineProcesses(name_)) peakMB = std::max(peakMB, ResidentMB(pid));
    }
    long peakMB = 0;

private:
    std::string name_;
    std::chrono::steady_clock::time_point lastLook_;
};

// Waits until the view hears that its engine ended, with the memory of the
// engine's processes named `name` looked at meanwhile, and expects that they
// held no more than `boundMB`. Gives up once the page says by `doneScript`
// (asked each second) that it has done all it does, once the processes held
// `giveUpMB`, or after `ms`: a loaded machine makes the page slow, not done.
::testing::AssertionResult EndsWithin(TestBrowser& b, const std::string& name, long boundMB,
                                      const std::wstring& doneScript, long giveUpMB = 1L << 30,
                                      int ms = 240000) {
    PeakMemory peak(name);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < until) {
        if (PumpUntil(
                [&] {
                    peak.Look();
                    return !b.engineEnds.empty() || peak.peakMB > giveUpMB;
                },
                1000)) {
            break;
        }
        done = testsupport::EvalScriptText(b, doneScript, 1000) == L"true";
    }
    if (b.engineEnds.empty()) {
        return ::testing::AssertionFailure()
               << "the engine did not end; the processes held " << peak.peakMB << " MB"
               << (done ? " when the page had done all it does" : "");
    }
    EXPECT_LE(peak.peakMB, boundMB) << name;
    return ::testing::AssertionSuccess();
}

// A page that writes 16 MB at a time by each way a page keeps data is
// stopped after some tens of megabytes at most: the writes past the bound
// fail (or the way is not offered) and the data folder stays small.
TEST_F(EngineDefaults, ThePagesStorageIsBounded) {
    if (RanElsewhere()) return;
    struct Case {
        const char* name;
        const char* put;  // stores chunk number n, then calls ok() or refused()
    };
    const Case cases[] = {
        {"IndexedDB values",
         "if (!window.indexedDB) return none();"
         "var open = indexedDB.open('fill' + n, 1);"
         "open.onupgradeneeded = function () { open.result.createObjectStore('s'); };"
         "open.onerror = refused;"
         "open.onsuccess = function () {"
         "  var t = open.result.transaction('s', 'readwrite');"
         "  t.objectStore('s').put(chunk, n); t.oncomplete = ok; t.onabort = refused; };"},
        {"IndexedDB blobs",
         "if (!window.indexedDB) return none();"
         "var open = indexedDB.open('blobs' + n, 1);"
         "open.onupgradeneeded = function () { open.result.createObjectStore('s'); };"
         "open.onerror = refused;"
         "open.onsuccess = function () {"
         "  var t = open.result.transaction('s', 'readwrite');"
         "  t.objectStore('s').put(new Blob([chunk]), n); t.oncomplete = ok;"
         "  t.onabort = refused; };"},
        {"the Cache API",
         "if (!window.caches) return none();"
         "caches.open('c').then(function (c) {"
         "  return c.put('/piece' + n, new Response(new Blob([chunk]))); }).then(ok, refused);"},
        {"local storage",
         "try { localStorage.setItem('k' + n, text); ok(); } catch (e) { refused(); }"},
    };
    TestBrowser& b = OpenWatched();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body =
            "<script>"
            "var chunk = new Uint8Array(16 * 1024 * 1024);"
            "for (var i = 0; i < chunk.length; i += 4096) chunk[i] = i & 255;"
            "var text = 'x'.repeat(8 * 1024 * 1024);"
            "var n = 0;"
            "function ok() { log.push('w'); if (++n < 12) put(); else log.push('all'); }"
            "function refused() { log.push('refused'); }"
            "function none() { log.push('none'); }"
            "function put() {" +
            std::string(c.put) +
            "}"
            "put();"
            "</script>";
        ASSERT_TRUE(Load(b, server_.Add(Page(body))));
        ASSERT_TRUE(PumpUntil(
            [&] {
                const std::string log = Log(b);
                return log.find("refused") != std::string::npos ||
                       log.find("all") != std::string::npos ||
                       log.find("none") != std::string::npos;
            },
            120000));
        const std::string log = Log(b);
        EXPECT_EQ(log.find("all"), std::string::npos) << log;
        // At most three writes of 16 MB.
        EXPECT_LE(std::count(log.begin(), log.end(), 'w'), 3) << log;
        EXPECT_LT(BytesIn(fs::path(DataFolder()) / "webkit"), 80u * 1024 * 1024);
    }
}

// A page whose top frame hops through 20 origins, each writing 5 MB of
// local storage, whose frames of 10 more do the same, and which fetches 200
// distinct cacheable mebibytes: the data folder and the user's cache folder
// keep nothing of it (the engine's stores, its HTTP cache). What an earlier
// version's views left in the data folder is gone; the content rules stay.
TEST_F(EngineDefaults, PagesKeepNothingOnDisk) {
    if (RanElsewhere()) return;
    const fs::path webkit = fs::path(DataFolder()) / "webkit";
    fs::create_directories(webkit / "localstorage");
    std::ofstream(webkit / "localstorage" / "left.localstorage", std::ios::binary)
        << std::string(100000, 'l');
    TestBrowser& b = OpenWatched();
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>first</p>"))));
    EXPECT_FALSE(fs::exists(webkit / "localstorage"));
    EXPECT_TRUE(fs::exists(webkit / "filters"));
    const fs::path cache = g_get_user_cache_dir();
    const std::uintmax_t dataBefore = BytesIn(DataFolder());
    const std::uintmax_t cacheBefore = BytesIn(cache);
    const std::string write =
        "<script>try { localStorage.setItem('k', 'x'.repeat(2400000)); log.push('kept'); }"
        " catch (e) { log.push('refused'); }</script>";
    // The hops: each page writes, then moves the top frame to the next
    // origin; the last one says so.
    constexpr int kHops = 20;
    std::wstring next = server_.Add(Page(write + "<script>log.push('end');</script>"), "127.0.0.1");
    const std::string last = platform::WideToUtf8(next.substr(next.find(L"/page/")));
    for (int n = kHops - 1; n >= 0; --n) {
        const std::string host = server_.Origin(n).substr(7);  // without "http://"
        next = server_.Add(Page(write + "<script>setTimeout(function () { location.href = '" +
                                platform::WideToUtf8(next) + "'; }, 10);</script>"),
                           host.substr(0, host.find(':')));
    }
    // The page is read once the last hop's has loaded: a script sent to a
    // page that moves on meanwhile gets no answer.
    b.Navigate(next);
    ASSERT_TRUE(PumpUntil([&] { return server_.Served(last); }, 120000));
    ASSERT_TRUE(PumpUntil([&] { return !webkit_web_view_is_loading(ViewOf(b)); }));
    ASSERT_TRUE(PumpUntil([&] { return Log(b).find("end") != std::string::npos; })) << Log(b);
    // Frames of 10 origins, and the cacheable replies.
    std::string frames;
    for (int n = kHops; n < kHops + 10; ++n) {
        const std::wstring frame =
            server_.Add(Page(write + "<script>parent.postMessage(log.join(' '), '*');</script>"),
                        server_.Origin(n).substr(7, server_.Origin(n).rfind(':') - 7));
        frames += "<iframe src=\"" + platform::WideToUtf8(frame) + "\"></iframe>";
    }
    ASSERT_TRUE(Load(
        b, server_.Add(Page(
               "<script>var framed = 0, fetched = 0;"
               "addEventListener('message', function (e) { if (e.data === 'kept') framed++; });"
               "(function next(i) { if (i === 200) return;"
               "  fetch('/cacheable/' + i).then(function (r) { return r.text(); })"
               "  .then(function () { fetched++; next(i + 1); }); })(0);</script>" +
               frames))));
    ASSERT_TRUE(PumpUntil([&] { return Eval(b, L"framed + ' ' + fetched") == L"10 200"; }, 120000))
        << platform::WideToUtf8(Eval(b, L"framed + ' ' + fetched"));
    const std::uintmax_t dataGrown =
        BytesIn(DataFolder()) - std::min(dataBefore, BytesIn(DataFolder()));
    const std::uintmax_t cacheGrown = BytesIn(cache) - std::min(cacheBefore, BytesIn(cache));
    EXPECT_LT(dataGrown, 1024u * 1024) << "bytes the pages left in the data folder";
    EXPECT_LT(cacheGrown, 1024u * 1024) << "bytes the pages left in the cache folder";
    EXPECT_TRUE(HomeUntouched());
}

// Frames of many origins each writing 5 MB of local storage, which the
// network process holds: past its bound it ends, the page is ended with it
// and the view hears that its engine ended; meanwhile the network process
// held no more than its bound and what the frames wrote between two looks.
// A page loaded afterwards is shown.
TEST_F(EngineDefaults, TheNetworkProcessStaysWithinItsMemory) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    std::string origins = "[";
    for (int n = 0; n < 300; ++n) {
        const std::string origin = server_.Origin(n);
        const std::wstring frame =
            server_.Add(Page("<script>try { localStorage.setItem('k', 'x'.repeat(2400000)); }"
                             " catch (e) {} parent.postMessage('kept', '*');</script>"),
                        origin.substr(7, origin.rfind(':') - 7));
        origins += (n ? ",'" : "'") + platform::WideToUtf8(frame) + "'";
    }
    origins += "]";
    // Eight frames at a time, each replaced by the next once it has written,
    // from the end of the page's own load. A frame that loaded and did not
    // write (its load failed on a loaded machine) is replaced as well, so
    // that the page goes on to its end.
    const std::string body =
        "<script>var frames = " + origins +
        ", written = 0, settled = 0, at = 0;"
        "function settle(f) { if (!f.parentNode) return; f.remove(); settled++; add(); }"
        "function add() { if (at >= frames.length) return; var f ="
        " document.createElement('iframe');"
        " f.onload = function () { setTimeout(function () { settle(f); }, 500); };"
        " f.src = frames[at++]; document.body.appendChild(f); }"
        "addEventListener('message', function (e) { written++;"
        "  document.querySelectorAll('iframe').forEach(function (f) {"
        "    if (f.contentWindow === e.source) settle(f); }); });"
        "onload = function () { setTimeout(function () {"
        " for (var i = 0; i < 8; i++) add(); }, 100); };</script>";
    ASSERT_TRUE(Load(b, server_.Add(Page(body))));
    const long bound = kNetworkProcessMemoryMB + 256;
    ASSERT_TRUE(
        EndsWithin(b, "WebKitNetworkPr", bound, L"String(settled >= frames.length)", 2 * bound));
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>after</p>"))));
    EXPECT_TRUE(Still(b));
}

// The network process killed from outside: the view's page ends with it and
// the view hears that its engine ended; the next page is shown.
TEST_F(EngineDefaults, TheEndOfTheNetworkProcessEndsThePage) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>shown</p>"))));
    const std::vector<pid_t> network = EngineProcesses("WebKitNetworkPr");
    ASSERT_EQ(network.size(), 1u);
    ASSERT_EQ(testsupport::KillProcesses(network), 1);
    ASSERT_TRUE(PumpUntil([&] { return !b.engineEnds.empty(); }, 10000))
        << "the view did not hear of it";
    ASSERT_TRUE(Load(b, server_.Add(Page("<p>after</p>"))));
    EXPECT_TRUE(Still(b));
}

// A page that allocates without end: its process ends near its bound
// (reported as out of memory) and never holds much more than it.
TEST_F(EngineDefaults, APageProcessStaysWithinItsMemory) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    // 20 MB each 50 ms, up to 4 GB (well past any bound).
    const std::string body =
        "<script>var kept = [];"
        "var t = setInterval(function () { if (kept.length >= 200) return clearInterval(t);"
        "  kept.push(new Float64Array(2.5 * 1024 * 1024).fill(kept.length + 1)); }, 50);"
        "</script>";
    ASSERT_TRUE(Load(b, server_.Add(Page(body))));
    ASSERT_TRUE(
        EndsWithin(b, "WebKitWebProces", kWebProcessMemoryMB + 512, L"String(kept.length >= 200)"));
    EXPECT_EQ(b.engineEnds.front(), platform::EngineEnd::OutOfMemory);
}

// A page whose script allocates 64 MB at a time in one loop that never
// yields, up to 3 GB, each array written to so that it is held in RAM: the
// process's own thread is never free to look at its memory, and the process
// is still ended near its bound, reported as out of memory.
TEST_F(EngineDefaults, APageThatNeverYieldsStaysWithinItsMemory) {
    if (RanElsewhere()) return;
    TestBrowser& b = OpenWatched();
    const std::string body =
        "<script>var kept = [];"
        "onload = function () { setTimeout(function () {"
        "  for (var i = 0; i < 48; i++) { var a = new Float64Array(8 * 1024 * 1024);"
        "    for (var j = 0; j < a.length; j += 512) a[j] = i + 1;"
        "    kept.push(a); }"
        "  window.allKept = true; }, 0); };"
        "</script>";
    ASSERT_TRUE(Load(b, server_.Add(Page(body))));
    ASSERT_TRUE(EndsWithin(b, "WebKitWebProces", kWebProcessMemoryMB + 512,
                           L"String(window.allKept === true)"));
    EXPECT_EQ(b.engineEnds.front(), platform::EngineEnd::OutOfMemory);
}

// A view that follows the views' rule when its engine ends
// (ZREngineRecovery): its page again, or its error page (counted here).
struct Recovering {
    explicit Recovering(TestBrowser& view) : b(view) {
        b.onEngineEnded = [this] {
            switch (recovery.OnEngineEnded(b.engineEnds.back())) {
                case ZREngineRecovery::Step::Reload:
                    b.Reload();
                    break;
                case ZREngineRecovery::Step::ShowError:
                case ZREngineRecovery::Step::Leave:
                    ++errorPages;
                    break;
            }
        };
    }
    TestBrowser& b;
    ZREngineRecovery recovery;
    int errorPages = 0;
};

// A service's page in a view of its own (a sign-in dialog: "ownengine")
// whose Blobs take its network process past its bound, three times within
// seconds, while a page of the program's is shown in the main view: each end
// of the service page's engine is its own, and none reaches the program's
// view, whose page is the document it loaded first, never loaded again.
TEST_F(EngineDefaults, AServicePageThatFillsItsNetworkProcessLeavesTheProgramsPageShown) {
    if (RanElsewhere()) return;
    TestBrowser& program = Open();
    Recovering programRecovery(program);
    ASSERT_TRUE(Load(program, server_.Add(Page("<p>the program's page</p>"))));
    // A mark of this document alone: a page loaded again has none.
    ASSERT_EQ(Eval(program, L"window.first = 'the first document'"), L"the first document");

    auto* service = new TestBrowser;
    BrowserWindow dialog(service);
    dialog.beforeAttach = [](TestBrowser& b) { b.SetAttribute(L"ownengine", L"true"); };
    dialog.Create(nullptr, L"dialog", platform::WS_POPUP | platform::WS_VISIBLE, 700, 50, 400, 300);
    ASSERT_TRUE(PumpUntil([&] { return service->GetWebView() != nullptr; }, 10000));
    // The service page loads again after each end of its engine, and fills
    // its network process again: 32 MB Blobs, one after another, to 1.5 GB.
    service->onEngineEnded = [service] { service->Reload(); };
    const std::string body =
        "<script>var kept = [];"
        "function more() { if (kept.length >= 48) return;"
        "  var a = new Uint8Array(32 * 1024 * 1024);"
        "  for (var i = 0; i < a.length; i += 4096) a[i] = kept.length + 1;"
        "  kept.push(new Blob([a])); setTimeout(more, 20); }"
        "onload = function () { setTimeout(more, 0); };</script>";
    service->Navigate(server_.Add(Page(body)));
    constexpr std::size_t kEnds = 3;
    ASSERT_TRUE(PumpUntil([&] { return service->engineEnds.size() >= kEnds; }, 240000))
        << "the service page's engine ended " << service->engineEnds.size() << " times";
    for (const platform::EngineEnd end : service->engineEnds) {
        EXPECT_NE(end, platform::EngineEnd::NetworkEnded) << "the service page's own doing";
    }
    EXPECT_EQ(program.engineEnds, std::vector<platform::EngineEnd>{})
        << "ends of the service page's network process reached the program's view";
    EXPECT_EQ(programRecovery.errorPages, 0) << "the program's page went to its error page";
    EXPECT_EQ(Eval(program, L"window.first"), L"the first document")
        << "the program's page was loaded again";
    EXPECT_EQ(Eval(program, L"document.querySelector('p').textContent"), L"the program's page");
    platform::DestroyWindow(dialog.GetHWND());
    PumpFor(50);
}

// The resident memory of each of this program's network processes, in MB.
std::map<pid_t, long> NetworkMemory() {
    std::map<pid_t, long> memory;
    for (const pid_t pid : EngineProcesses("WebKitNetworkPr")) memory[pid] = ResidentMB(pid);
    return memory;
}

// Whether the network process has told the engine its number (the engine
// aborts the program whose process ends before it has) and has run for a
// second: its own start is behind it.
bool Settled(pid_t pid) {
    return testsupport::AgeMs(pid) >= 1000 && testsupport::HasReportedItself(pid, getpid());
}

// The network process that holds the data of the page shown in `b`: the one
// that grows as the page puts 64 MB into a Blob (and keeps it), looked at
// once every network process has settled; 0 if none did. Whatever the
// program believes, this is the process the page uses.
pid_t NetworkProcessOf(TestBrowser& b) {
    PumpUntil([] {
        const std::vector<pid_t> all = EngineProcesses("WebKitNetworkPr");
        return std::all_of(all.begin(), all.end(), Settled);
    });
    const std::map<pid_t, long> before = NetworkMemory();
    const std::wstring held = testsupport::EvalScriptText(
        b,
        L"(function () { var a = new Uint8Array(64 * 1024 * 1024);"
        L" for (var i = 0; i < a.length; i += 4096) a[i] = 1;"
        L" (window.held = window.held || []).push(new Blob([a])); return 'held'; })()",
        testsupport::kLoadedWaitMs);
    EXPECT_EQ(held, L"held");
    pid_t grown = 0;
    PumpUntil(
        [&] {
            for (const auto& [pid, mb] : NetworkMemory()) {
                const auto it = before.find(pid);
                if (it != before.end() && mb - it->second >= 48) grown = pid;
            }
            return grown != 0;
        },
        20000);
    return grown;
}

// Kills the network process `pid` once it has settled, and waits until it
// is gone.
::testing::AssertionResult KillNetworkProcess(pid_t pid) {
    if (pid == 0) return ::testing::AssertionFailure() << "no such network process";
    if (!PumpUntil([&] { return Settled(pid); })) {
        return ::testing::AssertionFailure() << "the network process " << pid << " never settled";
    }
    if (testsupport::KillProcesses({pid}) != 1) {
        return ::testing::AssertionFailure() << "the network process " << pid << " was gone";
    }
    if (!PumpUntil([&] {
            return testsupport::StateLetter(ReadStat(pid)) != 'S' &&
                   testsupport::StateLetter(ReadStat(pid)) != 'R';
        })) {
        return ::testing::AssertionFailure() << "the network process " << pid << " stayed";
    }
    return ::testing::AssertionSuccess();
}

// The end of each context's network process, in every order, with the
// service's window open and not: the program's own pages (the main view) and
// the service's pages (a view of its own, "ownengine": a sign-in dialog
// opened and closed, and opened again). Each end reaches the views of the
// context whose process it was (the program's as NetworkEnded, the service's
// as its page's end), and no view of the other. Each view loads its page
// again at each end. The steps: 'o' opens the service's window on a page of
// its own, 'c' closes it, 'p' ends the process whose memory the program's
// page fills, 's' ends the service's (the one its page fills, or with its
// window closed the process that is not the program's), 'x' ends the network
// process of a context of no view's (made here: the program charges it to
// none of its contexts).
TEST_F(EngineDefaults, EachNetworkProcessEndReachesTheContextItServed) {
    if (RanElsewhere()) return;
    const struct {
        const char* name;
        const char* steps;
    } cases[] = {
        {"the service's ended with its window closed, then the program's; the service's page "
         "opened again and its process ended",
         "ocspos"},
        {"the program's first, the service's window open; then the service's; then the "
         "program's with the window closed",
         "opscp"},
        {"the service's first with its window open, then the program's, then the service's",
         "ospsc"},
        {"the program's with the service's window closed, then the service's page opened "
         "again and its process ended",
         "ocpos"},
        {"another context's, then the program's and the service's", "oxps"},
    };
    TestBrowser& program = Open();
    program.onEngineEnded = [&program] { program.Reload(); };
    ASSERT_TRUE(Load(program, server_.Add(Page("<p>the program's page</p>"))));
    const std::wstring servicePage = server_.Add(Page("<p>the service's page</p>"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BrowserWindow> dialog;
        TestBrowser* service = nullptr;
        std::size_t programEnds = program.engineEnds.size(), serviceEnds = 0;
        for (const char* step = c.steps; *step; ++step) {
            SCOPED_TRACE(std::string("step ") + std::to_string(step - c.steps + 1) + " '" + *step +
                         "'");
            // No end came to either view since the last step looked.
            ASSERT_EQ(program.engineEnds.size(), programEnds) << "the program's view";
            if (service) {
                ASSERT_EQ(service->engineEnds.size(), serviceEnds) << "the service's view";
            }
            if (*step == 'o') {
                service = new TestBrowser;
                service->onEngineEnded = [service] { service->Reload(); };
                dialog = std::make_unique<BrowserWindow>(service);
                dialog->beforeAttach = [](TestBrowser& b) {
                    b.SetAttribute(L"ownengine", L"true");
                };
                dialog->Create(nullptr, L"dialog", platform::WS_POPUP | platform::WS_VISIBLE, 700,
                               50, 400, 300);
                ASSERT_TRUE(PumpUntil([&] { return service->GetWebView() != nullptr; }, 10000));
                ASSERT_TRUE(Load(*service, servicePage));
                serviceEnds = 0;
            } else if (*step == 'c') {
                platform::DestroyWindow(dialog->GetHWND());
                ASSERT_TRUE(PumpUntil([&] { return !platform::IsWindow(dialog->GetHWND()); }));
                dialog.reset();  // the window deleted the browser
                service = nullptr;
            } else if (*step == 'p') {
                const int documents = program.documents;
                ASSERT_TRUE(KillNetworkProcess(NetworkProcessOf(program)));
                ASSERT_TRUE(PumpUntil([&] { return program.engineEnds.size() > programEnds; }))
                    << "the program's view did not hear the end of its network process";
                EXPECT_EQ(program.engineEnds.back(), platform::EngineEnd::NetworkEnded);
                ++programEnds;
                ASSERT_TRUE(PumpUntil([&] { return program.documents > documents; }));
                ASSERT_TRUE(PumpUntil([&] { return Still(program); }));
            } else if (*step == 'x') {
                // A context of its own data, as a library's would be: its
                // network process starts while its data manager is made.
                const std::vector<pid_t> before = EngineProcesses("WebKitNetworkPr");
                static WebKitWebsiteDataManager* const other = WEBKIT_WEBSITE_DATA_MANAGER(
                    g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "is-ephemeral", TRUE, nullptr));
                ASSERT_NE(other, nullptr);
                pid_t pid = 0;
                for (const pid_t now : EngineProcesses("WebKitNetworkPr")) {
                    if (std::find(before.begin(), before.end(), now) == before.end()) pid = now;
                }
                ASSERT_TRUE(KillNetworkProcess(pid)) << "the other context's network process";
            } else if (*step == 's') {
                pid_t pid = 0;
                if (service) {
                    pid = NetworkProcessOf(*service);
                } else {
                    const pid_t programs = NetworkProcessOf(program);
                    for (const auto& [other, mb] : NetworkMemory()) {
                        if (other != programs) pid = other;
                    }
                }
                ASSERT_TRUE(KillNetworkProcess(pid)) << "the service's network process";
                if (service) {
                    const int documents = service->documents;
                    ASSERT_TRUE(PumpUntil([&] { return service->engineEnds.size() > serviceEnds; }))
                        << "the service's view did not hear the end of its network process";
                    EXPECT_NE(service->engineEnds.back(), platform::EngineEnd::NetworkEnded);
                    ++serviceEnds;
                    ASSERT_TRUE(PumpUntil([&] { return service->documents > documents; }));
                    ASSERT_TRUE(PumpUntil([&] { return Still(*service); }));
                }
            }
        }
        ASSERT_EQ(program.engineEnds.size(), programEnds) << "the program's view";
        if (service) {
            ASSERT_EQ(service->engineEnds.size(), serviceEnds) << "the service's view";
        }
        if (dialog) {
            platform::DestroyWindow(dialog->GetHWND());
            PumpUntil([&] { return !platform::IsWindow(dialog->GetHWND()); });
        }
    }
}

}  // namespace
}  // namespace Korvane::webtest
