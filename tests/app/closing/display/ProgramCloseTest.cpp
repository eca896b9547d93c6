// The program "tomel" closed while it works, as a user closes it: a search
// given at start runs on both fixture sites (answering slowly), a shelf
// book downloads, and the signed-in user's account requests and queued sync
// wait on a service that holds every request. The program ends without
// waiting for them, with status 0 and no sanitizer report on its error
// stream; the database keeps the shelf and the queued sync operation. Built with
// -DTOMEL_SANITIZE=ON the program is the sanitized one: an AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer report ends it with another status and is
// shown by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClosingProgram.h"
#include "FixtureSites.h"
#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "database/MCSettings.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"
#include "support/HoldingService.h"
#include "support/Programs.h"
#include "support/SilentService.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using tomel_test::ReadFile;

using tomel_test::WaitFor;

using closingtest::ProgramEnvironment;
using closingtest::ShelfBook;

TEST(ProgramCloseTest, ClosingWhileItWorksEndsWithoutWaitingCleanAndLosesNothing) {
    const fs::path data = std::getenv("TOMEL_DATA_DIR");
    const fs::path errors = data.parent_path() / (data.filename().string() + "-tomel.txt");

    fixtures::FixtureSites sites;
    ASSERT_TRUE(sites.Start());
    sites.SetDelayMs(3000);
    // A service that holds every request until the test lets it go: a close
    // that waited for its requests would not end.
    tomel_test::HoldingService service(true);

    // The installation's database with the fixture sites, two shelf books
    // (one of a fixture site, which downloads), a signed-in user and one
    // queued sync operation.
    const fs::path database = data / "idata.dll";
    fs::copy_file(fs::path(TOMEL_BINARY_DIR) / "bin" / "idata.dll", database,
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fixtures::FixtureSites::WriteSiteTable(database.string(), sites.Rules()));
    {
        MCBookDataBase db;
        db.Open(Utf8StringToWide(database.string()));
        db.EnsureTables();
        ASSERT_TRUE(db.SaveBook(ShelfBook(L"site1", L"a1")));
        ASSERT_TRUE(db.SaveBook(ShelfBook(L"fxutf", L"2001")));
        ASSERT_TRUE(db.SaveUser(L"reader", L"key-1", L"1001", 0, 0, 0));
        ASSERT_TRUE(
            db.AddSyncBook(L"1001", L"guid-old", L"AddBookShelf", ShelfBook(L"site1", L"a1")));
    }
    MCSettings::SetExitDownloadTip(false);  // no question: the close goes on
    MCSettings::SetMinimizeToTray(false);   // closing closes, whatever the desktop has

    tomel_test::SpawnedProgram program(TOMEL_PROGRAM, {"-search=凡人"}, errors,
                                       ProgramEnvironment(service.Base()));
    ASSERT_TRUE(program.Started());
    // Everything is under way: the search and the download on the sites, the
    // account requests on the service.
    ASSERT_TRUE(
        program.WaitWhileRunning([&] { return platform::FindRemoteWindow(kMainWindowClass); }, 120))
        << program.Report(errors);
    EXPECT_TRUE(WaitFor([&] { return sites.CountRequests("/utf/s?") > 0; }, 60))
        << ReadFile(errors);
    EXPECT_TRUE(WaitFor([&] { return sites.CountRequests("/utf/b/2001") > 0; }, 60))
        << ReadFile(errors);
    EXPECT_TRUE(WaitFor([&] { return service.arrived > 0; }, 60)) << ReadFile(errors);

    platform::RemoteWindow window;
    ASSERT_TRUE(window.Connect(kMainWindowClass));
    ASSERT_TRUE(window.Post(platform::WM_CLOSE, 0, 0));
    const int status = program.Wait(60);
    service.released = true;
    const std::string said = ReadFile(errors);
    EXPECT_EQ(status, 0) << said;
    for (const char* report : {"Sanitizer", "runtime error:"}) {
        EXPECT_EQ(said.find(report), std::string::npos) << said;
    }

    MCBookDataBase db;
    db.Open(Utf8StringToWide(database.string()));
    std::vector<MCShelfBookRecord> shelf;
    ASSERT_TRUE(db.GetShelfBooks(shelf));
    EXPECT_EQ(shelf.size(), 2u);
    std::vector<MCSyncBookRecord> queued;
    ASSERT_TRUE(db.GetSyncBooks(queued));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].SyncType, L"AddBookShelf");
}

