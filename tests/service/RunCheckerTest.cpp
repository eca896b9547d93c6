#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "PackFiles.h"
#include "ServiceWorld.h"
#include "base/ZRSingleton.h"
#include "service/MCRunChecker.h"
#include "service/ResourcePack.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace Korvane {
namespace {

using tomel_test::MakePack;
using tomel_test::MakeZip;
using tomel_test::ReadFile;
using tomel_test::WriteFile;

// A port that takes connections and never answers.
int SilentPort() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

// The program keeps its checker until it exits, often with the check still
// running (a second copy ends at once). The exit must not reach the request
// manager after its destruction (the sanitizers' build reports it).
TEST(PackCheckAtExit, ACheckStillRunningEndsWithTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int port = SilentPort();
            setenv("TOMEL_SERVICE_API_BASE", ("https://127.0.0.1:" + std::to_string(port)).c_str(),
                   1);
            ZRSingleton<MCRunChecker>::Instance().CheckResourcePack();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::exit(port != 0 && ZRSingleton<MCRunChecker>::Instance().IsRunning() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// The pack upgrade through the stand-in service: the installed pack lives in
// a folder of the test.
class PackUpgrade : public tomel_test::ServiceWorld {
protected:
    void SetUp() override {
        char name[] = "/tmp/tomel-upgrade-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        std::filesystem::create_directories(dir_ / "data");
        WriteFile(dir_ / "BookResource.dll", MakePack("2", {{"MODEL/134", "v2"}}));
        Service().ClearRequests();
    }
    void TearDown() override {
        Service().SetResourcePack(0, "");
        Service().SetFixedReply("/pack/BookResource.zip", 0, "");
        std::filesystem::remove_all(dir_);
    }
    // Runs one check and waits for its end.
    void RunCheck() {
        MCRunChecker checker(W((dir_ / "BookResource.dll").string()), W((dir_ / "data").string()));
        EXPECT_TRUE(checker.CheckResourcePack());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (checker.IsRunning() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(checker.IsRunning());
    }
    int Installed() const { return GetPackVersion(W((dir_ / "BookResource.dll").string())); }
    std::string Page() const { return ReadFile(dir_ / "data" / "model" / "loading.html"); }
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const auto& r : Service().Requests()) out.push_back(r.path);
        return out;
    }
    // No file of the upgrade stays in the data folder.
    void ExpectNoLeftovers() const {
        EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "TempResource.zip"));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "TempResource"));
    }
    static std::wstring W(const std::string& s) { return tomel_test::W(s); }
    std::filesystem::path dir_;
};

TEST_F(PackUpgrade, HigherVersionIsDownloadedAndInstalled) {
    Service().SetResourcePack(3, MakePack("3", {{"MODEL/134", "v3"}, {"CSS/142", "body{}"}}));
    RunCheck();
    EXPECT_EQ(Installed(), 3);
    EXPECT_EQ(Page(), "v3");
    EXPECT_EQ(ReadFile(dir_ / "data" / "css" / "main.css"), "body{}");
    ExpectNoLeftovers();
    const auto requests = Service().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/pc/upgrade/model/?v=2");
    EXPECT_EQ(requests[0].host, "qelvoh");
    EXPECT_EQ(requests[1].path, "/pack/BookResource.zip");
    EXPECT_NE(requests[1].host, "qelvoh");  // the download carries no host tag
}

TEST_F(PackUpgrade, RedirectedDownloadIsFollowed) {
    Service().SetResourcePack(5, MakePack("5", {{"MODEL/134", "v5"}}), false, true);
    RunCheck();
    EXPECT_EQ(Installed(), 5);
    EXPECT_EQ(Page(), "v5");
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/pc/upgrade/model/", "/pack/redirect",
                                                 "/pack/BookResource.zip"}));
}

TEST_F(PackUpgrade, SameVersionPackIsDiscarded) {
    Service().SetResourcePack(2, MakePack("2", {{"MODEL/134", "another v2"}}), true);
    RunCheck();
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/pc/upgrade/model/", "/pack/BookResource.zip"}));
    EXPECT_EQ(ReadFile(dir_ / "BookResource.dll"), MakePack("2", {{"MODEL/134", "v2"}}));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "model"));
    ExpectNoLeftovers();
}

TEST_F(PackUpgrade, NoOfferMeansNoDownload) {
    RunCheck();  // the service answers "none"
    EXPECT_EQ(Paths(), std::vector<std::string>{"/pc/upgrade/model/"});
    EXPECT_EQ(Installed(), 2);
}

