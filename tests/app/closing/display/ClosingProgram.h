// The program "tomel" as the closing tests start it: a shelf book, the
// program's environment pointed at the test's own service, and its main
// window as the X server shows it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/MCBookDataBase.h"
#include "support/WindowSearch.h"

extern char** environ;

namespace Korvane::closingtest {

inline MCBookRecord ShelfBook(const std::wstring& siteId, const std::wstring& storyId) {
    MCBookRecord book;
    book.ID = L"guid-" + storyId;
    book.SiteID = siteId;
    book.SiteName = L"阅文小站";
    book.StoryID = storyId;
    book.StoryName = L"书" + storyId;
    book.StoryAuthor = L"作者";
    book.InShelf = true;
    book.InHistory = true;
    return book;
}

// The test's environment for the program with `settings` (NAME to value) in
// place of the service's, and the sanitizers' settings of tools/test.sh
// --sanitize where the test was started without them: a report must end the
// program with a failing status, and only the system libraries'
// process-wide caches are left out of the leak report.
inline std::vector<std::string> ProgramEnvironment(
    const std::map<std::string, std::string>& settings) {
    std::vector<std::string> out;
    const std::vector<std::string> replaced = {"TOMEL_SERVICE_API_BASE=", "TOMEL_ACCOUNT_BASE=",
                                               "TOMEL_ACCOUNT_SCHEME=", "TOMEL_PRODUCT_SITE="};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool ours = false;
        for (const std::string& name : replaced) ours = ours || entry.rfind(name, 0) == 0;
        for (const auto& [name, value] : settings) ours = ours || entry.rfind(name + "=", 0) == 0;
        if (!ours) out.push_back(entry);
    }
    for (const auto& [name, value] : settings) out.push_back(name + "=" + value);
    const std::pair<const char*, std::string> sanitizers[] = {
        {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"},
        {"LSAN_OPTIONS",
         "suppressions=" + std::string(TOMEL_SOURCE_DIR) + "/tools/lsan-suppressions.txt"},
        {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:suppressions=" +
                              std::string(TOMEL_SOURCE_DIR) + "/tools/ubsan-suppressions.txt"}};
    for (const auto& [name, value] : sanitizers) {
        if (!std::getenv(name)) out.push_back(std::string(name) + "=" + value);
    }
    return out;
}

// The service at `serviceBase`; with `everyHost`, the account pages and the
// product site are there too.
inline std::vector<std::string> ProgramEnvironment(const std::string& serviceBase,
                                                   bool everyHost = false) {
    std::map<std::string, std::string> settings{{"TOMEL_SERVICE_API_BASE", serviceBase}};
    if (everyHost) {
        settings["TOMEL_ACCOUNT_BASE"] = serviceBase;
        settings["TOMEL_ACCOUNT_SCHEME"] = "http";
        settings["TOMEL_PRODUCT_SITE"] = serviceBase;
    }
    return ProgramEnvironment(settings);
}

// The X window of the program's main window once it shows ("Vellora", of
// that process); empty while it does not.
inline std::string ShownMainWindow(pid_t program) {
    return testsupport::FirstWindow("--all --onlyvisible --pid " + std::to_string(program) +
                                    " --name '^Vellora$'");
}

}  // namespace Korvane::closingtest
