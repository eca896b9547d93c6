// One fixture server, data folder and database for the whole test process:
// the database holds the fixture sites' rules (pointing at this server) and
// the site manager has loaded them.
#pragma once

#include <string>

#include "FixtureSites.h"
#include "database/MCBookRecords.h"

namespace Korvane::testing {

struct SiteTestWorld {
    fixtures::FixtureSites sites;
    std::string dataDir;       // TOMEL_DATA_DIR
    std::wstring downloadDir;  // ends with '/'
    std::wstring dbPath;

    // Empties tables Book and Chapter and the download folder, clears the
    // server's failures, delay and statistics.
    void Reset();
};

// The world, set up on first use.
SiteTestWorld& World();

// A fixture rule as the database row.
MCSiteRule ToSiteRule(const fixtures::FixtureRule& rule);
MCSiteRule FixtureRule(const std::string& siteId);

// Wide <-> UTF-8 for assertions.
std::wstring W(const std::string& utf8);
std::string U(const std::wstring& wide);

// Bytes of a file; empty when missing.
std::string ReadFileBytes(const std::wstring& path);
// The page's bytes decoded as GB18030 by iconv (outside decoder).
std::string AnsiFileAsUtf8(const std::wstring& path);

// GET over HTTP from the fixture server; returns the body bytes.
std::string HttpGet(const std::string& url);

}  // namespace Korvane::testing
