// The stand-in service's limits on request bodies, measured on the wire, its
// one row per uploaded book, and tools/run.sh leaving nothing of it behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ServiceWorld.h"
#include "service/MCServiceReply.h"
#include "service/ServiceRequests.h"

extern char** environ;

namespace Korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tomel_test::U;
using tomel_test::W;

// One TLS connection to 127.0.0.1:port (the certificate is not checked: the
// connection only carries hand-made requests). Reads and writes give up
// after `timeout`.
class RawTls {
public:
    RawTls(int port, std::chrono::milliseconds timeout) {
        ::signal(SIGPIPE, SIG_IGN);
        ctx_ = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_options(ctx_, SSL_OP_IGNORE_UNEXPECTED_EOF);
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{static_cast<time_t>(timeout.count() / 1000),
                   static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        ssl_ = SSL_new(ctx_);
        SSL_set_fd(ssl_, fd_);
        connected_ = SSL_connect(ssl_) == 1;
    }
    ~RawTls() {
        if (ssl_) SSL_free(ssl_);
        if (fd_ >= 0) ::close(fd_);
        SSL_CTX_free(ctx_);
    }
    bool Connected() const { return connected_; }
    // False once the peer takes no more (closed, reset or timed out).
    bool Write(const std::string& bytes) {
        return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) ==
               static_cast<int>(bytes.size());
    }
    // Everything until the peer closes or the time-out passes; `closed` says
    // which.
    std::string ReadAll(bool* closed) {
        std::string out;
        char buffer[4096];
        for (;;) {
            const int n = SSL_read(ssl_, buffer, sizeof buffer);
            if (n > 0) {
                out.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            const int error = SSL_get_error(ssl_, n);
            const bool timedOut = (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_WANT_READ) &&
                                  (errno == EAGAIN || errno == EWOULDBLOCK);
            *closed = !timedOut;
            return out;
        }
    }

private:
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    int fd_ = -1;
    bool connected_ = false;
};

std::string StatusLine(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

class StandinLimits : public tomel_test::ServiceWorld {};

// A body the service will not take is refused from the request's head alone,
// and the connection ends, so its bytes are never read as the next request.
TEST_F(StandinLimits, RefusedBodiesAreAnsweredBeforeTheyAreSent) {
    struct Case {
        const char* what;
        std::string head;
        const char* status;
    };
    const std::string host = "Host: qelvoh\r\n";
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const Case cases[] = {
        {"100 MB on a GET",
         "GET /pc/PcInf/hotBooks HTTP/1.1\r\n" + host + "Content-Length: 104857600\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"a few bytes on a GET",
         "GET /pc/PcInf/hotBooks HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"100 MB form",
         "POST /pc/history/add HTTP/1.1\r\n" + host + form + "Content-Length: 104857600\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large"},
        {"one byte over the limit",
         "POST /pc/book/add HTTP/1.1\r\n" + host + form + "Content-Length: 1048577\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large"},
        {"100 MB waiting for 100-continue",
         "POST /pc/history/add HTTP/1.1\r\n" + host + form +
             "Content-Length: 104857600\r\nExpect: 100-continue\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large"},
        {"chunked",
         "POST /pc/book/add HTTP/1.1\r\n" + host + form + "Transfer-Encoding: chunked\r\n\r\n",
         "HTTP/1.1 411 Length Required"},
        {"length not a number",
         "POST /pc/book/add HTTP/1.1\r\n" + host + form + "Content-Length: 1e9\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawTls connection(Service().Port(), 3000ms);
        ASSERT_TRUE(connection.Connected());
        ASSERT_TRUE(connection.Write(c.head));
        bool closed = false;
        const std::string answer = connection.ReadAll(&closed);
        EXPECT_EQ(StatusLine(answer), c.status) << answer;
        EXPECT_TRUE(closed);
    }
    // A body within the limit still gets its answer on the same road.
    RawTls connection(Service().Port(), 3000ms);
    ASSERT_TRUE(connection.Connected());
    ASSERT_TRUE(connection.Write("GET /pc/PcInf/hotBooks HTTP/1.1\r\n" + host +
                                 "Content-Length: 0\r\nConnection: close\r\n\r\n"));
    bool closed = false;
    EXPECT_EQ(StatusLine(connection.ReadAll(&closed)), "HTTP/1.1 200 OK");
}

// A reading-history upload with a long introduction is taken whole; one
// past the limit is refused, and the client hears why.
TEST_F(StandinLimits, HistoryUploadsUpToTheLimit) {
    const std::string user = "long-intro-user";
    MCBookRecord book;
    book.ID = L"guid-long";
    book.SiteID = L"fxutf";
    book.SiteName = L"书海阁";
    book.StoryID = L"77";
    book.StoryName = L"长介绍";
    book.StoryAuthor = L"作者";
    std::wstring intro;
    while (intro.size() < 50000) intro += L"天地玄黄，宇宙洪荒。";
    book.StoryIntro = intro;
    const Answer taken = Fetch(AddHistoryUrl(W(user), book));
    ASSERT_TRUE(taken.ok) << taken.status << " " << taken.body;
    const Json::Value stored = Service().History(user);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["desc"].asString(), U(intro));

    while (intro.size() < 120000) intro += L"天地玄黄，宇宙洪荒。";
    book.StoryIntro = intro;
    const Answer refused = Fetch(AddHistoryUrl(W(user), book));
    EXPECT_FALSE(refused.ok);
    // The service answers 413 from the head and closes; a client still
    // sending the body may see the connection reset before the answer.
    EXPECT_TRUE(refused.status == 413 || refused.status == 0) << refused.status;
    EXPECT_EQ(Service().History(user)[0]["desc"].asString(), U(intro.substr(0, 50000)));
}

// ---- The stand-in as a program --------------------------------------------

std::string Binary(const char* relative) {
    return std::string(TOMEL_BINARY_DIR) + relative;
}

// Starts `argv` in a process group of its own with standard output to
// `out` (when given); returns its id.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out,
            const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment(env);
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& given : env) replaced = replaced || given.rfind(name, 0) == 0;
        if (!replaced) environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return rc == 0 ? pid : -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The peak resident size of a process in KiB (VmHWM).
long PeakKib(pid_t pid) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int WaitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/tomel-limits-XXXXXX";
        path_ = mkdtemp(name) ? name : "";
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A refused 100 MB upload, sent in full, costs the service nothing: its
// bytes are never read into memory.
TEST(StandinProgramLimits, RefusedUploadsDoNotGrowTheProcess) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string out = folder.Path() + "/settings.txt";
    const pid_t pid = Spawn(
        {Binary("/tools/standin-service/standin-service"), "--folder", folder.Path() + "/state"},
        out);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(out).find("ready\n") != std::string::npos; }, 20s));
    const std::string settings = ReadFile(out);
    const auto at = settings.find("TOMEL_SERVICE_API_BASE=https://127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << settings;
    const int port = std::stoi(settings.substr(at + 41));
    const long before = PeakKib(pid);
    ASSERT_GT(before, 0);
    const std::string chunk(1 << 20, 'a');
    for (int round = 0; round < 3; ++round) {
        RawTls connection(port, 2000ms);
        ASSERT_TRUE(connection.Connected());
        connection.Write(
            "POST /pc/history/add HTTP/1.1\r\nHost: qelvoh\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: 104857600\r\n\r\n");
        for (int mib = 0; mib < 100 && connection.Write(chunk); ++mib) {
        }
    }
    EXPECT_LT(PeakKib(pid) - before, 20 * 1024) << "KiB before: " << before;
    kill(pid, SIGTERM);
    const int status = WaitExit(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A port that a server listens on is refused to the next, plainly: two
// runs on one machine would otherwise share it, and the kernel would split
// one run's requests between the two servers.
TEST(ServerPorts, APortInUseIsAnErrorSaidPlainly) {
    standin::StandinService first;
    ASSERT_TRUE(first.Start());
    const std::string port = std::to_string(first.Port());

    standin::StandinService second;
    EXPECT_FALSE(second.Start(first.Port()));
    EXPECT_EQ(second.StartError(), "port " + port + " on 127.0.0.1 is in use by another program");

    struct Case {
        const char* program;
        const char* arguments;
        const char* said;
    } const cases[] = {
        {"/tools/standin-service/standin-service", " --page-port ", "is in use"},
        {"/tools/fixture-server/fixture-server", " --port ", "is in use"},
    };
    for (const Case& c : cases) {
        // A server that took the port would run on: `timeout` ends it.
        const std::string command =
            "timeout 20 '" + Binary(c.program) + "'" + c.arguments + port + " 2>&1 >/dev/null";
        std::string said;
        int status = -1;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
            status = pclose(pipe);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.program << ": " << status;
        EXPECT_NE(said.find(port + " on 127.0.0.1 " + c.said), std::string::npos)
            << c.program << ": " << said;
    }
}

// tools/run.sh over stand-ins of the programs it starts (the real stand-in
// service among them): once it ends, normally or by Ctrl-C, the stand-in's
// folder with the test CA's private key is gone from the temporary folder.
TEST(RunScript, LeavesNoStandinFolderBehind) {
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "interrupted" : "program ended");
        TempFolder top;
        ASSERT_FALSE(top.Path().empty());
        const fs::path root = top.Path();
        for (const char* folder : {"tools", "build/bin", "build/tools/fixture-server",
                                   "build/tools/standin-service", "tmp"}) {
            fs::create_directories(root / folder);
        }
        fs::copy_file(fs::path(TOMEL_SOURCE_DIR) / "tools/run.sh", root / "tools/run.sh");
        auto script = [&](const char* path, const std::string& text) {
            std::ofstream(root / path) << "#!/bin/sh\n" << text << "\n";
            fs::permissions(root / path, fs::perms::owner_all);
        };
        script("tools/deps.sh", "exit 0");
        script("tools/build.sh", "exit 0");
        script("build/tools/fixture-server/fixture-server", "exec sleep 60");
        // The program reports the CA it was pointed at, then ends or waits.
        script("build/bin/tomel", std::string("cat \"$TOMEL_CA_BUNDLE\" > \"$CA_COPY\"\n") +
                                      (interrupted ? "exec sleep 60" : "exit 3"));
        fs::create_symlink(Binary("/tools/standin-service/standin-service"),
                           root / "build/tools/standin-service/standin-service");
        const std::string caCopy = top.Path() + "/ca-copy.pem";
        const pid_t pid = Spawn({"/bin/bash", (root / "tools/run.sh").string()}, "/dev/null",
                                {"TMPDIR=" + (root / "tmp").string(), "CA_COPY=" + caCopy});
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFor(
            [&] { return ReadFile(caCopy).find("BEGIN CERTIFICATE") != std::string::npos; }, 30s));
        if (interrupted) kill(-pid, SIGINT);
        const int status = WaitExit(pid);
        if (!interrupted) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        }
        EXPECT_TRUE(fs::is_empty(root / "tmp"))
            << fs::directory_iterator(root / "tmp")->path().string();
    }
}