// Downloads that must not touch the installation: archives with names that
// climb out, broken archives, a pack that climbs out inside, a plain-HTTP
// address.
TEST_F(PackUpgrade, HostileDownloadsAreRefused) {
    const std::string good = MakePack("9", {{"MODEL/134", "v9"}});
    struct Case {
        const char* what;
        std::string archive;
    };
    // Three entries of 16 MiB of zeros beside the pack: a few KiB to
    // download, more than any pack to unpack.
    const std::string zeros(16u << 20, '\0');
    const Case cases[] = {
        {"archive that unpacks past the bound",
         MakeZip({{"BookResource.dll", good}, {"a", zeros}, {"b", zeros}, {"c", zeros}}, true)},
        {"climbing name first", MakeZip({{"../../escape.dll", good}})},
        {"climbing name after the pack", MakeZip({{"BookResource.dll", good}, {"../escape", "x"}})},
        {"archive cut short", MakeZip({{"BookResource.dll", good}}).substr(0, 50)},
        {"not an archive", "<html>503</html>"},
        {"pack with a climbing name",
         MakeZip({{"BookResource.dll", MakePack("9", {{"../../../escape", "x"}})}})},
        {"an archive holding the user's database", MakeZip({{"idata.dll", good}})},
    };
    WriteFile(dir_ / "data" / "idata.dll", "the user's database");
    for (const Case& c : cases) {
        Service().ClearRequests();
        Service().SetResourcePack(9, good, true);
        Service().SetFixedReply("/pack/BookResource.zip", 200, c.archive);
        RunCheck();
        EXPECT_LT(c.archive.size(), 64u << 10) << c.what;
        EXPECT_EQ(Paths().size(), 2u) << c.what;
        EXPECT_EQ(Installed(), c.archive.find("idata.dll") != std::string::npos ? 9 : 2) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "escape.dll")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "escape")) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "escape")) << c.what;
        EXPECT_EQ(ReadFile(dir_ / "data" / "idata.dll"), "the user's database") << c.what;
        ExpectNoLeftovers();
        WriteFile(dir_ / "BookResource.dll", MakePack("2", {{"MODEL/134", "v2"}}));
    }
    Service().ClearRequests();
    Service().SetFixedReply("/pc/upgrade/model/", 200, "http://127.0.0.1:1/BookResource.zip");
    RunCheck();
    EXPECT_EQ(Paths(), std::vector<std::string>{"/pc/upgrade/model/"});
    Service().SetFixedReply("/pc/upgrade/model/", 0, "");
}

// A download address that redirects to itself: each request follows ten
// redirections itself, the check follows five more answers and then ends
// without touching the installation.
TEST_F(PackUpgrade, RedirectLoopEndsTheCheck) {
    tomel_test::TestServer server(true);
    server.Http().Get("/pc/upgrade/model/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(server.Url("/pack/loop"), "text/plain");
    });
    server.Http().Get("/pack/loop", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", server.Url("/pack/loop"));
    });
    server.Start();
    tomel_test::ScopedEnv base("TOMEL_SERVICE_API_BASE", server.Base());
    tomel_test::ScopedEnv ca("TOMEL_CA_BUNDLE", tomel_test::TestCa::Get().caCert);
    RunCheck();
    std::size_t loops = 0;
    for (const auto& r : server.Requests()) loops += r.target == "/pack/loop" ? 1 : 0;
    EXPECT_GT(loops, 11u);  // the check follows what a request gave up on
    EXPECT_LE(loops, 6u * 11u);
    EXPECT_EQ(Installed(), 2);
    ExpectNoLeftovers();
}

// The pack's address and a Location the transfer gave up on come from
// outside: a "|" in them is part of the address, never the start of a form
// body, so every request of the check is a GET without a body.
TEST_F(PackUpgrade, AddressesFromOutsideNeverBecomeFormBodies) {
    tomel_test::TestServer server(true);
    server.Http().Get("/pc/upgrade/model/", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(server.Url("/pack/first|form=1"), "text/plain");
    });
    const auto loop = [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", server.Url("/pack/loop|form=2"));
    };
    server.Http().Get(R"(/pack/.*)", loop);
    server.Http().Post(R"(/pack/.*)", loop);
    server.Start();
    tomel_test::ScopedEnv base("TOMEL_SERVICE_API_BASE", server.Base());
    tomel_test::ScopedEnv ca("TOMEL_CA_BUNDLE", tomel_test::TestCa::Get().caCert);
    RunCheck();
    const auto requests = server.Requests();
    std::size_t first = 0, loops = 0;
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET") << r.target;
        EXPECT_TRUE(r.body.empty()) << r.target;
        EXPECT_EQ(r.target.find("form=1&"), std::string::npos) << r.target;
        first += r.target.rfind("/pack/first", 0) == 0 ? 1 : 0;
        loops += r.target.rfind("/pack/loop", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(first, 1u);
    EXPECT_GT(loops, 10u);  // the check restarted on the Location as well
    EXPECT_EQ(Installed(), 2);
    ExpectNoLeftovers();
}

}  // namespace
}  // namespace Korvane
