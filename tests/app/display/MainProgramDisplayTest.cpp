// The program "tomel" as a user runs it: its window on the X server (a
// screenshot kept in the build folder's artefacts), a second start handing a
// keyword over, a start while the first copy is stopped (or slow over the
// keyword) told that it does not answer, "-restart" waiting for the first
// copy, a clean end, an installation with a file missing and a data folder
// that is a link refused with the message box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/ProgramVersion.h"
#include "platform/core/FileSystem.h"
#include "platform/core/ProcessLock.h"
#include "platform/core/Text.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCHandOver.h"
#include "shared/link/MCLinkNames.h"
#include "support/DesktopHandler.h"
#include "support/EngineProcesses.h"
#include "support/FullLinkQueue.h"
#include "support/LayoutMap.h"
#include "support/Programs.h"
#include "support/ScreenBand.h"
#include "support/TestServer.h"
#include "support/WindowGeometry.h"
#include "support/WindowSearch.h"

extern char** environ;

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A run of the program with its standard error in a file.
// The desktop the programs started here find: its browser handles http and
// https.
const testsupport::DesktopHandler& g_desktop = testsupport::DesktopHandler::ForProcess();

class Program : public tomel_test::SpawnedProgram {
public:
    Program(const std::vector<std::string>& arguments, const fs::path& errors,
            const std::string& program = TOMEL_PROGRAM)
        : SpawnedProgram(program, arguments, errors) {}
};

using tomel_test::ReadFile;

bool WaitForMainWindow(bool present, int seconds) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        if (platform::FindRemoteWindow(kMainWindowClass) == present) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool CloseMainWindow() {
    platform::RemoteWindow remote;
    return remote.Connect(kMainWindowClass) && remote.Post(platform::WM_CLOSE, 0, 0);
}

std::string RunCommand(const std::string& command) {
    return tomel_test::CommandOutput(command);
}

// Where the program's main window stands on the screen, once it shows at its
// first size.
struct WindowPlace {
    int left = 0, top = 0;
};

// Waits while `program` runs until its main window shows at its first size,
// its title band drawn; false when it ended or did not show within `seconds`.
bool WaitForMainWindowPlace(tomel_test::SpawnedProgram& program, int seconds, WindowPlace* out) {
    std::string place;
    const bool shown = program.WaitWhileRunning(
        [&] {
            place = RunCommand(
                "xdotool search --onlyvisible --name '^Vellora$' getwindowgeometry --shell "
                "2>/dev/null");
            return place.find("WIDTH=950") != std::string::npos;
        },
        seconds);
    const auto geometry =
        testsupport::ParseShownGeometry(place).value_or(testsupport::ShownGeometry{});
    *out = WindowPlace{geometry.x, geometry.y};
    const testsupport::ScreenBand title{out->left, out->top, 950, 80};
    return shown && program.WaitWhileRunning([&] { return title.Drawn(); }, seconds);
}

// Answers the message box the program shows (the one of the process `pid`
// when it is not 0) with a click on OK (true) or Cancel, after a screenshot
// into the build folder's artefacts when one is named. False when no box
// comes up.
bool AnswerMessageBox(bool ok, int seconds, const std::string& shot = {}, pid_t pid = 0) {
    if (shot.empty()) return tomel_test::AnswerMessageBox(ok, seconds, {}, pid);
    fs::create_directories(TOMEL_ARTEFACTS_DIR);
    return tomel_test::AnswerMessageBox(ok, seconds, std::string(TOMEL_ARTEFACTS_DIR) + "/" + shot,
                                        pid);
}

class MainProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string made = (fs::temp_directory_path() / "tomel-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(made.data()), nullptr);
        folder_ = made;
        // No service here: the static-address request fails at once.
        setenv("TOMEL_SERVICE_API_BASE", "https://127.0.0.1:1", 1);
        setenv("TOMEL_TRACE", "1", 1);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    fs::path folder_;
};