// ---- Uploaded books -------------------------------------------------------

class StandinBooks : public tomel_test::ServiceWorld {};

// A book is kept in one row: a second upload of it (the same name, author
// and site name) replaces the record of the first where it stands, so the
// lists name it once; another author or another site is another book.
TEST_F(StandinBooks, AnUploadOfABookKeptUpdatesItsRow) {
    MCBookRecord book;
    book.SiteID = L"fxgbk";
    book.SiteName = L"书海阁";
    book.StoryName = L"一书一行";
    book.StoryAuthor = L"甲";
    book.StoryLastInfo = L"第一章";
    MCBookRecord otherAuthor = book;
    otherAuthor.StoryAuthor = L"乙";
    MCBookRecord otherSite = book;
    otherSite.SiteID = L"fxutf";
    otherSite.SiteName = L"阅文小站";
    MCBookRecord again = book;
    again.StoryLastInfo = L"第二章";
    for (const MCBookRecord& b : {book, otherAuthor, otherSite, again}) {
        const Answer a = Fetch(AddBookUrl(b));
        ASSERT_TRUE(a.ok) << a.status << " " << a.body;
    }

    std::vector<std::string> kept;
    for (const Json::Value& b : Service().UploadedBooks()) {
        if (b["book_name"].asString() != "一书一行") continue;
        kept.push_back(b["author"].asString() + " " + b["sitename"].asString() + " " +
                       b["last_chapter_title"].asString());
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"甲 书海阁 第二章", "乙 书海阁 第一章",
                                              "甲 阅文小站 第一章"}));
    MCServiceReply hot;
    ASSERT_TRUE(hot.Parse(Fetch(HotBooksUrl()).body));
    const auto books = ReadHotBooks(hot);
    EXPECT_EQ(std::count_if(books.begin(), books.end(),
                            [](const MCHotBook& b) { return b.Title == L"一书一行"; }),
              3);
}

