#include "database/SiteRulesFile.h"

#include <json/value.h>

#include <algorithm>
#include <set>

#include "base/Strings.h"
#include "database/MCBookDataBase.h"
#include "database/Schema.h"
#include "platform/core/FileSystem.h"
#include "platform/core/JsonParse.h"
#include "platform/core/Text.h"

namespace Korvane {

bool ReadSiteRulesFile(const std::wstring& path, std::vector<MCSiteRule>& rules,
                       std::string& error) {
    rules.clear();
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        error = "cannot read " + platform::WideToUtf8(path);
        return false;
    }
    Json::Value root;
    std::string parseError;
    if (!platform::ParseJson(bytes, &root, {}, &parseError)) {
        error = "not valid JSON: " + parseError;
        return false;
    }
    if (!root.isObject() || !root["sites"].isArray()) {
        error = "the file has no \"sites\" array";
        return false;
    }
    std::set<std::wstring> ids;
    for (const Json::Value& site : root["sites"]) {
        if (!site.isObject()) {
            error = "a site is not an object";
            return false;
        }
        MCSiteRule rule;
        for (const std::string& name : site.getMemberNames()) {
            std::wstring* field = rule.Field(platform::Utf8ToWide(name));
            if (!field) {
                error = "unknown column \"" + name + "\"";
                return false;
            }
            if (!site[name].isString()) {
                error = "column \"" + name + "\" is not a string";
                return false;
            }
            *field = platform::Utf8ToWide(site[name].asString());
        }
        if (rule.SiteID.empty() || rule.SiteName.empty()) {
            error = "a site lacks SiteID or SiteName";
            return false;
        }
        if (!ids.insert(rule.SiteID).second) {
            error = "SiteID \"" + platform::WideToUtf8(rule.SiteID) + "\" appears twice";
            return false;
        }
        rules.push_back(std::move(rule));
    }
    return true;
}

bool WriteSiteTable(MCSqlite& db, const std::vector<MCSiteRule>& rules) {
    if (db.ExecSQL(schema::CreateSiteTableText(L"Site")) == -1) return false;
    const auto& columns = schema::SiteColumns();
    MCSqliteStmt insert;
    if (!insert.prepare(db.DataBase(), schema::InsertSiteRowText(L"Site"))) return false;
    for (const MCSiteRule& rule : rules) {
        for (const auto& column : columns) {
            if (!insert.bind_text(L":" + column, *rule.Field(column))) return false;
        }
        if (!insert.step()) return false;
        insert.reset();
    }
    return true;
}

bool CreateTemplateDatabase(const std::wstring& path, const std::vector<MCSiteRule>& rules,
                            int version) {
    const std::wstring work = path + L".part";
    platform::RemoveFile(work);
    bool ok = false;
    {
        MCSqlite db;
        if (!db.Open(work)) return false;
        ok = db.BeginTransAction();
        if (ok) {
            EnsureOwnTables(db);
            ok = WriteSiteTable(db, rules);
        }
        if (ok) {
            MCSqliteStmt stmt;
            ok = stmt.prepare(db.DataBase(),
                              L"REPLACE INTO HTMLParam (ParamName,ParamValue) "
                              L"Values(:ParamName,:ParamValue);") &&
                 stmt.bind_text(L":ParamName", L"Version") &&
                 stmt.bind_text(L":ParamValue", IntToWString(version)) && stmt.step();
        }
        if (ok) {
            ok = db.EndTransaction();
        } else if (db.InTransaction()) {
            db.RollbackTransaction();
        }
        if (ok) {
            // Every table must be there: EnsureOwnTables reports nothing.
            const auto tables = db.GetAllTables();
            for (const auto& name : schema::OwnTableNames()) {
                if (std::find(tables.begin(), tables.end(), name) == tables.end()) ok = false;
            }
        }
    }
    if (ok) ok = platform::RenamePath(work, path);
    if (!ok) platform::RemoveFile(work);
    return ok;
}

}  // namespace Korvane