TEST_F(MainProgramTest, StartsShowsItsWindowTakesAKeywordAndEndsCleanly) {
    Program first({}, folder_ / "first.txt");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForMainWindow(true, 20)) << ReadFile(folder_ / "first.txt");
    // The built tree is a complete installation: the check passed, copied
    // the template database and put the pack's pages into the data folder.
    const fs::path data = std::getenv("TOMEL_DATA_DIR");
    EXPECT_TRUE(fs::exists(data / "idata.dll"));
    EXPECT_TRUE(fs::exists(data / "model" / "loading.html"));

    // A first start (no set.ini) opens the window at 950 x 680.
    std::string geometry;
    tomel_test::WaitFor(
        [&] {
            const std::string id = testsupport::FirstWindow("--onlyvisible --name '^Vellora$'");
            geometry = id.empty() ? std::string()
                                  : RunCommand("xdotool getwindowgeometry " + id + " 2>&1");
            return geometry.find("Geometry: ") != std::string::npos;
        },
        30);
    EXPECT_NE(geometry.find("Geometry: 950x680"), std::string::npos) << geometry;

    // The screenshot stays in the build folder for a look by eye. The
    // accent colour of the caption row (logo, product name, selected tab)
    // comes on the screen once the window is painted.
    fs::create_directories(TOMEL_ARTEFACTS_DIR);
    const std::string shot = std::string(TOMEL_ARTEFACTS_DIR) + "/main-window.png";
    std::string accent;
    const auto paintedBy = Clock::now() + std::chrono::seconds(30);
    do {
        RunCommand("import -window root '" + shot + "' 2>&1");
        ASSERT_TRUE(fs::exists(shot));
        accent = RunCommand("convert '" + shot +
                            "' -fill black +opaque '#2B6CB0' -fill white -opaque '#2B6CB0' "
                            "-format '%[fx:mean*w*h]' info:");
    } while (std::atof(accent.c_str()) <= 1000.0 && Clock::now() < paintedBy);
    EXPECT_GT(std::atof(accent.c_str()), 1000.0) << accent;

    // A second start hands its keyword over and ends with -1.
    Program second({"-search=关键词"}, folder_ / "second.txt");
    EXPECT_EQ(second.Wait(20), 255) << ReadFile(folder_ / "second.txt");
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (ReadFile(folder_ / "first.txt").find("search handed over") == std::string::npos &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(ReadFile(folder_ / "first.txt").find("search handed over: 5173 952e 8bcd\n"),
              std::string::npos)
        << ReadFile(folder_ / "first.txt");

    // A start without a keyword only raises the running copy.
    Program third({}, folder_ / "third.txt");
    EXPECT_EQ(third.Wait(20), 255);

    ASSERT_TRUE(CloseMainWindow());
    EXPECT_EQ(first.Wait(20), 0) << ReadFile(folder_ / "first.txt");
    EXPECT_TRUE(WaitForMainWindow(false, 5));
}

// A service slow to tell its static page address: the window shows while
// that request still waits for its answer (it used to wait first, for as
// long as the service kept silent), and takes the address when it comes.
TEST_F(MainProgramTest, TheWindowShowsWhileTheServiceIsSlowToAnswer) {
    tomel_test::TestServer service(true);
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;
    bool answer = false;
    Clock::time_point askedAt;
    service.Http().Get("/pc/static_domain/", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock<std::mutex> lock(mutex);
        asked = true;
        askedAt = Clock::now();
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return answer; });
        res.set_content("http://static.example/", "text/plain");
    });
    service.Start();
    setenv("TOMEL_SERVICE_API_BASE", service.Base().c_str(), 1);
    setenv("TOMEL_CA_BUNDLE", tomel_test::TestCa::Get().caCert.c_str(), 1);

    Program program({}, folder_ / "slow.txt");
    ASSERT_TRUE(program.Started());
    const bool shown = WaitForMainWindow(true, 30);
    // Taken before the service answers, while the program is as it was.
    const std::string report = shown ? std::string() : program.Report(folder_ / "slow.txt");
    bool stillWaiting = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The request gives up after 10 s of silence: a window that waited
        // for it shows only then. The window may even come before the
        // request has reached the service.
        stillWaiting = !asked || Clock::now() - askedAt < std::chrono::seconds(9);
        answer = true;
        changed.notify_all();
    }
    unsetenv("TOMEL_CA_BUNDLE");
    ASSERT_TRUE(shown) << report;
    EXPECT_TRUE(stillWaiting);

    ASSERT_TRUE(CloseMainWindow());
    EXPECT_EQ(program.Wait(20), 0) << ReadFile(folder_ / "slow.txt");
}