// A file kept from before that holds a book in more rows (uploads of it
// were once all kept) names it once from the start: its newest row stays.
TEST(StandinBooksFile, RowsOfOneBookFromBeforeBecomeOne) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder.Path() + "/standin.sqlite").c_str(), &db), SQLITE_OK);
        const char* sql =
            "CREATE TABLE books(seq INTEGER PRIMARY KEY, record TEXT);"
            "INSERT INTO books(record) VALUES"
            R"(('{"book_name":"旧书","author":"甲","sitename":"书海阁","intro":"1"}'),)"
            R"(('{"book_name":"旧书","author":"甲","sitename":"阅文小站","intro":"2"}'),)"
            R"(('{"book_name":"旧书","author":"甲","sitename":"书海阁","intro":"3"}'),)"
            R"(('{"book_name":"新书","author":"乙","sitename":"书海阁","intro":"4"}'),)"
            R"(('{"book_name":"旧书","author":"甲","sitename":"书海阁","intro":"5"}');)";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    standin::StandinOptions options;
    options.folder = folder.Path();
    standin::StandinService service(options);
    ASSERT_TRUE(service.Start());
    std::vector<std::string> intros;
    for (const Json::Value& b : service.UploadedBooks()) intros.push_back(b["intro"].asString());
    EXPECT_EQ(intros, (std::vector<std::string>{"2", "4", "5"}));
}

}  // namespace
}  // namespace Korvane
