// fixture-server [--port N] [--urls SITE BOOK]
// Serves the fixture novel sites on 127.0.0.1 (default port 18080, the port
// the rules file resources/sites/fixture-rules.json names). With --urls it
// prints the chapter addresses of one book, one a line, and exits (the
// benchmark hands them to curl).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FixtureSites.h"

namespace {
Korvane::fixtures::FixtureSites* g_sites = nullptr;
void OnSignal(int) {
    if (g_sites) g_sites->Stop();
}
}  // namespace

int main(int argc, char** argv) {
    int port = 18080;
    const char* urlSite = nullptr;
    const char* urlBook = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--urls") && i + 2 < argc) {
            urlSite = argv[++i];
            urlBook = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--urls SITE BOOK]\n", argv[0]);
            return 2;
        }
    }
    Korvane::fixtures::FixtureSites sites;
    if (urlSite) {
        // Addresses as the server on `port` serves them.
        std::string base = "http://127.0.0.1:" + std::to_string(port);
        auto book = sites.Book(urlSite, urlBook);
        for (const auto& ch : book.chapters) {
            std::string url = sites.ChapterUrl(urlSite, urlBook, ch.id);
            url.replace(0, sites.BaseUrl().size(), base);
            std::printf("%s\n", url.c_str());
        }
        return book.chapters.empty() ? 1 : 0;
    }
    g_sites = &sites;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("fixture sites on http://127.0.0.1:%d/ (fxgbk under /gbk/, fxutf under /utf/)\n",
                port);
    std::fflush(stdout);
    errno = 0;
    if (!sites.Run(port)) {
        const int error = errno;
        if (error == EADDRINUSE) {
            std::fprintf(stderr,
                         "fixture-server: port %d on 127.0.0.1 is in use by another program "
                         "(another fixture-server?); not started\n",
                         port);
        } else {
            std::fprintf(stderr, "fixture-server: cannot listen on 127.0.0.1:%d: %s\n", port,
                         std::strerror(error));
        }
        return 1;
    }
    return 0;
}
