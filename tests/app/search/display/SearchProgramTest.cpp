// "tomel -search=天涯明月" run as a user runs it, against the fixture sites
// and three sites that go wrong (one answers 404, one never answers, one
// has a broken rule): the sites receive the search requests, every site
// reports, the search ends and the result rows show (a screenshot kept).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FixtureSites.h"
#include "StandinService.h"
#include "platform/gui/WindowLink.h"
#include "shared/link/MCLinkNames.h"
#include "support/Programs.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using tomel_test::ReadFile;

// A port that takes connections and never answers: the kernel completes
// them into the listen queue, nobody accepts.
class MuteServer {
public:
    MuteServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~MuteServer() {
        if (fd_ >= 0) close(fd_);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The main program with an environment of the test's making.
class Program : public tomel_test::SpawnedProgram {
public:
    Program(const std::vector<std::string>& arguments, const fs::path& errors,
            const std::vector<std::string>& environment)
        : SpawnedProgram(TOMEL_PROGRAM, arguments, errors, environment) {}
};

int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

TEST(SearchProgramTest, ASearchGivenAtStartReachesEverySiteAndShowsItsRows) {
    std::string made = (fs::temp_directory_path() / "tomel-search-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    const fs::path folder = made;
    const fs::path data = folder / "data";
    const fs::path run = folder / "run";
    fs::create_directories(data);
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);

    fixtures::FixtureSites sites;
    ASSERT_TRUE(sites.Start());
    MuteServer mute;
    ASSERT_NE(mute.Port(), 0);
    standin::StandinService service;
    ASSERT_TRUE(service.Start());

    // The installation's template with the sites of this test: the two
    // fixture sites and three copies of the UTF-8 one that go wrong.
    fs::copy_file(fs::path(TOMEL_BINARY_DIR) / "bin" / "idata.dll", data / "idata.dll");
    std::vector<fixtures::FixtureRule> rules = sites.Rules();
    fixtures::FixtureRule utf;
    for (const auto& rule : rules) {
        if (rule.at("SiteID") == fixtures::FixtureSites::kUtfSite) utf = rule;
    }
    ASSERT_FALSE(utf.empty());
    fixtures::FixtureRule missing = utf;
    missing["SiteID"] = "fx404";
    missing["SiteName"] = "失联书屋";
    missing["SiteSearchURL"] = sites.BaseUrl() + "/gone/s?{searchtype}=%s";
    fixtures::FixtureRule silent = utf;
    silent["SiteID"] = "fxmute";
    silent["SiteName"] = "静默书院";
    silent["SiteSearchURL"] =
        "http://127.0.0.1:" + std::to_string(mute.Port()) + "/s?{searchtype}=%s";
    fixtures::FixtureRule broken = utf;
    broken["SiteID"] = "fxbroken";
    broken["SiteName"] = "残缺书斋";
    // Its single hit comes as the book's page: the title rule is read.
    broken["ArticleName"] = "<a href=\"[^\"]*\">((.*?)</a>";
    broken["ArticleTitle"] = "<h2 class=\"t\">((.*?)</h2>";
    for (const auto& rule : {missing, silent, broken}) rules.push_back(rule);
    ASSERT_TRUE(fixtures::FixtureSites::WriteSiteTable((data / "idata.dll").string(), rules));

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("TOMEL_DATA_DIR=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) {
            continue;
        }
        environment.push_back(entry);
    }
    environment.push_back("TOMEL_DATA_DIR=" + data.string());
    environment.push_back("XDG_RUNTIME_DIR=" + run.string());
    environment.push_back("TOMEL_TRACE=1");
    for (const auto& [name, value] : service.ClientEnvironment()) {
        environment.push_back(name + "=" + value);
    }

    const fs::path errors = folder / "tomel.txt";
    Program program({"-search=天涯明月"}, errors, environment);
    ASSERT_TRUE(program.Started());
    // Each of the five sites reports, the slow one after its time-out.
    ASSERT_TRUE(program.WaitWhileRunning(
        [&] { return ReadFile(errors).find("search finished") != std::string::npos; }, 120))
        << program.Report(errors);
    const std::string trace = ReadFile(errors);
    EXPECT_EQ(Count(trace, "site searched: "), 5) << trace;
    for (const char* name : {"书海阁", "阅文小站", "失联书屋", "静默书院", "残缺书斋"}) {
        EXPECT_NE(trace.find(std::string("site searched: ") + name), std::string::npos) << name;
    }
    // One book, found on both working sites.
    EXPECT_NE(trace.find("search finished: 1 books, 2 rows"), std::string::npos) << trace;
    // The sites received the keyword (percent-encoded UTF-8 or GBK); the
    // broken site asks the UTF-8 site's address.
    EXPECT_EQ(sites.CountRequests("/utf/s?title=%E5%A4%A9%E6%B6%AF%E6%98%8E%E6%9C%88"), 2);
    EXPECT_EQ(sites.CountRequests("/gbk/search.php?type=articlename&q="), 1);
    EXPECT_EQ(sites.CountRequests("/gone/s?title="), 1);

    // The rows on the screen.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    fs::create_directories(TOMEL_ARTEFACTS_DIR);
    const std::string shot = std::string(TOMEL_ARTEFACTS_DIR) + "/search-program.png";
    EXPECT_EQ(std::system(("import -window root '" + shot + "' 2>&1").c_str()), 0);

    // The program's windows are found in its runtime folder.
    const std::string runtime =
        std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    platform::RemoteWindow window;
    const bool found = window.Connect(kMainWindowClass);
    const bool posted = found && window.Post(platform::WM_CLOSE, 0, 0);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_TRUE(posted);
    EXPECT_EQ(program.Wait(30), 0) << ReadFile(errors);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace Korvane
