// The update check against the stand-in service: which replies offer a
// program update and of which kind, and the site database downloaded,
// verified, installed over the template and taken into the user's
// database by the main program's "-convertdb" run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "PackFiles.h"
#include "ServiceWorld.h"
#include "UpdateReply.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "database/MCSettings.h"
#include "database/MCSqlite.h"
#include "database/RowReading.h"
#include "database/StatementHelpers.h"
#include "platform/core/IniFile.h"
#include "platform/core/Process.h"
#include "service/update/ZRSoftUpdateCheker.h"

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using standin::StandinRelease;
using standin::StandinUpdate;
using tomel_test::W;

struct Call {
    int kind = -1;  // -1: OnNoUpdate
    std::wstring text;
    MCUpdateInfo info;
};

class Recorder : public ISoftUpdateCheker {
public:
    void OnNoUpdate() override {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.push_back(Call{});
    }
    void OnUpdate(int kind, const std::wstring& text, const MCUpdateInfo& info) override {
        std::lock_guard<std::mutex> guard(lock_);
        calls_.push_back(Call{kind, text, info});
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> guard(lock_);
        return calls_;
    }

private:
    std::mutex lock_;
    std::vector<Call> calls_;
};

// A checker whose user database has a fixed site-database version.
class TestChecker : public ZRSoftUpdateCheker {
public:
    TestChecker(const fs::path& templatePath, const fs::path& dataFolder, int userVersion)
        : ZRSoftUpdateCheker(W(templatePath.string()), W(dataFolder.string())),
          userVersion_(userVersion) {}

protected:
    int GetUserDatabaseVersion() override { return userVersion_; }

private:
    int userVersion_;
};

bool WaitIdle(ZRSoftUpdateCheker& checker) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (checker.IsRunning() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !checker.IsRunning();
}

class UpdateCheckerTest : public tomel_test::ServiceWorld {
protected:
    void SetUp() override {
        char name[] = "/tmp/tomel-update-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        fs::create_directories(dir_ / "program");
        fs::create_directories(dir_ / "data");
        tomel_test::WriteFile(dir_ / "program" / "idata.dll", "old template");
        platform::IniDeleteKey(GetSettingsIniPath(), L"General", L"IgnoreVersions");
        Service().ClearRequests();
    }
    void TearDown() override {
        Service().SetUpdateReply("[General]\r\nVersion=\r\n");
        Service().SetFixedReply("/update/sitedb.zip", 0, "");
        fs::remove_all(dir_);
    }
    // One check of the program (and then the site database).
    std::vector<Call> CheckProgram(const StandinUpdate& update, const std::wstring& version,
                                   bool beta = false, int userDbVersion = 100) {
        Service().SetUpdateReply(standin::UpdateReplyText(update));
        TestChecker checker(dir_ / "program" / "idata.dll", dir_ / "data", userDbVersion);
        Recorder recorder;
        checker.SetListener(&recorder);
        checker.SetProgramVersion(version);
        checker.CheckUpdate(beta);
        EXPECT_TRUE(WaitIdle(checker));
        return recorder.Calls();
    }
    std::vector<Call> CheckDatabase(const StandinUpdate& update, int userDbVersion) {
        Service().SetUpdateReply(standin::UpdateReplyText(update));
        TestChecker checker(dir_ / "program" / "idata.dll", dir_ / "data", userDbVersion);
        Recorder recorder;
        checker.SetListener(&recorder);
        checker.CheckSiteDbUpdate();
        EXPECT_TRUE(WaitIdle(checker));
        return recorder.Calls();
    }
    bool Downloaded() {
        for (const auto& r : Service().Requests()) {
            if (r.path == "/update/sitedb.zip") return true;
        }
        return false;
    }

    fs::path dir_;
};

StandinRelease Release(const std::string& version, int mode = 1) {
    StandinRelease r;
    r.version = version;
    r.updateMode = mode;
    r.date = "2026-12-01";
    r.downsite = "  https://example.com/tomel-" + version + ".tar.gz \t";
    r.server = {"main=https://example.com"};
    r.readme = {"修复书架排序", "新的阅读主题=1"};
    return r;
}