TEST_F(MainProgramTest, RestartWaitsForTheRunningCopy) {
    Program first({}, folder_ / "first.txt");
    ASSERT_TRUE(WaitForMainWindow(true, 20)) << ReadFile(folder_ / "first.txt");
    Program restarted({"-restart"}, folder_ / "restarted.txt");
    // It waits as long as the first copy runs.
    EXPECT_EQ(restarted.Wait(3), -1000);
    ASSERT_TRUE(CloseMainWindow());
    EXPECT_EQ(first.Wait(20), 0);
    // Then it starts as the only copy.
    ASSERT_TRUE(WaitForMainWindow(true, 20)) << ReadFile(folder_ / "restarted.txt");
    ASSERT_TRUE(CloseMainWindow());
    EXPECT_EQ(restarted.Wait(20), 0) << ReadFile(folder_ / "restarted.txt");
}

TEST_F(MainProgramTest, ADataFolderThatIsALinkIsRefused) {
    const std::string saved = std::getenv("TOMEL_DATA_DIR");
    fs::create_directories(folder_ / "real");
    fs::create_symlink(folder_ / "real", folder_ / "linked");
    setenv("TOMEL_DATA_DIR", (folder_ / "linked").c_str(), 1);
    Program program({}, folder_ / "linked.txt");
    EXPECT_TRUE(AnswerMessageBox(false, 20));
    EXPECT_EQ(program.Wait(20), 255);
    setenv("TOMEL_DATA_DIR", saved.c_str(), 1);
    EXPECT_NE(ReadFile(folder_ / "linked.txt").find("符号链接"), std::string::npos)
        << ReadFile(folder_ / "linked.txt");
    EXPECT_TRUE(fs::is_empty(folder_ / "real"));
}

