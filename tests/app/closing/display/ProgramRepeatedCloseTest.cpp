// The program "tomel" closed again and again as a user closes it, beside
// threads that keep cores busy: signed in (a change waiting in the sync
// queue) and signed out; the service stopped, taking connections and never
// answering, answering 500, or answering at once; right after a start that
// replays the queue of a program killed during its sync; the close sent as
// the window manager sends it (WM_DELETE_WINDOW, no window manager running)
// and as the window's own close button does (WM_CLOSE through the window
// link), soon after the window shows, a few seconds later and with the
// history page shown. Every time the program ends by itself with status 0;
// one that is still running is shown with its threads' stacks. The shelf
// book belongs to the test's own fixture sites, so nothing that listens
// elsewhere on the machine takes part.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClosingProgram.h"
#include "FixtureSites.h"
#include "app/MCMessages.h"
#include "app/start/MCCloseDeadline.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"
#include "support/CloseRequest.h"
#include "support/ClosedPort.h"
#include "support/Programs.h"
#include "support/SilentService.h"
#include "support/TestServer.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;

using closingtest::ProgramEnvironment;
using closingtest::ShelfBook;
using closingtest::ShownMainWindow;
using tomel_test::ReadFile;
using tomel_test::WaitFor;

// How long a closed program may take to end: beyond its own deadline (4.5 s;
// 30 s when sanitized), so only one that never ends fails.
constexpr int kEndSeconds = 40;

// How long a program may take to end once its window has gone: its close
// has begun, and its own deadline, armed before the window hides, ends it
// whatever it still waits on; the margin past the deadline is the
// scheduling of a machine loaded past its cores. Counted from the window's
// going, not from the close request, which on such a machine can itself wait
// seconds for the window manager and the program to be scheduled.
constexpr int kAfterHidingSeconds = static_cast<int>(kCloseDeadlineMs / 1000) + 10;

// Threads that spin while they live (four, or as many as asked): the program
// starts, lays out and closes on a loaded machine.
class BusyThreads {
public:
    explicit BusyThreads(unsigned count = 4) {
        for (unsigned i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                unsigned long long spin = 0;
                while (!stop_.load(std::memory_order_relaxed)) spin = spin * 31 + 7;
                sink_ += spin;
            });
        }
    }
    ~BusyThreads() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long long> sink_{0};
    std::vector<std::thread> threads_;
};

// "http://127.0.0.1:<port>" where nothing listens.
std::string StoppedServiceBase() {
    return "http://127.0.0.1:" + std::to_string(tomel_test::ClosedPort());
}

enum class Service { Stopped, Hanging, Failing, Fast };
enum class Way { WindowManager, CloseButton };

const char* NameOf(Service service) {
    switch (service) {
        case Service::Stopped:
            return "stopped";
        case Service::Hanging:
            return "hanging";
        case Service::Failing:
            return "answering 500";
        case Service::Fast:
            return "answering at once";
    }
    return "";
}

// The service of one kind for the whole test, with the settings that point
// the program at it.
class TestService {
public:
    TestService(Service kind, const fs::path& folder) : kind_(kind) {
        switch (kind) {
            case Service::Stopped:
                settings_ = Everywhere(StoppedServiceBase());
                break;
            case Service::Hanging:
                silent_ = std::make_unique<tomel_test::SilentService>();
                settings_ = Everywhere(silent_->Base());
                break;
            case Service::Failing: {
                failing_ = std::make_unique<tomel_test::TestServer>();
                const auto fail = [](const httplib::Request&, httplib::Response& reply) {
                    reply.status = 500;
                    reply.set_content("<html><body>Internal Server Error</body></html>",
                                      "text/html");
                };
                failing_->Http().Get(".*", fail);
                failing_->Http().Post(".*", fail);
                failing_->Start();
                settings_ = Everywhere(failing_->Base());
                break;
            }
            case Service::Fast:
                standin_ = std::make_unique<tomel_test::StandinProcess>(std::vector<std::string>{
                    "--folder", folder.string(), "--user", "1001", "key-1", "reader"});
                settings_ = standin_->Settings();
                break;
        }
    }
    const std::map<std::string, std::string>& Settings() const { return settings_; }
    Service Kind() const { return kind_; }

private:
    static std::map<std::string, std::string> Everywhere(const std::string& base) {
        return {{"TOMEL_SERVICE_API_BASE", base},
                {"TOMEL_ACCOUNT_BASE", base},
                {"TOMEL_ACCOUNT_SCHEME", "http"},
                {"TOMEL_PRODUCT_SITE", base}};
    }

    Service kind_;
    std::map<std::string, std::string> settings_;
    std::unique_ptr<tomel_test::SilentService> silent_;
    std::unique_ptr<tomel_test::TestServer> failing_;
    std::unique_ptr<tomel_test::StandinProcess> standin_;
};