TEST_F(UpdateCheckerTest, WhichRepliesOfferAProgramUpdate) {
    const std::wstring program = L"2.59.0.199";
    struct Case {
        const char* name;
        StandinRelease release;
        int kind;  // -1: no update
    };
    StandinRelease noServer = Release("2.100.0.0");
    noServer.server.clear();
    StandinRelease fromSite = Release("2.100.0.0");
    fromSite.fromSite = 1;
    StandinRelease permitted = Release("2.100.0.0");
    permitted.permitVersion = "2.59";
    StandinRelease forced = Release("2.100.0.0");
    forced.permitVersion = "2.60";
    const Case cases[] = {
        {"newer by its numbers", Release("2.100.0.0"), kUpdateOffered},
        {"older", Release("2.58.9.0"), -1},
        {"equal", Release("2.59.0.199"), -1},
        {"equal, mode 0", Release("2.59.0.199", 0), -1},
        {"older, mode 0", Release("2.58.0.0", 0), kUpdateOffered},
        {"no server entry", noServer, -1},
        {"from the site", fromSite, kUpdateDownload},
        {"still permitted", permitted, kUpdateOffered},
        {"below permitversion", forced, kUpdateDownload},
        {"empty version", Release(""), -1},
    };
    for (const Case& c : cases) {
        StandinUpdate update;
        update.release = c.release;
        const std::vector<Call> calls = CheckProgram(update, program);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].kind, c.kind) << c.name;
        if (c.kind == kUpdateDownload) {
            EXPECT_EQ(calls[0].text, L"https://example.com/tomel-2.100.0.0.tar.gz") << c.name;
            EXPECT_EQ(calls[0].info.fromSite, 1) << c.name;
        }
    }
}

TEST_F(UpdateCheckerTest, AnOfferCarriesItsNotesAndTheCheckTime) {
    MCSettings::SetLastCheckUpdateDate(0);
    StandinUpdate update;
    update.release = Release("2.100.0.0");
    const std::vector<Call> calls = CheckProgram(update, L"2.59.0.199");
    ASSERT_EQ(calls.size(), 1u);
    const MCUpdateInfo& info = calls[0].info;
    EXPECT_EQ(info.Version, L"2.100.0.0");
    EXPECT_EQ(info.date, L"2026-12-01");
    EXPECT_EQ(info.readme, L"      修复书架排序\r\n      新的阅读主题\r\n");
    EXPECT_EQ(info.fromSite, 0);
    EXPECT_FALSE(info.beta);
    EXPECT_GT(MCSettings::GetLastCheckUpdateDate(), 1700000000);
    // The request names the program's version and carries the host tag.
    bool asked = false;
    for (const auto& r : Service().Requests()) {
        if (r.path == "/pc/upgrade/pc/") {
            asked = true;
            EXPECT_NE(r.target.find("v=2.59.0.199"), std::string::npos);
        }
    }
    EXPECT_TRUE(asked);
}

TEST_F(UpdateCheckerTest, AnIgnoredVersionIsNeverOffered) {
    AddIgnoredVersion(L"2.100.0.0");
    for (bool fromSite : {false, true}) {
        StandinUpdate update;
        update.release = Release("2.100.0.0");
        update.release.fromSite = fromSite ? 1 : 0;
        const std::vector<Call> calls = CheckProgram(update, L"2.59.0.199");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, -1) << fromSite;
    }
}

TEST_F(UpdateCheckerTest, TheTestBuildReadsItsOwnSections) {
    StandinUpdate releaseOnly;
    releaseOnly.release = Release("2.100.0.0");
    std::vector<Call> calls = CheckProgram(releaseOnly, L"2.59.0.199", true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, -1);

    StandinUpdate withBeta;
    withBeta.release = Release("2.59.0.199");
    withBeta.hasBeta = true;
    withBeta.beta = Release("2.61.0.5");
    calls = CheckProgram(withBeta, L"2.59.0.199", true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, kUpdateOffered);
    EXPECT_EQ(calls[0].info.Version, L"2.61.0.5");
    EXPECT_TRUE(calls[0].info.beta);
}

// ---------------------------------------------------------------------------
// Site database
// ---------------------------------------------------------------------------
TEST_F(UpdateCheckerTest, ADatabaseWithAWrongDigestInstallsNothing) {
    const std::string database = "SQLite format 3 new rules";
    StandinUpdate update;
    update.dbVersion = 101;
    update.dbMd5 = standin::Md5Hex("something else");
    update.dbUrl =
        standin::ServeSiteDatabase(Service(), tomel_test::MakeZip({{"idata.dll", database}}));
    const std::vector<Call> calls = CheckDatabase(update, 100);
    EXPECT_TRUE(Downloaded());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(tomel_test::ReadFile(dir_ / "program" / "idata.dll"), "old template");
    EXPECT_FALSE(fs::exists(dir_ / "data" / "update"));
}

TEST_F(UpdateCheckerTest, AnArchiveEntryLeavingTheUpdateFolderIsRefused) {
    const std::string database = "SQLite format 3 new rules";
    StandinUpdate update;
    update.dbVersion = 101;
    update.dbMd5 = standin::Md5Hex(database);
    update.dbUrl = standin::ServeSiteDatabase(
        Service(), tomel_test::MakeZip({{"../../escaped.db", database}, {"idata.dll", database}}));
    const std::vector<Call> calls = CheckDatabase(update, 100);
    EXPECT_TRUE(Downloaded());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(tomel_test::ReadFile(dir_ / "program" / "idata.dll"), "old template");
    EXPECT_FALSE(fs::exists(dir_ / "escaped.db"));
    EXPECT_FALSE(fs::exists(dir_ / "data" / "escaped.db"));
    EXPECT_FALSE(fs::exists(dir_ / "data" / "update"));
}