// An installation without the reader: the message box tells the user; OK
// opens the product's home page (the desktop's browser gets it),
// Cancel opens nothing; either way the program ends with -1 and no window.
TEST_F(MainProgramTest, AMissingInstallFileStopsTheStartWithTheMessage) {
    const fs::path installed = fs::path(TOMEL_PROGRAM).parent_path();
    const fs::path program = folder_ / "program";
    fs::create_directories(program);
    for (const char* name : {"tomel", "idata.dll", "BookResource.dll"}) {
        std::error_code linked;
        fs::create_hard_link(installed / name, program / name, linked);
        if (linked) fs::copy_file(installed / name, program / name);
    }
    setenv("TOMEL_PRODUCT_SITE", "http://home.example/", 1);
    g_desktop.Clear();

    for (const bool ok : {false, true}) {
        Program run({}, folder_ / "run.txt", (program / "tomel").string());
        EXPECT_TRUE(AnswerMessageBox(ok, 20, ok ? "install-failure.png" : "")) << ok;
        EXPECT_EQ(run.Wait(20), 255) << ok;
        EXPECT_NE(ReadFile(folder_ / "run.txt").find("核心文件丢失"), std::string::npos)
            << ReadFile(folder_ / "run.txt");
        EXPECT_FALSE(platform::FindRemoteWindow(kMainWindowClass));
        // The handler runs on its own: wait for it, and give one that
        // should not come a moment.
        if (ok) {
            EXPECT_TRUE(g_desktop.WaitForLines(1));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        EXPECT_EQ(g_desktop.Received(),
                  ok ? std::vector<std::string>{"browser http://home.example/"}
                     : std::vector<std::string>{})
            << ok;
    }
    unsetenv("TOMEL_PRODUCT_SITE");
}

// A copy that holds the lock while its window is gone (it is closing): a
// start meanwhile waits for it to end and then shows its own window. Also
// the user's way: close the window and start again at once.
TEST_F(MainProgramTest, AStartWhileTheRunningCopyClosesWaitsAndShowsItsWindow) {
    platform::SingleInstance closing;
    ASSERT_TRUE(closing.Acquire(kMainInstanceName));
    Program waiting({}, folder_ / "waiting.txt");
    ASSERT_TRUE(waiting.Started());
    EXPECT_EQ(waiting.Wait(1), -1000) << waiting.Report(folder_ / "waiting.txt");
    closing.Release();
    ASSERT_TRUE(
        waiting.WaitWhileRunning([] { return platform::FindRemoteWindow(kMainWindowClass); }, 60))
        << waiting.Report(folder_ / "waiting.txt");

    ASSERT_TRUE(CloseMainWindow());
    Program again({}, folder_ / "again.txt");
    EXPECT_EQ(waiting.Wait(30), 0) << ReadFile(folder_ / "waiting.txt");
    ASSERT_TRUE(
        again.WaitWhileRunning([] { return platform::FindRemoteWindow(kMainWindowClass); }, 60))
        << again.Report(folder_ / "again.txt");
    ASSERT_TRUE(CloseMainWindow());
    EXPECT_EQ(again.Wait(30), 0) << ReadFile(folder_ / "again.txt");
}

// A copy that holds the lock and neither answers nor ends: the start says
// so on standard error and in the message box, and ends with the status of
// a start that was not handed over (not the -1 of one that was).
TEST_F(MainProgramTest, ARunningCopyThatDoesNotAnswerIsReported) {
    platform::SingleInstance stuck;
    ASSERT_TRUE(stuck.Acquire(kMainInstanceName));
    Program program({}, folder_ / "stuck.txt");
    EXPECT_TRUE(AnswerMessageBox(true, 60, "no-answer.png"))
        << program.Report(folder_ / "stuck.txt");
    EXPECT_EQ(program.Wait(20), kHandOverFailedStatus);
    EXPECT_NE(ReadFile(folder_ / "stuck.txt").find("没有回应"), std::string::npos)
        << ReadFile(folder_ / "stuck.txt");
    EXPECT_FALSE(platform::FindRemoteWindow(kMainWindowClass));
}

// A running copy that is stopped (SIGSTOP) keeps its socket listening, so a
// start's message reaches it; the start counts as handed over only when the
// copy's UI thread takes it. So this start says within a few seconds that
// the running copy does not answer, on standard error and in the message
// box, and ends with the status of a start not handed over. Once the
// copy's queue of connections is full, a start is not even accepted: it
// says the same within the same few seconds, never waiting for ever.
// Continued, the copy takes the next start as before.
TEST_F(MainProgramTest, AStartWhileTheRunningCopyIsStoppedSaysItDoesNotAnswer) {
    Program first({}, folder_ / "first.txt");
    ASSERT_TRUE(
        first.WaitWhileRunning([] { return platform::FindRemoteWindow(kMainWindowClass); }, 60))
        << first.Report(folder_ / "first.txt");
    // A start hands over to the copy while it runs.
    Program before({}, folder_ / "before.txt");
    EXPECT_EQ(before.Wait(30), 255) << ReadFile(folder_ / "before.txt");
    EXPECT_EQ(ReadFile(folder_ / "before.txt").find("没有回应"), std::string::npos);

    ASSERT_EQ(kill(first.Id(), SIGSTOP), 0);
    struct Continue {
        pid_t pid;
        ~Continue() { kill(pid, SIGCONT); }
    } resume{first.Id()};
    Program stopped({}, folder_ / "stopped.txt");
    EXPECT_TRUE(AnswerMessageBox(true, 60, "stopped-copy.png", stopped.Id()))
        << stopped.Report(folder_ / "stopped.txt");
    EXPECT_EQ(stopped.Wait(20), kHandOverFailedStatus) << stopped.Report(folder_ / "stopped.txt");
    EXPECT_NE(ReadFile(folder_ / "stopped.txt").find("没有回应"), std::string::npos)
        << ReadFile(folder_ / "stopped.txt");

    tomel_test::FullLinkQueue queue(
        platform::ToNativePath(platform::WindowLinkServer::SocketPath(kMainWindowClass)));
    ASSERT_TRUE(queue.Full());
    Program unaccepted({}, folder_ / "unaccepted.txt");
    EXPECT_TRUE(AnswerMessageBox(true, 60, {}, unaccepted.Id()))
        << unaccepted.Report(folder_ / "unaccepted.txt");
    EXPECT_EQ(unaccepted.Wait(20), kHandOverFailedStatus)
        << unaccepted.Report(folder_ / "unaccepted.txt");
    EXPECT_NE(ReadFile(folder_ / "unaccepted.txt").find("没有回应"), std::string::npos)
        << ReadFile(folder_ / "unaccepted.txt");
    queue.Release();

    ASSERT_EQ(kill(first.Id(), SIGCONT), 0);
    Program after({}, folder_ / "after.txt");
    EXPECT_EQ(after.Wait(30), 255) << ReadFile(folder_ / "after.txt");
    EXPECT_EQ(ReadFile(folder_ / "after.txt").find("没有回应"), std::string::npos)
        << ReadFile(folder_ / "after.txt");
    ASSERT_TRUE(CloseMainWindow());
    EXPECT_EQ(first.Wait(30), 0) << ReadFile(folder_ / "first.txt");
}

// A window of the test's own (on the offscreen window system) in the
// running copy's place: it takes the raise at once and is slow over the
// keyword. Counts the keywords it was handed.
class SlowKeywordCopy {
public:
    SlowKeywordCopy() {
        Copies() = 0;
        if (!platform::InitWindowSystem(platform::WindowBackend::Offscreen)) return;
        platform::WindowClassInfo info;
        info.name = kMainWindowClass;
        info.proc = [](platform::HWindow window, std::uint32_t message, platform::WParam wParam,
                       platform::LParam lParam) -> platform::LResult {
            if (message != platform::WM_COPYDATA) {
                return platform::DefWindowProc(window, message, wParam, lParam);
            }
            ++Copies();
            std::this_thread::sleep_for(std::chrono::milliseconds(kHandOverAnswerMs + 1500));
            return 1;
        };
        platform::RegisterWindowClass(info);
        window_ =
            platform::CreateWindowEx(0, kMainWindowClass, L"", 0, 0, 0, 10, 10, nullptr, nullptr);
        published_ = window_ != nullptr && link_.Publish(window_, kMainWindowClass);
    }
    ~SlowKeywordCopy() {
        link_.Close();
        if (window_ != nullptr) platform::DestroyWindow(window_);
        platform::ShutdownWindowSystem();
        platform::UnregisterWindowClass(kMainWindowClass);
    }
    SlowKeywordCopy(const SlowKeywordCopy&) = delete;
    SlowKeywordCopy& operator=(const SlowKeywordCopy&) = delete;

    bool Published() const { return published_; }
    static void Serve() {
        platform::Msg msg;
        while (platform::PeekMessage(&msg, true)) platform::DispatchMessage(msg);
    }
    static int& Copies() {
        static int copies = 0;
        return copies;
    }

private:
    platform::HWindow window_ = nullptr;
    platform::WindowLinkServer link_;
    bool published_ = false;
};

// A running copy that takes the raise but not the keyword in time: the
// start says that it does not answer and ends with the status of a start
// not handed over, having handed the keyword over once; it does not start
// over (the copy would be raised and handed the keyword twice).
TEST_F(MainProgramTest, AKeywordTheRunningCopyDoesNotTakeInTimeIsReportedAndNotSentAgain) {
    platform::SingleInstance running;
    ASSERT_TRUE(running.Acquire(kMainInstanceName));
    SlowKeywordCopy copy;
    ASSERT_TRUE(copy.Published());
    Program program({"-search=关键词"}, folder_ / "slow-copy.txt");
    ASSERT_TRUE(program.Started());
    const auto started = Clock::now();
    bool answered = false;
    while (!answered && Clock::now() - started < std::chrono::seconds(90)) {
        SlowKeywordCopy::Serve();
        answered = AnswerMessageBox(true, 1, {}, program.Id());
    }
    EXPECT_TRUE(answered) << program.Report(folder_ / "slow-copy.txt");
    EXPECT_EQ(program.Wait(20), kHandOverFailedStatus) << program.Report(folder_ / "slow-copy.txt");
    EXPECT_NE(ReadFile(folder_ / "slow-copy.txt").find("没有回应"), std::string::npos)
        << ReadFile(folder_ / "slow-copy.txt");
    // Whatever came late is taken now.
    const auto more = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < more) {
        SlowKeywordCopy::Serve();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(SlowKeywordCopy::Copies(), 1);
}

// A program that ends before its window shows is reported as soon as it
// ends, with its status and its error output, not after the whole wait.
TEST_F(MainProgramTest, AProgramThatEndsBeforeItsWindowIsReportedAtOnce) {
    Program program({"-sethome=http://example.invalid/"}, folder_ / "ended.txt");
    const auto started = Clock::now();
    EXPECT_FALSE(
        program.WaitWhileRunning([] { return platform::FindRemoteWindow(kMainWindowClass); }, 120));
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(60));
    const std::string report = program.Report(folder_ / "ended.txt");
    EXPECT_NE(report.find("ended with 255"), std::string::npos) << report;
    EXPECT_NE(report.find("浏览器主页"), std::string::npos) << report;
}

