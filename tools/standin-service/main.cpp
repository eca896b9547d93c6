// standin-service [--port N] [--page-port N] [--folder DIR]
//                 [--pack FILE --pack-version N] [--user ID KEY NAME]
//                 [--update-reply FILE] [--site-db ARCHIVE] [--demo]
//                 [--request-log FILE] [--state FILE]
// Serves the stand-in web service on 127.0.0.1 until interrupted. It prints
// the CA certificate to trust and the environment that points the programs
// at it, one "NAME=value" a line, then "ready". With --demo it holds the
// demonstration account and its books (the fixture site "fxgbk" is then the
// programs' default site, whose books the rankings open) and prints its name
// and password first. With
// --request-log it writes, when it stops, one line per request it answered:
// method, status, target and form body, separated by blanks. With --state it
// keeps the accounts' categories, shelves, reading histories and reading
// settings in FILE across its runs (read at the start, after the
// demonstration's rows, whose place it takes; written after every change; a
// file it cannot read, or that is broken and cannot be copied, is left as it
// is, which it says once on its error output).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "DemoAccount.h"
#include "StandinService.h"
#include "UpdateReply.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    using Korvane::standin::StandinService;
    Korvane::standin::StandinOptions options;
    int port = 0;
    int pagePort = 0;
    std::string packFile;
    int packVersion = 0;
    std::vector<Korvane::standin::StandinUser> users;
    std::string updateReplyFile;
    std::string siteDbFile;
    bool demo = false;
    std::string requestLog;
    std::string stateFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (a == "--page-port" && i + 1 < argc) {
            pagePort = std::atoi(argv[++i]);
        } else if (a == "--folder" && i + 1 < argc) {
            options.folder = argv[++i];
        } else if (a == "--pack" && i + 1 < argc) {
            packFile = argv[++i];
        } else if (a == "--pack-version" && i + 1 < argc) {
            packVersion = std::atoi(argv[++i]);
        } else if (a == "--update-reply" && i + 1 < argc) {
            updateReplyFile = argv[++i];
        } else if (a == "--site-db" && i + 1 < argc) {
            siteDbFile = argv[++i];
        } else if (a == "--request-log" && i + 1 < argc) {
            requestLog = argv[++i];
        } else if (a == "--state" && i + 1 < argc) {
            stateFile = argv[++i];
        } else if (a == "--demo") {
            demo = true;
            options.defaultSite = Korvane::standin::kDemoDefaultSite;
        } else if (a == "--user" && i + 3 < argc) {
            Korvane::standin::StandinUser user;
            user.id = argv[++i];
            user.loginKey = argv[++i];
            user.name = argv[++i];
            users.push_back(user);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--page-port N] [--folder DIR] [--pack FILE "
                         "--pack-version N] [--user ID KEY NAME] [--update-reply FILE] "
                         "[--site-db ARCHIVE] [--demo] [--request-log FILE] [--state FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    StandinService service(options);
    if (!service.Start(port, pagePort)) {
        const std::string why = service.StartError();
        std::fprintf(stderr, "standin-service: cannot start (ports %d, %d)%s%s\n", port, pagePort,
                     why.empty() ? "" : ": ", why.c_str());
        return 1;
    }
    for (const auto& user : users) service.AddUser(user);
    if (demo) {
        Korvane::standin::AddDemoAccount(service);
        Korvane::standin::AddDemoBooks(service);
        const auto user = Korvane::standin::DemoUser();
        std::printf("Demo account: %s, password %s\n", user.name.c_str(), user.password.c_str());
    }
    if (!stateFile.empty()) {
        const std::string note = service.KeepAccountsIn(stateFile);
        if (!note.empty()) std::fprintf(stderr, "standin-service: %s\n", note.c_str());
    }
    if (!packFile.empty()) {
        std::ifstream in(packFile, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "standin-service: cannot read %s\n", packFile.c_str());
            return 1;
        }
        service.SetResourcePack(packVersion, bytes.str());
    }
    // The update reply as given; the site database's archive is served at
    // the address the reply's "dburl" should name (printed below).
    if (!updateReplyFile.empty() || !siteDbFile.empty()) {
        std::string reply, archive;
        for (const auto& [file, bytes] :
             {std::pair{&updateReplyFile, &reply}, std::pair{&siteDbFile, &archive}}) {
            if (file->empty()) continue;
            std::ifstream in(*file, std::ios::binary);
            std::stringstream read;
            read << in.rdbuf();
            if (!in) {
                std::fprintf(stderr, "standin-service: cannot read %s\n", file->c_str());
                return 1;
            }
            *bytes = read.str();
        }
        if (!reply.empty()) service.SetUpdateReply(reply);
        if (!archive.empty()) {
            std::printf("site database archive: %s\n",
                        Korvane::standin::ServeSiteDatabase(service, archive).c_str());
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("CA certificate: %s\n", service.CaCertPath().c_str());
    for (const auto& [name, value] : service.ClientEnvironment()) {
        std::printf("%s=%s\n", name.c_str(), value.c_str());
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    service.Stop();
    if (!requestLog.empty()) {
        std::ofstream log(requestLog, std::ios::binary | std::ios::trunc);
        for (const auto& r : service.Requests()) {
            log << r.method << ' ' << r.status << ' ' << r.target << ' ' << r.body << '\n';
        }
    }
    return 0;
}
