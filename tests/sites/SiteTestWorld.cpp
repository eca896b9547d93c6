#include "SiteTestWorld.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Strings.h"
#include "base/http/MCWinHttpManager.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "sites/MCSiteManager.h"
#include "sites/PendingRequest.h"

namespace Korvane::testing {

namespace fs = std::filesystem;

std::wstring W(const std::string& utf8) {
    return Utf8StringToWide(utf8);
}
std::string U(const std::wstring& wide) {
    return WideToUtf8(wide);
}

MCSiteRule ToSiteRule(const fixtures::FixtureRule& rule) {
    MCSiteRule out;
    for (const auto& [name, value] : rule) {
        if (std::wstring* field = out.Field(W(name))) *field = W(value);
    }
    return out;
}

MCSiteRule FixtureRule(const std::string& siteId) {
    for (const auto& rule : World().sites.Rules()) {
        if (rule.at("SiteID") == siteId) return ToSiteRule(rule);
    }
    return {};
}

namespace {

// The world lives to the end of the process, and so would the sites' server
// threads. Requests that a test gave up may still be on their way when the
// program returns from its tests; a server thread parsing one while exit
// destroys the HTTP library's statics reads freed memory. So at the end of
// the tests the requests are stopped and waited for, then the server.
class EndTheWorldWithTheTests : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        RequestManager().Shutdown();
        World().sites.Stop();
    }
};

}  // namespace

SiteTestWorld& World() {
    static SiteTestWorld* world = [] {
        auto* w = new SiteTestWorld;
        char tmpl[] = "/tmp/tomel-sites-XXXXXX";
        static std::string root = mkdtemp(tmpl);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(root, ec);
        });
        w->dataDir = root + "/data";
        fs::create_directories(w->dataDir);
        fs::create_directories(root + "/run");
        setenv("TOMEL_DATA_DIR", w->dataDir.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        w->downloadDir = W(w->dataDir) + L"/Book/";
        w->sites.Start();
        std::string db = w->dataDir + "/idata.dll";
        w->dbPath = W(db);
        fixtures::FixtureSites::WriteSiteTable(db, w->sites.Rules());
        MCBookDataBase& base = MCBookDataBase::Instance();
        base.Open(w->dbPath);
        base.EnsureTables();
        MCSiteManager::Instance().LoadRules();
        ::testing::UnitTest::GetInstance()->listeners().Append(new EndTheWorldWithTheTests);
        return w;
    }();
    return *world;
}

void SiteTestWorld::Reset() {
    MCBookDataBase::Instance().ExecSQL(L"delete from Book; delete from Chapter;");
    std::error_code ec;
    fs::remove_all(U(downloadDir), ec);
    sites.ClearFailures();
    sites.ResetCatalogue();
    sites.SetDelayMs(0);
    sites.ReleaseReplies();
    sites.ResetStats();
}

std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

std::string AnsiFileAsUtf8(const std::wstring& path) {
    std::string cmd = "iconv -f GB18030 -t UTF-8 '" + U(path) + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    int rc = pclose(pipe);
    return rc == 0 ? out : "<iconv failed>";
}

std::string HttpGet(const std::string& url) {
    // url = http://127.0.0.1:port/path
    auto slash = url.find('/', 7);
    httplib::Client client(url.substr(0, slash));
    auto res = client.Get(url.substr(slash).c_str());
    return res ? res->body : std::string();
}

}  // namespace Korvane::testing
