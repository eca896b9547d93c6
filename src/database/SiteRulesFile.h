// The checked-in site-rules files and the template database built from them.
//
// A rules file is UTF-8 JSON: an object whose "sites" member is an array of
// objects, one per row of table Site, each member named like a column of
// that table with a string value (a missing member is an empty value).
// Several patterns of one extraction rule are separated by "\r\n" inside the
// string. Other top-level members ("comment", "base") are documentation.
#pragma once

#include <string>
#include <vector>

#include "database/MCBookRecords.h"
#include "database/MCSqlite.h"

namespace Korvane {

// Reads the rules of a rules file. False, with a reason in `error`, when the
// file cannot be read or parsed, a member is not a known column or not a
// string, or a row has no SiteID or SiteName or repeats a SiteID.
bool ReadSiteRulesFile(const std::wstring& path, std::vector<MCSiteRule>& rules,
                       std::string& error);

// Creates table Site on `db` and stores the rules in it.
bool WriteSiteTable(MCSqlite& db, const std::vector<MCSiteRule>& rules);

// Writes a complete template database to `path` (replacing any file there):
// the program's own tables, table Site with `rules` and HTMLParam "Version".
bool CreateTemplateDatabase(const std::wstring& path, const std::vector<MCSiteRule>& rules,
                            int version);

}  // namespace Korvane
