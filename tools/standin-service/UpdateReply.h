// The stand-in's reply to the program-update check and the site-database
// archive it names. The reply is an INI text: "General", "server" and
// "readme" for the release build ("GeneralBate", ... for the test build)
// and "general" with the site database's version, MD5 and address.
#pragma once

#include <string>
#include <vector>

namespace Korvane::standin {

class StandinService;

struct StandinRelease {
    std::string version;  // empty: the section says nothing is new
    std::string permitVersion;
    std::string downsite;
    std::string date;
    int updateMode = 1;
    int fromSite = 0;
    std::vector<std::string> server;  // "name=value" entries
    std::vector<std::string> readme;  // one note each (UTF-8)
};

struct StandinUpdate {
    StandinRelease release;
    bool hasBeta = false;
    StandinRelease beta;
    int dbVersion = 0;
    std::string dbMd5;  // hexadecimal
    std::string dbUrl;
};

// The INI text of the reply (UTF-8, CR LF lines).
std::string UpdateReplyText(const StandinUpdate& update);

// Serves `archive` (a ZIP holding the database file) at "/update/sitedb.zip"
// of the API host and returns its address.
std::string ServeSiteDatabase(StandinService& service, const std::string& archive);

// 32 lower-case hexadecimal digits of the MD5 of the bytes.
std::string Md5Hex(const std::string& bytes);

}  // namespace Korvane::standin