TEST_F(MainProgramTest, SetHomeReportsFailureAndEnds) {
    Program program({"-sethome=http://example.invalid/"}, folder_ / "sethome.txt");
    EXPECT_EQ(program.Wait(20), 255);
    EXPECT_NE(ReadFile(folder_ / "sethome.txt").find("浏览器主页"), std::string::npos);
    EXPECT_FALSE(platform::FindRemoteWindow(kMainWindowClass));
}

// The "≡" menu of the running program: "Vellora 官网" and "反馈意见", clicked
// with the pointer, hand their pages to the desktop's browser, each once.
TEST_F(MainProgramTest, TheMenusWebPagesReachTheDesktopsBrowser) {
    const std::string layouts = TOMEL_SOURCE_DIR "/resources/layouts/tomel.xml";
    const auto main = testsupport::LayoutMap::Build(layouts, "Tomel", 950, 680);
    const auto menu = testsupport::LayoutMap::Build(layouts, "MainMenu", 188, 400);
    ASSERT_TRUE(main && menu);
    const auto button = main->Find(L"menubutton");
    ASSERT_TRUE(button);
    // A data folder of its own: a first start, whose window has its first size.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("TOMEL_DATA_DIR=", 0) != 0 && entry.rfind("TOMEL_PRODUCT_SITE=", 0) != 0) {
            environment.push_back(entry);
        }
    }
    fs::create_directories(folder_ / "data");
    environment.push_back("TOMEL_DATA_DIR=" + (folder_ / "data").string());
    environment.push_back("TOMEL_PRODUCT_SITE=http://home.example");
    g_desktop.Clear();
    tomel_test::SpawnedProgram program(TOMEL_PROGRAM, {}, folder_ / "menu.txt", environment);
    ASSERT_TRUE(program.Started());
    WindowPlace place;
    ASSERT_TRUE(WaitForMainWindowPlace(program, 60, &place))
        << program.Report(folder_ / "menu.txt");
    const int left = place.left, top = place.top;
    const auto clickAt = [](int x, int y) {
        RunCommand("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                   " click 1 2>&1");
    };
    // The windows the program shows, one a line.
    const auto shown = [&] {
        return RunCommand("xdotool search --onlyvisible --pid " + std::to_string(program.Id()) +
                          " 2>/dev/null");
    };
    const std::vector<std::pair<std::wstring, std::string>> items = {
        {L"productsite", "browser http://home.example"},
        {L"feedback",
         "browser http://home.example/help/cuowu?url=&v=" + platform::WideToUtf8(GetVersionText())},
    };
    const auto count = [](const std::string& lines) {
        return std::count(lines.begin(), lines.end(), '\n');
    };
    const auto windows = count(shown());
    std::vector<std::string> expected;
    for (const auto& [name, line] : items) {
        // The menu opens under the button, its right edge at the button's:
        // one more window of the program's. A click that opens nothing is
        // given again. The menu opened before is gone first.
        ASSERT_TRUE(program.WaitWhileRunning([&] { return count(shown()) == windows; }, 10));
        const auto item = menu->Find(name);
        ASSERT_TRUE(item);
        const int menuLeft = left + button->right - 188, menuTop = top + button->bottom;
        const testsupport::ScreenBand shownItem{menuLeft + item->left, menuTop + item->top,
                                                item->right - item->left, item->bottom - item->top};
        const auto underItem = shownItem.Read();
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            clickAt(left + (button->left + button->right) / 2,
                    top + (button->top + button->bottom) / 2);
            opened = program.WaitWhileRunning([&] { return count(shown()) > windows; }, 10);
        }
        ASSERT_TRUE(opened) << program.Report(folder_ / "menu.txt");
        // The item is clicked where the menu shows it drawn.
        ASSERT_TRUE(program.WaitWhileRunning([&] { return shownItem.Drawn(underItem); }, 10))
            << program.Report(folder_ / "menu.txt");
        clickAt(menuLeft + (item->left + item->right) / 2,
                menuTop + (item->top + item->bottom) / 2);
        expected.push_back(line);
        ASSERT_TRUE(g_desktop.WaitForLines(expected.size())) << platform::WideToUtf8(name);
    }
    EXPECT_EQ(g_desktop.Received(), expected);

    ASSERT_TRUE(CloseMainWindow());
    EXPECT_EQ(program.Wait(30), 0) << ReadFile(folder_ / "menu.txt");
}