TEST_F(UpdateCheckerTest, ADatabaseNoNewerThanTheUsersIsNotFetched) {
    StandinUpdate update;
    update.dbVersion = 100;
    update.dbMd5 = standin::Md5Hex("x");
    update.dbUrl = standin::ServeSiteDatabase(Service(), tomel_test::MakeZip({{"idata.dll", "x"}}));
    EXPECT_TRUE(CheckDatabase(update, 100).empty());
    EXPECT_FALSE(Downloaded());
}

int ReadVersion(const fs::path& database) {
    MCSqlite db;
    if (!db.OpenReadOnly(W(database.string()))) return -1;
    return dbrow::ParseInt32(
        dbstmt::SelectValue(db, L"select ParamValue from HTMLParam where ParamName=:ParamName",
                            {{L":ParamName", L"Version"}}, L"ParamValue"));
}

std::wstring FirstSiteName(const fs::path& database) {
    MCSqlite db;
    if (!db.OpenReadOnly(W(database.string()))) return L"<none>";
    return dbstmt::SelectValue(db, L"select SiteName from Site order by rowid limit 1", {},
                               L"SiteName");
}

// The whole road of a new site database: the checker verifies and installs
// it over the program folder's template, and the main program started with
// "-convertdb" (as the listener does) brings the user's database up to it.
TEST_F(UpdateCheckerTest, AGoodDatabaseIsInstalledAndTakenUpByConvertDb) {
    const fs::path installed = fs::path(TOMEL_PROGRAM).parent_path() / "idata.dll";
    ASSERT_TRUE(fs::exists(installed));
    // The program folder of this test: the main program and its template.
    fs::copy_file(TOMEL_PROGRAM, dir_ / "program" / "tomel");
    fs::copy_file(installed, dir_ / "program" / "idata.dll", fs::copy_options::overwrite_existing);
    const int version = ReadVersion(installed);
    ASSERT_GT(version, 0);
    // The user's database as the old template made it.
    const fs::path data = dir_ / "userdata";
    fs::create_directories(data);
    fs::copy_file(installed, data / "idata.dll");
    // The new site database: one version up, with changed rules.
    const fs::path fresh = dir_ / "fresh.db";
    fs::copy_file(installed, fresh);
    {
        MCSqlite db;
        ASSERT_TRUE(db.Open(W(fresh.string())));
        ASSERT_NE(db.ExecSQL(L"update HTMLParam set ParamValue='" + std::to_wstring(version + 1) +
                             L"' where ParamName='Version';"),
                  -1);
        ASSERT_NE(
            db.ExecSQL(
                L"update Site set SiteName='新规则站' where rowid=(select min(rowid) from Site);"),
            -1);
    }
    const std::string bytes = tomel_test::ReadFile(fresh);
    StandinUpdate update;
    update.dbVersion = version + 1;
    update.dbMd5 = standin::Md5Hex(bytes);
    for (char& c : update.dbMd5) c = static_cast<char>(std::toupper(c));  // any case
    update.dbUrl =
        standin::ServeSiteDatabase(Service(), tomel_test::MakeZip({{"idata.dll", bytes}}));

    const std::vector<Call> calls = CheckDatabase(update, version);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, kUpdateSiteDatabase);
    EXPECT_EQ(tomel_test::ReadFile(dir_ / "program" / "idata.dll"), bytes);
    EXPECT_FALSE(fs::exists(dir_ / "data" / "update"));
    for (const auto& entry : fs::directory_iterator(dir_ / "program")) {
        EXPECT_EQ(entry.path().filename().string().rfind(".idata~", 0), std::string::npos);
    }
    // The archive download carries no host tag.
    for (const auto& r : Service().Requests()) {
        if (r.path == "/update/sitedb.zip") {
            EXPECT_EQ(r.host.find("qelvoh"), std::string::npos);
        }
    }

    // The listener's restart of the main program.
    ASSERT_EQ(ReadVersion(data / "idata.dll"), version);
    const std::string oldData = getenv("TOMEL_DATA_DIR");
    setenv("TOMEL_DATA_DIR", data.c_str(), 1);
    platform::ChildProcess child;
    const bool started =
        platform::StartProcess(W((dir_ / "program" / "tomel").string()), {L"-convertdb"}, &child);
    setenv("TOMEL_DATA_DIR", oldData.c_str(), 1);
    ASSERT_TRUE(started);
    ASSERT_TRUE(child.Wait(60000));
    EXPECT_EQ(ReadVersion(data / "idata.dll"), version + 1);
    EXPECT_EQ(FirstSiteName(data / "idata.dll"), L"新规则站");
}

}  // namespace
}  // namespace Korvane
