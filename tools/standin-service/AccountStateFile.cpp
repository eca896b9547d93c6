#include "AccountStateFile.h"

#include <json/writer.h>
#include <sqlite3.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "AccountState.h"
#include "platform/core/JsonParse.h"

namespace Korvane::standin {
namespace {

// One prepared statement of text parameters, run as often as needed.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) st_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs it with `params`; false when it failed.
    bool Run(std::initializer_list<std::string_view> params) {
        return Each(params, [](std::string_view) {});
    }
    // Runs it with `params`, giving each row's first column to `row`.
    template <typename Row>
    bool Each(std::initializer_list<std::string_view> params, Row&& row) {
        if (!st_) return false;
        int i = 0;
        for (std::string_view p : params) {
            sqlite3_bind_text(st_, ++i, p.data(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(st_)) == SQLITE_ROW) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(st_, 0));
            row(text
                    ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(st_, 0)))
                    : std::string_view());
        }
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        return step == SQLITE_DONE;
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

std::string CompactJson(const Json::Value& value) {
    static const std::unique_ptr<Json::StreamWriter> writer = [] {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["emitUTF8"] = true;
        return std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter());
    }();
    std::ostringstream out;
    writer->write(value, &out);
    return out.str();
}

// The file's text (AccountState.h) for the accounts of `db`, made of the
// entries' stored JSON texts as they are: the store holds only what the
// service wrote from values it had parsed, and parsing and writing anew tens
// of thousands of entries would take a second at every change.
std::string AccountsText(sqlite3* db) {
    Statement ids(db,
                  "SELECT id FROM users UNION SELECT user FROM categories UNION SELECT user FROM "
                  "shelf UNION SELECT user FROM history UNION SELECT user FROM settings");
    Statement categories(db, "SELECT data FROM categories WHERE user=? ORDER BY rowid");
    Statement shelf(db, "SELECT data FROM shelf WHERE user=? ORDER BY rowid");
    Statement history(db, "SELECT record FROM history WHERE user=? ORDER BY seq");
    Statement settings(db, "SELECT data FROM settings WHERE user=?");
    std::vector<std::string> users;
    ids.Each({}, [&users](std::string_view id) {
        if (!id.empty()) users.emplace_back(id);
    });
    std::string text = "{\"version\": 1, \"users\": {";
    auto list = [&text](const char* name, Statement& rows, const std::string& user) {
        text += std::string("\n  \"") + name + "\": [";
        const char* between = "\n   ";
        rows.Each({user}, [&](std::string_view entry) {
            if (entry.empty()) return;
            text += between;
            text += entry;
            between = ",\n   ";
        });
        text += "],";
    };
    const char* between = "\n ";
    for (const std::string& id : users) {
        text += between;
        text += CompactJson(Json::Value(id));
        text += ": {";
        list("categories", categories, id);
        list("shelf", shelf, id);
        list("history", history, id);
        std::string kept;
        settings.Each({id}, [&kept](std::string_view entry) { kept = entry; });
        text += "\n  \"settings\": " + (kept.empty() ? std::string("null") : kept) + "}";
        between = ",\n ";
    }
    return text + "\n}}\n";
}

// Puts what `users` (AccountStateRead::users) holds in place of what `db`
// holds of each user, all or nothing.
bool Restore(sqlite3* db, const Json::Value& users) {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    {
        Statement dropCategories(db, "DELETE FROM categories WHERE user=?");
        Statement putCategory(db, "REPLACE INTO categories(user, name, data) VALUES(?,?,?)");
        Statement dropShelf(db, "DELETE FROM shelf WHERE user=?");
        Statement putShelf(db, "REPLACE INTO shelf(user, siteid, bookid, data) VALUES(?,?,?,?)");
        Statement dropHistory(db, "DELETE FROM history WHERE user=?");
        // A book read twice keeps its later record, in the later place.
        Statement dropRecord(db, "DELETE FROM history WHERE user=? AND siteid=? AND bookid=?");
        Statement putRecord(db,
                            "INSERT INTO history(user, siteid, bookid, record) VALUES(?,?,?,?)");
        Statement dropSettings(db, "DELETE FROM settings WHERE user=?");
        Statement putSettings(db, "INSERT INTO settings(user, data) VALUES(?,?)");
        for (const std::string& id : users.getMemberNames()) {
            const Json::Value& u = users[id];
            if (u.isMember("categories")) {
                ok = ok && dropCategories.Run({id});
                for (const Json::Value& e : u["categories"]) {
                    ok = ok && putCategory.Run({id, e["name"].asString(), CompactJson(e)});
                }
            }
            if (u.isMember("shelf")) {
                ok = ok && dropShelf.Run({id});
                for (const Json::Value& e : u["shelf"]) {
                    ok = ok && putShelf.Run({id, e["site_id"].asString(), e["book_id"].asString(),
                                             CompactJson(e)});
                }
            }
            if (u.isMember("history")) {
                ok = ok && dropHistory.Run({id});
                for (const Json::Value& r : u["history"]) {
                    const std::string site = r["siteid"].asString();
                    const std::string book = r["bookid"].asString();
                    ok = ok && dropRecord.Run({id, site, book}) &&
                         putRecord.Run({id, site, book, CompactJson(r)});
                }
            }
            if (u.isMember("settings")) {
                ok = ok && dropSettings.Run({id});
                if (u["settings"].isObject()) {
                    ok = ok && putSettings.Run({id, CompactJson(u["settings"])});
                }
            }
            if (!ok) break;
        }
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

}  // namespace

std::string AccountStateFile::Open(sqlite3* db, const std::string& path) {
    path_.clear();
    written_.clear();
    error_.clear();
    const AccountStateRead read = ReadAccountState(path);
    const std::string leftAlone =
        "; it is left as it is and the accounts are not kept in it during this run";
    if (read.unreadable) return path + ": " + read.problem + leftAlone;
    // A file used in part is written over (with a whole one, at once) only
    // when what it holds is safe in a copy.
    std::string note;
    bool keep = true;
    if (!read.problem.empty()) {
        const std::string copy = KeepBrokenCopy(path);
        keep = !copy.empty();
        note =
            path + ": " + read.problem +
            (keep ? "; the file is kept as " + copy : "; no copy of it could be made" + leftAlone);
    }
    if (!Restore(db, read.users)) {
        return path + ": its accounts could not be put in the store (" + sqlite3_errmsg(db) + ")" +
               leftAlone;
    }
    if (!keep) return note;
    path_ = path;
    changes_ = read.problem.empty() ? sqlite3_total_changes64(db) : -1;
    SaveIfChanged(db);
    return note;
}

void AccountStateFile::SaveIfChanged(sqlite3* db) {
    if (path_.empty()) return;
    const std::int64_t changes = sqlite3_total_changes64(db);
    if (changes == changes_) return;
    changes_ = changes;
    const std::string text = AccountsText(db);
    if (text == written_) return;
    std::string error;
    if (WriteFileAtomically(path_, text, &error)) {
        written_ = text;
        error_.clear();
    } else if (error != error_) {
        std::fprintf(stderr, "standin-service: cannot keep the accounts in %s: %s\n", path_.c_str(),
                     error.c_str());
        error_ = error;
    }
}

}  // namespace Korvane::standin