// The page engine of the main window ends, as a fault of its graphics driver
// ends it (here its page processes are killed): the store page comes back in
// its place. Ended again as soon as it is back, the page that says the page
// could not be shown comes instead, and its "重试" brings the store page back.
TEST_F(MainProgramTest, AStorePageWhoseEngineEndsComesBackThenTheRetryPage) {
    // Where the store's first page shows in the window (laid out on the
    // offscreen window system, before anything else runs).
    const auto layout = testsupport::LayoutMap::Build(
        TOMEL_SOURCE_DIR "/resources/layouts/tomel.xml", "Tomel", 950, 680);
    ASSERT_TRUE(layout);
    const auto rank = layout->Find(L"rankweb");
    ASSERT_TRUE(rank);
    // A data folder of its own: a first start, whose window has its first
    // size, and whose settings no other start reads.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("TOMEL_DATA_DIR=", 0) != 0) environment.push_back(entry);
    }
    fs::create_directories(folder_ / "data");
    environment.push_back("TOMEL_DATA_DIR=" + (folder_ / "data").string());
    tomel_test::SpawnedProgram program(TOMEL_PROGRAM, {}, folder_ / "engine.txt", environment);
    ASSERT_TRUE(program.Started());
    WindowPlace place;
    ASSERT_TRUE(WaitForMainWindowPlace(program, 60, &place))
        << program.Report(folder_ / "engine.txt");
    const testsupport::ScreenBand page{place.left + rank->left, place.top + rank->top,
                                       rank->right - rank->left, rank->bottom - rank->top};
    // The same text twice, half a second apart, kept in a file: its path.
    const auto steadyPage = [&] {
        const std::string kept = (folder_ / "store.png").string();
        std::string last;
        const bool steady = tomel_test::WaitFor(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const testsupport::ScreenBand::Pixels now = page.Read(kept);
                const bool same = now.HasText() && now.digest == last;
                last = now.HasText() ? now.digest : std::string();
                return same;
            },
            30);
        return steady ? kept : std::string();
    };
    const auto endEngine = [&] {
        std::vector<pid_t> ended;
        tomel_test::WaitFor(
            [&] { return !(ended = testsupport::SettledWebProcessesOf(program.Id())).empty(); },
            30);
        EXPECT_GT(testsupport::KillProcesses(ended), 0) << "no page process";
        return ended;
    };
    const auto newEngineRuns = [&](const std::vector<pid_t>& ended) {
        for (pid_t pid : testsupport::WebProcessesOf(program.Id())) {
            if (std::find(ended.begin(), ended.end(), pid) == ended.end()) return true;
        }
        return false;
    };
    // The retry page's one button, in the accent of the store's pages, in
    // the middle of the view (the store page has its accent on the left).
    const auto retryButton = [&]() -> std::optional<testsupport::ScreenBand> {
        const auto box = page.BoxOf("#2F6FDD");
        if (!box || box->width > 200 ||
            std::abs(box->x + box->width / 2 - (page.x + page.width / 2)) > 30) {
            return std::nullopt;
        }
        return box;
    };
    const std::string store = steadyPage();
    ASSERT_FALSE(store.empty()) << program.Report(folder_ / "engine.txt");
    ASSERT_FALSE(retryButton());

    const std::vector<pid_t> first = endEngine();
    ASSERT_TRUE(
        program.WaitWhileRunning([&] { return newEngineRuns(first) && page.Shows(store); }, 30))
        << program.Report(folder_ / "engine.txt");

    endEngine();
    std::optional<testsupport::ScreenBand> button;
    ASSERT_TRUE(program.WaitWhileRunning([&] { return (button = retryButton()).has_value(); }, 30))
        << program.Report(folder_ / "engine.txt");
    fs::create_directories(TOMEL_ARTEFACTS_DIR);
    RunCommand("import -window root '" + std::string(TOMEL_ARTEFACTS_DIR) +
               "/engine-retry-page.png' 2>&1");

    // A click that comes before the page takes input is given again.
    bool back = false;
    for (int attempt = 0; attempt < 3 && !back; ++attempt) {
        if (!(button = retryButton())) break;
        RunCommand("xdotool mousemove " + std::to_string(button->x + button->width / 2) + " " +
                   std::to_string(button->y + button->height / 2) + " click 1 2>&1");
        back = program.WaitWhileRunning([&] { return page.Shows(store); }, 10);
    }
    EXPECT_TRUE(back || program.WaitWhileRunning([&] { return page.Shows(store); }, 20))
        << program.Report(folder_ / "engine.txt");

    ASSERT_TRUE(CloseMainWindow());
    EXPECT_EQ(program.Wait(30), 0) << ReadFile(folder_ / "engine.txt");
}

}  // namespace
}  // namespace Korvane