class ProgramRepeatedClose : public ::testing::TestWithParam<Service> {
protected:
    void SetUp() override {
        data_ = std::getenv("TOMEL_DATA_DIR");
        errors_ = data_.parent_path() / (data_.filename().string() + "-tomel.txt");
        ASSERT_TRUE(sites_.Start());
        MCSettings::SetExitDownloadTip(false);  // no question: the close goes on
        MCSettings::SetMinimizeToTray(false);   // closing closes, whatever the desktop has
    }

    // The installation's database with the test's fixture sites, a shelf
    // book of one of them and, signed in, the user and `queued` changes
    // waiting in the sync queue.
    void FreshDatabase(bool signedIn, int queued = 1) {
        const fs::path database = data_ / "idata.dll";
        fs::copy_file(fs::path(TOMEL_BINARY_DIR) / "bin" / "idata.dll", database,
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(fixtures::FixtureSites::WriteSiteTable(database.string(), sites_.Rules()));
        MCBookDataBase db;
        db.Open(Utf8StringToWide(database.string()));
        db.EnsureTables();
        ASSERT_TRUE(db.SaveBook(ShelfBook(L"fxgbk", L"1001")));
        if (!signedIn) return;
        ASSERT_TRUE(db.SaveUser(L"reader", L"key-1", L"1001", 0, 0, 0));
        for (int i = 0; i < queued; ++i) {
            MCBookRecord book = ShelfBook(L"fxgbk", L"1001");
            book.AddShelfTime = 1765600000 + i;
            ASSERT_TRUE(db.AddSyncBook(L"1001", L"", L"AddBookShelf", book));
        }
    }
    std::size_t Queued() {
        MCBookDataBase db;
        db.Open(Utf8StringToWide((data_ / "idata.dll").string()));
        std::vector<MCSyncBookRecord> rows;
        if (!db.GetSyncBooks(rows)) return static_cast<std::size_t>(-1);
        return rows.size();
    }

    // Starts the program and waits until its main window shows; null (and
    // a failure) when it does not.
    std::unique_ptr<tomel_test::SpawnedProgram> Start(
        const std::map<std::string, std::string>& settings) {
        auto program = std::make_unique<tomel_test::SpawnedProgram>(
            TOMEL_PROGRAM, std::vector<std::string>{}, errors_, ProgramEnvironment(settings));
        const pid_t id = program->Id();
        if (!program->Started() ||
            !program->WaitWhileRunning([id] { return !ShownMainWindow(id).empty(); }, 120)) {
            ADD_FAILURE() << "the main window did not show: " << program->Report(errors_);
            return nullptr;
        }
        return program;
    }

    // Closes the program's main window the given way; the program must then
    // end by itself within `seconds` with status 0 - with `afterHiding`,
    // `seconds` after its window has gone, which it must do within
    // kEndSeconds. One that still runs is a fatal failure that shows its
    // threads' stacks.
    void CloseAndWaitForTheEnd(tomel_test::SpawnedProgram& program, Way way,
                               const std::string& what, int seconds = kEndSeconds,
                               bool afterHiding = false) {
        SCOPED_TRACE(what);
        if (way == Way::WindowManager) {
            const std::string window = ShownMainWindow(program.Id());
            ASSERT_FALSE(window.empty()) << program.Report(errors_);
            ASSERT_TRUE(testsupport::RequestClose(window));
        } else {
            platform::RemoteWindow remote;
            ASSERT_TRUE(remote.Connect(kMainWindowClass)) << program.Report(errors_);
            ASSERT_TRUE(remote.Post(platform::WM_CLOSE, 0, 0));
        }
        if (afterHiding) {
            const pid_t id = program.Id();
            if (!program.WaitWhileRunning([id] { return ShownMainWindow(id).empty(); },
                                          kEndSeconds)) {
                FAIL() << "the window still shows " << kEndSeconds
                       << " s after it was closed: " << program.Report(errors_);
            }
        }
        const int status = program.Wait(seconds);
        if (status == -1000) {
            FAIL() << "still running " << seconds << " s after its window "
                   << (afterHiding ? "went: " : "was closed: ") << program.Report(errors_);
        }
        const std::string said = ReadFile(errors_);
        EXPECT_EQ(status, 0) << said;
        for (const char* report : {"Sanitizer", "runtime error:"}) {
            EXPECT_EQ(said.find(report), std::string::npos) << said;
        }
    }

    fs::path data_, errors_;
    fixtures::FixtureSites sites_;
};

TEST_P(ProgramRepeatedClose, EveryCloseEndsTheProgram) {
    TestService service(GetParam(), data_.parent_path() / (data_.filename().string() + "-svc"));
    ASSERT_FALSE(service.Settings().empty());
    BusyThreads busy;
    struct Case {
        bool signedIn;
        Way way;
        int afterMs;           // after the window showed
        bool history = false;  // the history page shown first
    } const cases[] = {
        {true, Way::WindowManager, 0},          {false, Way::WindowManager, 2000},
        {true, Way::CloseButton, 2000},         {false, Way::CloseButton, 0},
        {true, Way::WindowManager, 6000},       {false, Way::CloseButton, 6000},
        {true, Way::WindowManager, 4000, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string what =
            std::string(NameOf(GetParam())) + (c.signedIn ? ", signed in" : ", signed out") +
            (c.way == Way::WindowManager ? ", the window manager's close" : ", the close button") +
            " " + std::to_string(c.afterMs) + " ms after the window showed" +
            (c.history ? ", the history page shown" : "") + " (close " + std::to_string(++round) +
            ")";
        ASSERT_NO_FATAL_FAILURE(FreshDatabase(c.signedIn));
        auto program = Start(service.Settings());
        ASSERT_TRUE(program);
        if (c.history) {
            platform::RemoteWindow remote;
            ASSERT_TRUE(remote.Connect(kMainWindowClass)) << program->Report(errors_);
            ASSERT_TRUE(remote.Post(kMsgShowHistoryPage, 0, 0));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
        ASSERT_NO_FATAL_FAILURE(CloseAndWaitForTheEnd(*program, c.way, what));
    }
}

INSTANTIATE_TEST_SUITE_P(Services, ProgramRepeatedClose,
                         ::testing::Values(Service::Stopped, Service::Hanging, Service::Failing,
                                           Service::Fast),
                         [](const ::testing::TestParamInfo<Service>& info) {
                             switch (info.param) {
                                 case Service::Stopped:
                                     return std::string("Stopped");
                                 case Service::Hanging:
                                     return std::string("Hanging");
                                 case Service::Failing:
                                     return std::string("Failing");
                                 case Service::Fast:
                                     return std::string("Fast");
                             }
                             return std::string();
                         });

// Twenty window manager's closes in a row beside one busy thread per core,
// signed in and out by turns, against each kind of service in turn: each
// hides the window and then ends the program within its close deadline.
TEST_F(ProgramRepeatedClose, EveryWindowManagersCloseBesideAFullCoreLoadEndsTheProgramSoon) {
    std::vector<std::unique_ptr<TestService>> services;
    for (Service kind : {Service::Stopped, Service::Hanging, Service::Failing, Service::Fast}) {
        services.push_back(std::make_unique<TestService>(kind, data_));
    }
    BusyThreads busy(std::max(1u, std::thread::hardware_concurrency()));
    for (int round = 1; round <= 20; ++round) {
        const bool signedIn = round % 2 == 1;
        const TestService& service = *services[static_cast<std::size_t>(round) % services.size()];
        ASSERT_NO_FATAL_FAILURE(FreshDatabase(signedIn));
        auto program = Start(service.Settings());
        ASSERT_TRUE(program);
        ASSERT_NO_FATAL_FAILURE(CloseAndWaitForTheEnd(
            *program, Way::WindowManager,
            std::string(signedIn ? "signed in" : "signed out") + ", service " +
                NameOf(service.Kind()) + ", close " + std::to_string(round) + " of 20",
            kAfterHidingSeconds, true));
    }
}

// A program killed while its sync waits on a hanging service; the next
// start, with the service back, replays the queue, and the window closes as
// soon as the queue is sent.
TEST_F(ProgramRepeatedClose, TheStartThatReplaysTheQueueOfAKilledProgramCloses) {
    tomel_test::SilentService hanging;
    ASSERT_FALSE(hanging.Base().empty());
    TestService back(Service::Fast, data_.parent_path() / (data_.filename().string() + "-svc"));
    ASSERT_FALSE(back.Settings().empty());
    BusyThreads busy;
    for (const Way way : {Way::CloseButton, Way::WindowManager, Way::CloseButton}) {
        ASSERT_NO_FATAL_FAILURE(FreshDatabase(true, 3));
        {
            const int taken = hanging.Accepted();
            auto killed = Start({{"TOMEL_SERVICE_API_BASE", hanging.Base()}});
            ASSERT_TRUE(killed);
            ASSERT_TRUE(WaitFor([&] { return hanging.Accepted() > taken; }, 60))
                << killed->Report(errors_);
            kill(killed->Id(), SIGKILL);
            ASSERT_EQ(killed->Wait(30), 128 + SIGKILL);
        }
        ASSERT_EQ(Queued(), 3u);
        auto program = Start(back.Settings());
        ASSERT_TRUE(program);
        EXPECT_TRUE(program->WaitWhileRunning([&] { return Queued() == 0; }, 60))
            << program->Report(errors_);
        ASSERT_NO_FATAL_FAILURE(CloseAndWaitForTheEnd(
            *program, way,
            way == Way::WindowManager ? "the window manager's close after the replay"
                                      : "the close button after the replay"));
    }
}

}  // namespace
}  // namespace Korvane
