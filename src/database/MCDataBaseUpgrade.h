// Brings the user's database up to the schema version of the template
// database in the program folder: creates it from the template when missing,
// replaces the site rules with the template's, converts the tables of the
// oldest schema (version 55 and lower) and records the template's version.
//
// The whole upgrade of an existing database is one transaction: when any
// step fails, the user's database stays as it was and the next start tries
// again. The template is only ever opened for reading.
#pragma once

#include <cstdint>
#include <string>

#include "database/MCSqlite.h"

namespace Korvane {

struct MCDataBaseUpgrade {
    std::wstring userDataBasePath;      // the user's database; filled when empty
    std::int32_t userVersion = 0;       // HTMLParam "Version" of the user database, 0 when absent
    std::wstring templateDataBasePath;  // the template database; filled when empty
    std::int32_t templateVersion = 0;
};

// The process-wide upgrade record.
MCDataBaseUpgrade& GetDataBaseUpgrade();

// The whole upgrade; true when nothing was to be done or every step succeeded.
bool UpgradeDatabase(MCDataBaseUpgrade& upgrade);

// The steps. All but the first run on the user database inside the upgrade's
// transaction.
void ReadDatabaseVersions(MCDataBaseUpgrade& upgrade);
bool RefreshSiteTable(MCSqlite& templateDb, MCSqlite& userDb);
bool ConvertOldBookTables(MCSqlite& userDb);
bool ConvertOldCategoryTable(MCSqlite& userDb);
bool WriteDatabaseVersion(MCSqlite& userDb, int version);
bool CreateBookTableIfMissing(MCSqlite& db);
bool CreateCategoryTableIfMissing(MCSqlite& db);

// Whether a table of this name exists.
bool TableExists(MCSqlite& db, const std::wstring& table);

}  // namespace Korvane