// A service that takes every connection and never answers: the program
// ends soon after its window closes, signed in or not, whether it closes
// while its first requests wait or just as they give up on the service.
TEST(ProgramCloseTest, ASilentServiceNeverHoldsTheClose) {
    const fs::path data = std::getenv("TOMEL_DATA_DIR");
    const fs::path errors = data.parent_path() / (data.filename().string() + "-tomel.txt");
    const fs::path database = data / "idata.dll";
    tomel_test::SilentService service;
    ASSERT_FALSE(service.Base().empty());
    MCSettings::SetExitDownloadTip(false);
    MCSettings::SetMinimizeToTray(false);

    struct Case {
        const char* what;
        bool signedIn;
        int closeAfterSeconds;  // after the service took the first connection
    } const cases[] = {
        {"signed out, at once", false, 0},
        {"signed in, at once", true, 0},
        // The requests' idle time-out is 10 s: they give up on the service
        // while the window closes.
        {"signed out, as the requests give up", false, 10},
        {"signed in, as the requests give up", true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::copy_file(fs::path(TOMEL_BINARY_DIR) / "bin" / "idata.dll", database,
                      fs::copy_options::overwrite_existing);
        {
            MCBookDataBase db;
            db.Open(Utf8StringToWide(database.string()));
            db.EnsureTables();
            ASSERT_TRUE(db.SaveBook(ShelfBook(L"site1", L"a1")));
            if (c.signedIn) {
                ASSERT_TRUE(db.SaveUser(L"reader", L"key-1", L"1001", 0, 0, 0));
                ASSERT_TRUE(db.AddSyncBook(L"1001", L"guid-old", L"AddBookShelf",
                                           ShelfBook(L"site1", L"a1")));
            }
        }
        const int taken = service.Accepted();
        tomel_test::SpawnedProgram program(TOMEL_PROGRAM, {}, errors,
                                           ProgramEnvironment(service.Base(), true));
        ASSERT_TRUE(program.Started());
        ASSERT_TRUE(program.WaitWhileRunning(
            [&] { return platform::FindRemoteWindow(kMainWindowClass); }, 120))
            << program.Report(errors);
        ASSERT_TRUE(WaitFor([&] { return service.Accepted() > taken; }, 60)) << ReadFile(errors);
        if (c.closeAfterSeconds > 0) {
            std::this_thread::sleep_for(std::chrono::seconds(c.closeAfterSeconds));
        }

        platform::RemoteWindow window;
        ASSERT_TRUE(window.Connect(kMainWindowClass)) << program.Report(errors);
        ASSERT_TRUE(window.Post(platform::WM_CLOSE, 0, 0));
        const auto closed = Clock::now();
        const int status = program.Wait(60);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count();
        const std::string said = ReadFile(errors);
        EXPECT_EQ(status, 0) << said;
        // The close does not wait for the service: it ends well before the
        // requests' 10-s idle time-out would let go, with room for a
        // sanitized program on a loaded machine (its deadline is 30 s).
        EXPECT_LT(took, 8000) << said;
        // It ended by itself, not at the close's deadline.
        EXPECT_EQ(said.find("关闭超时"), std::string::npos) << said;
        for (const char* report : {"Sanitizer", "runtime error:"}) {
            EXPECT_EQ(said.find(report), std::string::npos) << said;
        }
    }
}

}  // namespace
}  // namespace Korvane
