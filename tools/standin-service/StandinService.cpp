#include "StandinService.h"

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>
#include <json/writer.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "AccountPages.h"
#include "AccountStateFile.h"
#include "platform/core/JsonParse.h"
#include "support/ListenBacklog.h"

extern char** environ;

namespace Korvane::standin {
namespace {

namespace fs = std::filesystem;

// The largest request body the service takes. Its largest request is a
// reading-history upload: a form of short texts, the book's JSON record and
// its introduction, which goes percent-encoded at 9 bytes a Chinese
// character. 1 MiB holds an introduction of 100,000 characters and the rest.
constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 20;
constexpr const char* kHtml = "text/html; charset=utf-8";

// The status that refuses a request for its body before any of it is read
// (0: none): a body of unknown length (chunked), a length that is not a
// number, any body on a GET or HEAD, and one longer than kMaxBodyBytes.
int BodyRefusal(const httplib::Request& req) {
    if (req.has_header("Transfer-Encoding")) return 411;
    if (!req.has_header("Content-Length")) return 0;
    const std::string text = req.get_header_value("Content-Length");
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 400;
    }
    const unsigned long long length = std::stoull(text);
    if (length == 0) return 0;
    if (req.method == "GET" || req.method == "HEAD") return 400;
    return length > kMaxBodyBytes ? 413 : 0;
}

// The body of a POST, read by the handler itself (the library's own reading
// refuses a form of more than 8 KB), for the request log.
thread_local std::string t_postBody;

// ---- Small helpers ------------------------------------------------------

std::string Md5Upper(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

std::string Base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// A book of the rankings and category lists, made from an uploaded book's
// record. A book of the programs' default site carries its story id, so that
// a click on it opens the book itself.
Json::Value ListEntry(const Json::Value& b, const std::string& defaultSite) {
    Json::Value e;
    e["book_name"] = b["book_name"];
    e["author"] = b["author"];
    e["last_chapter"] = b["last_chapter_title"];
    if (!defaultSite.empty() && b["top_domain"].asString() == defaultSite &&
        b.isMember("story_id")) {
        e["story_id"] = b["story_id"];
    }
    return e;
}

std::string WriteJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

bool ParseJson(const std::string& text, Json::Value& out) {
    return platform::ParseJson(text, &out);
}

// Runs a program with an argument vector (no shell); true when it exits 0.
bool RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A certificate authority and a server certificate for 127.0.0.1 and
// localhost, made with the openssl tool in `folder`.
bool MakeCertificates(const std::string& folder) {
    const std::string ext = folder + "/ext.cnf";
    std::ofstream(ext) << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    return RunProgram({"openssl",
                       "req",
                       "-x509",
                       "-newkey",
                       "ec",
                       "-pkeyopt",
                       "ec_paramgen_curve:prime256v1",
                       "-nodes",
                       "-keyout",
                       folder + "/ca.key",
                       "-out",
                       folder + "/ca.pem",
                       "-days",
                       "30",
                       "-subj",
                       "/CN=Tomel stand-in CA",
                       "-addext",
                       "basicConstraints=critical,CA:TRUE",
                       "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign"}) &&
           RunProgram({"openssl", "req", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", folder + "/server.key",
                       "-out", folder + "/server.csr", "-subj", "/CN=127.0.0.1"}) &&
           RunProgram({"openssl", "x509", "-req", "-in", folder + "/server.csr", "-CA",
                       folder + "/ca.pem", "-CAkey", folder + "/ca.key", "-CAcreateserial", "-out",
                       folder + "/server.pem", "-days", "30", "-extfile", ext});
}

void PutLe16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void PutLe32(std::string& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

// A ZIP archive holding one stored file.
std::string ZipOneFile(const std::string& name, const std::string& data) {
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const uint32_t size = static_cast<uint32_t>(data.size());
    std::string out;
    PutLe32(out, 0x04034b50);
    PutLe16(out, 10);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, 0x21);
    PutLe32(out, crc);
    PutLe32(out, size);
    PutLe32(out, size);
    PutLe16(out, static_cast<unsigned>(name.size()));
    PutLe16(out, 0);
    out += name;
    out += data;
    const uint32_t directory = static_cast<uint32_t>(out.size());
    PutLe32(out, 0x02014b50);
    PutLe16(out, 20);
    PutLe16(out, 10);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, 0x21);
    PutLe32(out, crc);
    PutLe32(out, size);
    PutLe32(out, size);
    PutLe16(out, static_cast<unsigned>(name.size()));
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe32(out, 0x20);
    PutLe32(out, 0);
    out += name;
    const uint32_t directorySize = static_cast<uint32_t>(out.size()) - directory;
    PutLe32(out, 0x06054b50);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, 1);
    PutLe16(out, 1);
    PutLe32(out, directorySize);
    PutLe32(out, directory);
    PutLe16(out, 0);
    return out;
}

// A 1x1 PNG for covers.
const std::string& SmallPng() {
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0xf0, 0x9a, 0x70, 0xf3, 0x3f, 0x00, 0x05, 0x8e, 0x02, 0xb3, 0xfd, 0xd5,
        0xd8, 0x2e, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    static const std::string png(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return png;
}

// ---- The database -------------------------------------------------------

class Store {
public:
    bool Open(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return false;
        return Exec(
            "CREATE TABLE IF NOT EXISTS users(id TEXT PRIMARY KEY, loginkey TEXT, name TEXT,"
            " regday INT, onlineday INT, logintype INT, avatar BLOB);"
            "CREATE TABLE IF NOT EXISTS categories(user TEXT, name TEXT, data TEXT,"
            " PRIMARY KEY(user, name));"
            "CREATE TABLE IF NOT EXISTS shelf(user TEXT, siteid TEXT, bookid TEXT, data TEXT,"
            " PRIMARY KEY(user, siteid, bookid));"
            "CREATE TABLE IF NOT EXISTS history(seq INTEGER PRIMARY KEY, user TEXT, siteid TEXT,"
            " bookid TEXT, record TEXT);"
            "CREATE INDEX IF NOT EXISTS history_book ON history(user, siteid, bookid);"
            "CREATE TABLE IF NOT EXISTS settings(user TEXT PRIMARY KEY, data TEXT);"
            "CREATE TABLE IF NOT EXISTS passwords(id TEXT PRIMARY KEY, name TEXT, password TEXT);"
            "CREATE TABLE IF NOT EXISTS books(seq INTEGER PRIMARY KEY, record TEXT);"
            "CREATE TABLE IF NOT EXISTS reviews(seq INTEGER PRIMARY KEY, book TEXT, author TEXT,"
            " user TEXT, text TEXT, day TEXT);");
    }
    ~Store() {
        if (db_) sqlite3_close(db_);
    }

    bool Exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3* Handle() const { return db_; }

    // Runs one statement with text parameters; rows of text columns.
    std::vector<std::vector<std::string>> Query(const std::string& sql,
                                                const std::vector<std::string>& params) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return rows;
        for (std::size_t i = 0; i < params.size(); ++i) {
            sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].data(),
                              static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(st, c));
                row.emplace_back(
                    p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, c)))
                      : std::string());
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

std::string Param(const httplib::Request& req, const char* name) {
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

}  // namespace

// ---- The service --------------------------------------------------------

struct StandinService::Impl {
    StandinOptions options;
    std::string folder;
    bool ownFolder = false;
    std::unique_ptr<httplib::SSLServer> api;
    std::unique_ptr<httplib::SSLServer> pages;
    std::unique_ptr<httplib::Server> statics;  // the static address and the product site
    std::thread apiThread;
    std::thread pageThread;
    std::thread staticThread;
    int port = 0;
    int pagePort = 0;
    int staticPort = 0;
    std::string startError;  // why the last Start failed

    mutable std::mutex lock;  // everything below
    Store store;
    std::vector<StandinRequest> requests;
    std::string staticDomain;
    std::string updateReply = "[General]\r\nVersion=\r\n";
    int packVersion = 0;
    std::string packBytes;
    bool packOfferAlways = false;
    bool packRedirect = false;
    std::map<std::string, std::pair<int, std::string>> fixed;
    std::set<std::string> held;  // paths whose replies wait (after the store took them)
    std::condition_variable heldChanged;

    std::map<std::string, int> passes;  // held replies still let go, by path
    AccountStateFile stateFile;         // where the accounts are kept

    // Writes the accounts to their file when the store changed.
    void SaveAccounts() { stateFile.SaveIfChanged(store.Handle()); }

    void WaitWhileHeld(const std::string& path) {
        std::unique_lock<std::mutex> guard(lock);
        heldChanged.wait(guard, [&] { return held.count(path) == 0 || passes[path] > 0; });
        if (held.count(path) != 0) --passes[path];
    }

    void Reply(httplib::Response& res, int status, const Json::Value& body) {
        res.status = status;
        res.set_content(WriteJson(body), "application/json; charset=utf-8");
    }
    void ReplyOk(httplib::Response& res, Json::Value body = Json::Value(Json::objectValue)) {
        body["result"] = "ok";
        Reply(res, 200, body);
    }
    void ReplyError(httplib::Response& res, int status, const char* message) {
        Json::Value body;
        body["result"] = "error";
        body["message"] = message;
        Reply(res, status, body);
    }
    // {"result": "ok", "data": data}.
    void ReplyData(httplib::Response& res, Json::Value data) {
        Json::Value body;
        body["data"] = std::move(data);
        ReplyOk(res, body);
    }
    // The request's parameter `name` as a JSON object into `out`; false, with
    // the reply 400 "bad <name>" given, when it is not one.
    bool ObjectParam(const httplib::Request& req, httplib::Response& res, const char* name,
                     Json::Value& out) {
        if (ParseJson(Param(req, name), out) && out.isObject()) return true;
        ReplyError(res, 400, ("bad " + std::string(name)).c_str());
        return false;
    }

    bool TokenOk(const std::string& userId, const httplib::Request& req) {
        return Param(req, "time") == options.timeText &&
               Param(req, "token") == Md5Upper(options.timeText + userId + options.salt);
    }

    Json::Value Rows(const std::string& sql, const std::vector<std::string>& params) {
        Json::Value out(Json::arrayValue);
        for (const auto& row : store.Query(sql, params)) {
            Json::Value v;
            if (ParseJson(row[0], v)) out.append(v);
        }
        return out;
    }

    Json::Value CategoriesOf(const std::string& user) {
        return Rows("SELECT data FROM categories WHERE user=? ORDER BY rowid", {user});
    }
    Json::Value HistoryOf(const std::string& user) {
        return Rows("SELECT record FROM history WHERE user=? ORDER BY seq", {user});
    }
    // The shelf entries, then the books that the history marks as on the
    // shelf and that have no entry of their own.
    Json::Value ShelfOf(const std::string& user) {
        Json::Value out = Rows("SELECT data FROM shelf WHERE user=? ORDER BY rowid", {user});
        std::set<std::pair<Json::Value, Json::Value>> listed;
        for (const Json::Value& s : out) listed.emplace(s["site_id"], s["book_id"]);
        for (const Json::Value& h : HistoryOf(user)) {
            if (!h.get("InShelf", false).asBool()) continue;
            if (!listed.emplace(h["siteid"], h["bookid"]).second) continue;
            Json::Value d;
            d["AddTime"] = h["AddShelfTime"];
            d["CategoryName"] = h["CategoryName"];
            d["Guid"] = h["guid"];
            d["HaveUpdate"] = h["HaveUpdate"];
            d["LastArticleInfo"] = h["last_chapter_title"];
            d["ReadTime"] = h["readtime"];
            d["SiteName"] = h["from_site"];
            d["StoryAuthor"] = h["author"];
            d["StoryClass"] = h["StoryClass"];
            d["StoryCoverPic"] = h["cover_img"];
            d["StoryName"] = h["book_name"];
            d["StoryState"] = h["StoryState"];
            d["UpdateTime"] = h["UpdateTime"];
            Json::Value e;
            e["site_id"] = h["siteid"];
            e["book_id"] = h["bookid"];
            e["data"] = d;
            out.append(e);
        }
        return out;
    }
    Json::Value SettingsOf(const std::string& user) {
        Json::Value out;
        const auto rows = store.Query("SELECT data FROM settings WHERE user=?", {user});
        if (!rows.empty()) ParseJson(rows[0][0], out);
        return out;
    }
    void PutHistory(const std::string& user, const Json::Value& record) {
        const std::string site = record.get("siteid", "").asString();
        const std::string book = record.get("bookid", "").asString();
        store.Query("DELETE FROM history WHERE user=? AND siteid=? AND bookid=?",
                    {user, site, book});
        store.Query("INSERT INTO history(user, siteid, bookid, record) VALUES(?,?,?,?)",
                    {user, site, book, WriteJson(record)});
    }

    // The rows of the books kept with the same name, author and site name as
    // `record`, oldest first.
    std::vector<std::string> BookRows(const Json::Value& record) {
        std::vector<std::string> out;
        for (const auto& row : store.Query("SELECT seq, record FROM books ORDER BY seq", {})) {
            Json::Value r;
            if (ParseJson(row[1], r) && SameBook(r, record)) out.push_back(row[0]);
        }
        return out;
    }
    static bool SameBook(const Json::Value& a, const Json::Value& b) {
        for (const char* name : {"book_name", "author", "sitename"}) {
            if (a.get(name, "").asString() != b.get(name, "").asString()) return false;
        }
        return true;
    }
    // One row per book: an upload of a book kept already replaces the record
    // of its newest row, which keeps its place in the lists, and the rows of
    // the book before it go.
    void PutBook(const Json::Value& record) {
        std::vector<std::string> rows = BookRows(record);
        if (rows.empty()) {
            store.Query("INSERT INTO books(record) VALUES(?)", {WriteJson(record)});
            return;
        }
        store.Query("UPDATE books SET record=? WHERE seq=?", {WriteJson(record), rows.back()});
        rows.pop_back();
        for (const std::string& seq : rows) store.Query("DELETE FROM books WHERE seq=?", {seq});
    }
    // A file kept from before may hold a book in more rows; its newest stays.
    void KeepOneRowPerBook() {
        const auto rows = store.Query("SELECT seq, record FROM books ORDER BY seq DESC", {});
        std::vector<Json::Value> kept;
        for (const auto& row : rows) {
            Json::Value r;
            if (!ParseJson(row[1], r)) continue;
            const bool seen = std::any_of(kept.begin(), kept.end(),
                                          [&r](const Json::Value& k) { return SameBook(k, r); });
            if (seen) {
                store.Query("DELETE FROM books WHERE seq=?", {row[0]});
            } else {
                kept.push_back(std::move(r));
            }
        }
    }

    bool Handle(const httplib::Request& req, httplib::Response& res);
    // "username" and "password" of a user added with a password: the
    // account as JSON ("format=json") or a page that hands it to the
    // program (window.external.Login); a wrong pair answers 403.
    void LoginCheck(const httplib::Request& req, httplib::Response& res);
    void RegisterCheck(const httplib::Request& req, httplib::Response& res);
    // The account host's pages; false when the path is none of them.
    bool AccountPage(const httplib::Request& req, httplib::Response& res);
    // A user as the pages hand it to the program; empty id when unknown.
    AccountPageUser PageUser(const std::string& id);
    void HandlePack(const httplib::Request& req, httplib::Response& res);
};

bool StandinService::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    if (req.get_header_value("Host") != options.hostTag) {
        ReplyError(res, 400, "bad host");
        return true;
    }
    const std::string userId = Param(req, "user_id");
    auto needToken = [&](const std::string& user) {
        if (TokenOk(user, req)) return true;
        ReplyError(res, 403, "bad token");
        return false;
    };

    if (path == "/pc/static_domain/") {
        res.set_content(staticDomain, "text/plain");
    } else if (path == "/ad/install") {
        res.set_content("ok", "text/plain");
    } else if (path == "/pc/pop/index") {
        // A notice page in code page 936 ("公告").
        res.set_content("<html><body><p>\xb9\xab\xb8\xe6</p></body></html>",
                        "text/html; charset=gbk");
    } else if (path == "/pc/profileSetting/getSetting") {
        ReplyData(res, SettingsOf(Param(req, "uid")));
    } else if (path == "/pc/profileSetting/saveSetting") {
        Json::Value settings;
        if (!ObjectParam(req, res, "pc_setting", settings)) return true;
        store.Query("REPLACE INTO settings(user, data) VALUES(?,?)",
                    {Param(req, "uid"), WriteJson(settings)});
        ReplyOk(res);
    } else if (path == "/pc/PcInf/GetCategory") {
        if (!needToken(userId)) return true;
        ReplyData(res, CategoriesOf(userId));
    } else if (path == "/pc/PcInf/GetBookself") {
        if (!needToken(userId)) return true;
        ReplyData(res, ShelfOf(userId));
    } else if (path == "/pc/history/get") {
        if (!needToken(userId)) return true;
        ReplyData(res, HistoryOf(userId));
    } else if (path == "/pc/PcInf/AddCategory") {
        if (!needToken(userId)) return true;
        Json::Value data;
        if (!ObjectParam(req, res, "data", data)) return true;
        Json::Value entry;
        entry["name"] = Param(req, "name");
        entry["data"] = data;
        store.Query("REPLACE INTO categories(user, name, data) VALUES(?,?,?)",
                    {userId, Param(req, "name"), WriteJson(entry)});
        ReplyOk(res);
    } else if (path == "/pc/pcInf/DelCategory") {
        if (!needToken(userId)) return true;
        store.Query("DELETE FROM categories WHERE user=? AND name=?",
                    {userId, Param(req, "cate_name")});
        ReplyOk(res);
    } else if (path == "/pc/history/add" && req.method == "POST") {
        if (!needToken(userId)) return true;
        Json::Value data;
        if (!ObjectParam(req, res, "data", data)) return true;
        Json::Value r;
        r["siteid"] = data["siteid"];
        r["from_site"] = Param(req, "from_site");
        r["bookid"] = data["bookid"];
        r["last_chapter_title"] = Param(req, "last_chapter_title");
        r["lastchapterid"] = data["lastchapterid"];
        r["lastchaptertitle"] = data["lastchaptertitle"];
        r["readtime"] = data["readtime"];
        r["book_name"] = Param(req, "book_name");
        r["author"] = Param(req, "author");
        r["cover_img"] = Param(req, "conver_img");
        r["desc"] = Param(req, "desc");
        r["top_domain"] = Param(req, "top_domain");
        r["StoryState"] = data["StoryState"];
        r["book_status"] = Param(req, "book_status");
        r["guid"] = data["guid"];
        for (const char* name :
             {"InShelf", "InHistory", "UpdateTime", "AddShelfTime", "StoryClass", "HaveUpdate",
              "CategoryName", "VScrollBarPos", "StoryVolumnURLFromHome"}) {
            r[name] = data[name];
        }
        PutHistory(userId, r);
        ReplyOk(res);
    } else if (path == "/pc/history/delete") {
        if (!needToken(userId)) return true;
        for (const auto& row :
             store.Query("SELECT seq, record FROM history WHERE user=?", {userId})) {
            Json::Value r;
            if (!ParseJson(row[1], r)) continue;
            if (r["book_name"].asString() == Param(req, "book_name") &&
                r["author"].asString() == Param(req, "author") &&
                r["from_site"].asString() == Param(req, "from_site")) {
                store.Query("DELETE FROM history WHERE seq=?", {row[0]});
            }
        }
        ReplyOk(res);
    } else if (path == "/pc/history/truncate") {
        if (!needToken(userId)) return true;
        store.Query("DELETE FROM history WHERE user=?", {userId});
        ReplyOk(res);
    } else if (path == "/pc/book/add" && req.method == "POST") {
        if (Param(req, "time") != options.timeText ||
            Param(req, "token") !=
                Md5Upper(options.timeText + Param(req, "sitename") + Param(req, "book_name") +
                         Param(req, "author") + options.salt)) {
            ReplyError(res, 403, "bad token");
            return true;
        }
        Json::Value r(Json::objectValue);
        for (const auto& [name, value] : req.params) {
            if (name != "time" && name != "token") r[name] = value;
        }
        PutBook(r);
        ReplyOk(res);
    } else if (path == "/pc/PcInf/hotBooks") {
        Json::Value body;
        body["books"] = Json::Value(Json::arrayValue);
        int n = 0;
        for (const Json::Value& b : Rows("SELECT record FROM books ORDER BY seq DESC", {})) {
            Json::Value e;
            e["id"] = std::to_string(++n);
            e["title"] = b["book_name"];
            body["books"].append(e);
        }
        Reply(res, 200, body);
    } else if (path == "/pc/bookRelations/getbookrelations") {
        Json::Value body;
        body["data"] = Json::Value(Json::arrayValue);
        const std::string name = Param(req, "book_name");
        for (const Json::Value& b : Rows("SELECT record FROM books ORDER BY seq", {})) {
            if (b["book_name"].asString() == name) continue;
            Json::Value e;
            e["book_name"] = b["book_name"];
            body["data"].append(e);
        }
        Reply(res, 200, body);
    } else if (path == "/pc/PcInf/GetBoolistBykword") {
        Json::Value body;
        body["data"] = Json::Value(Json::arrayValue);
        const std::string keyword = Param(req, "kword");
        int n = 0;
        for (const Json::Value& b : Rows("SELECT record FROM books ORDER BY seq", {})) {
            ++n;
            if (keyword.empty() || b["book_name"].asString().find(keyword) == std::string::npos) {
                continue;
            }
            Json::Value e;
            e["book_id"] = std::to_string(n);
            e["title"] = b["book_name"];
            e["category"] = b["category_name"];
            body["data"].append(e);
        }
        Reply(res, 200, body);
    } else if (path.rfind("/pc/page/", 0) == 0) {
        // The start pages' own requests: the path comes back; the ranking
        // ("/pc/page/rank?list=hot|new|end") also gets its books, newest
        // first (the service knows of no finished book).
        Json::Value body;
        body["path"] = path;
        if (path == "/pc/page/rank") {
            const std::string list = Param(req, "list");
            body["list"] = list;
            body["books"] = Json::Value(Json::arrayValue);
            if (list == "hot" || list == "new") {
                for (const Json::Value& b :
                     Rows("SELECT record FROM books ORDER BY seq DESC", {})) {
                    body["books"].append(ListEntry(b, options.defaultSite));
                }
            }
        }
        ReplyOk(res, body);
    } else if (path == "/interface/NoLogin_userinfo") {
        Json::Value body;
        body["data"] = Json::Value(Json::objectValue);
        const auto rows = store.Query(
            "SELECT name, regday, onlineday, logintype, avatar FROM users WHERE id=? AND "
            "loginkey=?",
            {Param(req, "id"), Param(req, "loginkey")});
        if (rows.empty() || Param(req, "loginkey").empty()) {
            body["result"] = "error";
            Reply(res, 200, body);
            return true;
        }
        Json::Value& d = body["data"];
        d["username"] = rows[0][0];
        d["reg_day"] = std::atoi(rows[0][1].c_str());
        d["online_day"] = std::atoi(rows[0][2].c_str());
        d["login_type"] = std::atoi(rows[0][3].c_str());
        d["avatar"] = Base64(rows[0][4]);
        ReplyOk(res, body);
    } else if (path == "/pc/upgrade/pc/") {
        res.set_content(updateReply, "text/plain");
    } else if (path == "/pc/upgrade/model/") {
        const int clientVersion = std::atoi(Param(req, "v").c_str());
        const bool offer = !packBytes.empty() && (packOfferAlways || clientVersion < packVersion);
        res.set_content(offer ? "https://127.0.0.1:" + std::to_string(port) +
                                    (packRedirect ? "/pack/redirect" : "/pack/BookResource.zip")
                              : std::string("none"),
                        "text/plain");
    } else if (path == "/pc/book/cover") {
        res.set_content(SmallPng(), "image/png");
    } else if (path == "/pc/PcInf/AddBookself") {
        if (!needToken(userId)) return true;
        Json::Value data;
        if (!ObjectParam(req, res, "data", data)) return true;
        Json::Value e;
        e["site_id"] = Param(req, "site_id");
        e["book_id"] = Param(req, "book_id");
        e["data"] = data;
        store.Query("REPLACE INTO shelf(user, siteid, bookid, data) VALUES(?,?,?,?)",
                    {userId, Param(req, "site_id"), Param(req, "book_id"), WriteJson(e)});
        ReplyOk(res);
    } else {
        return false;
    }
    return true;
}

void StandinService::Impl::LoginCheck(const httplib::Request& req, httplib::Response& res) {
    const std::string name = Param(req, "username");
    const std::string password = Param(req, "password");
    const auto rows = store.Query(
        "SELECT u.id FROM passwords p JOIN users u ON u.id = p.id WHERE p.name=? AND "
        "p.password=?",
        {name, password});
    const bool json = Param(req, "format") == "json";
    if (rows.empty() || password.empty()) {
        if (json) {
            ReplyError(res, 403, "wrong name or password");
        } else {
            res.set_content(LoginPage("用户名或密码不对", name), kHtml);
        }
        return;
    }
    const AccountPageUser u = PageUser(rows[0][0]);
    if (json) {
        Json::Value data;
        data["uid"] = u.id;
        data["loginkey"] = u.loginKey;
        data["username"] = u.name;
        data["reg_day"] = u.regDay;
        data["online_day"] = u.onlineDay;
        data["login_type"] = u.loginType;
        ReplyData(res, data);
        return;
    }
    res.set_content(SignedInPage(u), kHtml);
}

AccountPageUser StandinService::Impl::PageUser(const std::string& id) {
    AccountPageUser u;
    const auto rows = store.Query(
        "SELECT id, loginkey, name, regday, onlineday, logintype, avatar FROM users WHERE id=?",
        {id});
    if (rows.empty()) return u;
    const auto& r = rows[0];
    u.id = r[0];
    u.loginKey = r[1];
    u.name = r[2];
    u.regDay = std::atoi(r[3].c_str());
    u.onlineDay = std::atoi(r[4].c_str());
    u.loginType = std::atoi(r[5].c_str());
    u.avatarBase64 = Base64(r[6]);
    return u;
}

namespace {

// The number of characters of UTF-8 text.
std::size_t CharCount(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

std::string DecodeBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return {};
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return {};
    std::size_t size = static_cast<std::size_t>(n);
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    out.resize(size);
    return out;
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

}  // namespace

void StandinService::Impl::RegisterCheck(const httplib::Request& req, httplib::Response& res) {
    const std::string name = Param(req, "username");
    const std::string password = Param(req, "password");
    std::string error;
    if (CharCount(name) < 2 || CharCount(name) > 16) {
        error = "用户名要 2 到 16 个字";
    } else if (password.size() < 6) {
        error = "密码至少要 6 位";
    } else if (password != Param(req, "password2")) {
        error = "两次输入的密码不一样";
    } else if (!store.Query("SELECT id FROM passwords WHERE name=?", {name}).empty()) {
        error = "这个用户名已经有人用了";
    }
    if (!error.empty()) {
        res.set_content(RegisterPage(error, name), kHtml);
        return;
    }
    std::string id;
    for (int n = 30000001;; ++n) {
        id = std::to_string(n);
        if (store.Query("SELECT id FROM users WHERE id=?", {id}).empty()) break;
    }
    store.Query(
        "INSERT INTO users(id, loginkey, name, regday, onlineday, logintype, avatar)"
        " VALUES(?,?,?,0,0,1,'')",
        {id, RandomHex(16), name});
    store.Query("INSERT INTO passwords(id, name, password) VALUES(?,?,?)", {id, name, password});
    res.set_content(SignedInPage(PageUser(id)), kHtml);
}

bool StandinService::Impl::AccountPage(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    const bool post = req.method == "POST";
    // The signed pages name their user "uid" (avatar) or "user_id".
    const std::string uid = Param(req, path.rfind("/pc/avatar/", 0) == 0 ? "uid" : "user_id");
    const AccountPageAuth auth{uid, Param(req, "time"), Param(req, "token")};
    auto refuseUnsigned = [&] {
        if (TokenOk(uid, req) && !uid.empty() && !PageUser(uid).id.empty()) return false;
        res.status = 403;
        if (post && path == "/pc/avatar/save") {
            ReplyError(res, 403, "bad token");
        } else {
            res.set_content(RefusedPage(), kHtml);
        }
        return true;
    };
    if (path == "/pc/login/index/") {
        res.set_content(LoginPage(), kHtml);
    } else if (path == "/pc/login/check") {
        LoginCheck(req, res);
    } else if (path == "/pc/register/index/") {
        res.set_content(RegisterPage(), kHtml);
    } else if (path == "/pc/register/check" && post) {
        RegisterCheck(req, res);
    } else if (path == "/pc/avatar/index") {
        if (refuseUnsigned()) return true;
        res.set_content(AvatarPage(auth, PageUser(uid).name), kHtml);
    } else if (path == "/pc/avatar/save" && post) {
        if (refuseUnsigned()) return true;
        const std::string png = DecodeBase64(Param(req, "image"));
        if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
            ReplyError(res, 400, "not a PNG image");
            return true;
        }
        store.Query("UPDATE users SET avatar=? WHERE id=?", {png, uid});
        ReplyOk(res);
    } else if (path == "/pc/changeprofile/password/") {
        if (refuseUnsigned()) return true;
        res.set_content(PasswordPage(auth), kHtml);
    } else if (path == "/pc/changeprofile/password/save" && post) {
        if (refuseUnsigned()) return true;
        const std::string fresh = Param(req, "new");
        std::string error;
        if (store
                .Query("SELECT id FROM passwords WHERE id=? AND password=?",
                       {uid, Param(req, "old")})
                .empty()) {
            error = "当前密码不对";
        } else if (fresh.size() < 6) {
            error = "新密码至少要 6 位";
        } else if (fresh != Param(req, "new2")) {
            error = "两次输入的新密码不一样";
        }
        if (!error.empty()) {
            res.set_content(PasswordPage(auth, error), kHtml);
            return true;
        }
        store.Query("UPDATE passwords SET password=? WHERE id=?", {fresh, uid});
        res.set_content(PasswordPage(auth, std::string(), true), kHtml);
    } else if (path == "/pc/changeprofile/profile/") {
        if (refuseUnsigned()) return true;
        res.set_content(ProfilePage(auth, PageUser(uid).name), kHtml);
    } else if (path == "/pc/changeprofile/profile/save" && post) {
        if (refuseUnsigned()) return true;
        const std::string name = Param(req, "username");
        std::string error;
        if (CharCount(name) < 2 || CharCount(name) > 16) {
            error = "昵称要 2 到 16 个字";
        } else if (!store.Query("SELECT id FROM passwords WHERE name=? AND id<>?", {name, uid})
                        .empty()) {
            error = "这个昵称已经有人用了";
        }
        if (!error.empty()) {
            res.set_content(ProfilePage(auth, name, error), kHtml);
            return true;
        }
        store.Query("UPDATE users SET name=? WHERE id=?", {name, uid});
        store.Query("UPDATE passwords SET name=? WHERE id=?", {name, uid});
        res.set_content(ProfilePage(auth, name, std::string(), true), kHtml);
    } else if (path == "/bookComment/pinlun") {
        const std::string book = Param(req, "book_name");
        const std::string author = Param(req, "author");
        std::vector<BookReview> reviews;
        for (const auto& row : store.Query(
                 "SELECT u.name, r.text, r.day FROM reviews r LEFT JOIN users u ON u.id = r.user "
                 "WHERE r.book=? AND r.author=? ORDER BY r.seq DESC",
                 {book, author})) {
            reviews.push_back({row[0], row[1], row[2]});
        }
        const std::string user = Param(req, "uid");
        res.set_content(
            ReviewPage(book, author, PageUser(user).id.empty() ? std::string() : user, reviews),
            kHtml);
    } else if (path == "/bookComment/add" && post) {
        const std::string book = Param(req, "book_name");
        const std::string author = Param(req, "author");
        const std::string user = Param(req, "uid");
        const std::string text = Param(req, "text");
        if (!PageUser(user).id.empty() && !text.empty() && CharCount(text) <= 500) {
            store.Query("INSERT INTO reviews(book, author, user, text, day) VALUES(?,?,?,?,?)",
                        {book, author, user, text, Today()});
        }
        res.status = 303;
        res.set_header("Location", "/bookComment/pinlun?book_name=" +
                                       httplib::detail::encode_query_param(book) +
                                       "&author=" + httplib::detail::encode_query_param(author) +
                                       "&uid=" + httplib::detail::encode_query_param(user));
    } else {
        return false;
    }
    return true;
}

void StandinService::Impl::HandlePack(const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/pack/redirect") {
        res.status = 302;
        res.set_header("Location",
                       "https://127.0.0.1:" + std::to_string(port) + "/pack/BookResource.zip");
        return;
    }
    if (packBytes.empty()) {
        res.status = 404;
        return;
    }
    res.set_content(ZipOneFile("BookResource.dll", packBytes), "application/zip");
}

StandinService::StandinService(StandinOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

StandinService::~StandinService() {
    Stop();
    if (impl_->ownFolder && !impl_->folder.empty()) {
        std::error_code ec;
        fs::remove_all(impl_->folder, ec);
    }
}

bool StandinService::Start(int port, int pagePort) {
    Impl& d = *impl_;
    if (d.api) return false;
    d.folder = d.options.folder;
    if (d.folder.empty()) {
        std::string pattern = (fs::temp_directory_path() / "tomel-standin-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        d.folder = pattern;
        d.ownFolder = true;
    }
    fs::create_directories(d.folder);
    if (!fs::exists(d.folder + "/server.pem") && !MakeCertificates(d.folder)) return false;
    if (!d.store.Open(d.folder + "/standin.sqlite")) return false;
    d.KeepOneRowPerBook();

    d.api = std::make_unique<httplib::SSLServer>((d.folder + "/server.pem").c_str(),
                                                 (d.folder + "/server.key").c_str());
    d.pages = std::make_unique<httplib::SSLServer>((d.folder + "/server.pem").c_str(),
                                                   (d.folder + "/server.key").c_str());
    if (!d.api->is_valid() || !d.pages->is_valid()) return false;
    for (httplib::Server* s : {static_cast<httplib::Server*>(d.api.get()),
                               static_cast<httplib::Server*>(d.pages.get())}) {
        s->new_task_queue = [] { return new httplib::ThreadPool(16); };
    }
    tomel_test::ListenBacklog apiBacklog(*d.api);
    tomel_test::ListenBacklog pageBacklog(*d.pages);
    for (httplib::Server* s : {static_cast<httplib::Server*>(d.api.get()),
                               static_cast<httplib::Server*>(d.pages.get())}) {
        // A refused body is never read: the answer goes at once (in place of
        // "100 Continue" when the client waits for one) and the connection
        // closes, so the unread body is not taken for the next request. The
        // library closes a connection only when writing an answer fails, so
        // the answer's body is written and then reported as failed.
        auto refuse = [](const httplib::Request& req, httplib::Response& res) {
            const int status = BodyRefusal(req);
            if (status == 0) return false;
            res.status = status;
            res.set_header("Connection", "close");
            static const std::string kRefused =
                "{\"message\":\"body refused\",\"result\":\"error\"}";
            res.set_content_provider(kRefused.size(), "application/json; charset=utf-8",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write(kRefused.data(), kRefused.size());
                                         return false;
                                     });
            return true;
        };
        s->set_pre_routing_handler([refuse](const httplib::Request& req, httplib::Response& res) {
            return refuse(req, res) ? httplib::Server::HandlerResponse::Handled
                                    : httplib::Server::HandlerResponse::Unhandled;
        });
        s->set_expect_100_continue_handler(
            [refuse](const httplib::Request& req, httplib::Response& res) {
                return refuse(req, res) ? res.status : 100;
            });
        s->set_payload_max_length(kMaxBodyBytes);
    }
    auto record = [&d](const httplib::Request& req, httplib::Response& res) {
        std::string body = req.body.empty() ? std::move(t_postBody) : req.body;
        t_postBody.clear();
        StandinRequest r{req.method,      req.path,  req.target, req.get_header_value("Host"),
                         std::move(body), res.status};
        std::lock_guard<std::mutex> guard(d.lock);
        d.requests.push_back(std::move(r));
    };
    auto api = [&d](const httplib::Request& req, httplib::Response& res) {
        [&] {
            std::lock_guard<std::mutex> guard(d.lock);
            // The review page is asked of the API host too, as a page
            // (without the host tag).
            if (req.path.rfind("/bookComment/", 0) == 0 && d.AccountPage(req, res)) return;
            if (auto it = d.fixed.find(req.path); it != d.fixed.end()) {
                res.status = it->second.first;
                res.set_content(it->second.second, "text/plain");
            } else if (req.path.rfind("/pack/", 0) == 0) {
                d.HandlePack(req, res);
            } else if (!d.Handle(req, res)) {
                d.ReplyError(res, 404, "no such request");
            }
            d.SaveAccounts();
        }();
        d.WaitWhileHeld(req.path);
    };
    d.api->Get(".*", api);
    // A form read by the handler itself (the library's own reading refuses
    // one of more than 8 KB), up to kMaxBodyBytes.
    auto withForm = [](auto handler) {
        return [handler](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& read) {
            httplib::Request form = req;
            const bool whole = read([&form](const char* data, std::size_t size) {
                if (form.body.size() + size > kMaxBodyBytes) return false;
                form.body.append(data, size);
                return true;
            });
            if (!whole) {
                res.status = 400;
                return;
            }
            if (form.get_header_value("Content-Type")
                    .rfind("application/x-www-form-urlencoded", 0) == 0) {
                httplib::detail::parse_query_text(form.body, form.params);
            }
            t_postBody = form.body;
            handler(form, res);
        };
    };
    d.api->Post(".*", withForm(api));
    d.api->set_post_routing_handler(record);

    auto pages = [&d](const httplib::Request& req, httplib::Response& res) {
        // The account host's pages; a plain page for the static address and
        // anything else.
        std::lock_guard<std::mutex> guard(d.lock);
        t_postBody.clear();
        if (d.AccountPage(req, res)) {
            d.SaveAccounts();
            return;
        }
        res.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tomel</title>"
            "</head><body></body></html>",
            kHtml);
    };
    d.pages->Get(".*", pages);
    d.pages->Post(".*", withForm(pages));
    d.statics = std::make_unique<httplib::Server>();
    // The store pages' lists under the static address, made from the books
    // the programs uploaded (newest first): the rankings, the categories and
    // each category's books. The pages read them from their own file pages.
    d.statics->Get(
        R"(/static/([a-z_0-9]+)\.json)", [&d](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Access-Control-Allow-Origin", "*");
            std::lock_guard<std::mutex> guard(d.lock);
            const std::string name = req.matches[1];
            const Json::Value books = d.Rows("SELECT record FROM books ORDER BY seq DESC", {});
            // Category names in the order they first appear; ids from 1.
            std::vector<std::string> categories;
            for (const Json::Value& b : books) {
                const std::string c = b["category_name"].asString();
                if (!c.empty() &&
                    std::find(categories.begin(), categories.end(), c) == categories.end()) {
                    categories.push_back(c);
                }
            }
            auto entry = [&d](const Json::Value& b) { return ListEntry(b, d.options.defaultSite); };
            Json::Value out(Json::arrayValue);
            if (name == "rank_hot" || name == "rank_new") {
                for (const Json::Value& b : books) out.append(entry(b));
            } else if (name == "rank_end") {
                // The service knows of no finished book.
            } else if (name == "categories") {
                for (std::size_t i = 0; i < categories.size(); ++i) {
                    Json::Value c;
                    c["id"] = static_cast<int>(i + 1);
                    c["name"] = categories[i];
                    out.append(c);
                }
            } else if (name.rfind("category_", 0) == 0) {
                const std::size_t index = std::strtoul(name.c_str() + 9, nullptr, 10);
                for (const Json::Value& b : books) {
                    if (index >= 1 && index <= categories.size() &&
                        b["category_name"].asString() == categories[index - 1]) {
                        out.append(entry(b));
                    }
                }
            } else {
                res.status = 404;
                return;
            }
            res.set_content(WriteJson(out), "application/json; charset=utf-8");
        });
    d.statics->Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tomel</title>"
            "</head><body></body></html>",
            kHtml);
    });

    // A port asked for must be free: the listeners never share a port with
    // another server (ListenBacklog keeps SO_REUSEPORT off).
    auto bind = [&d](httplib::Server& server, int wanted, int& bound) {
        errno = 0;
        bound = wanted == 0 ? server.bind_to_any_port("127.0.0.1")
                            : (server.bind_to_port("127.0.0.1", wanted) ? wanted : -1);
        if (bound > 0 || !d.startError.empty()) return;
        const int error = errno;
        d.startError =
            "port " + std::to_string(wanted) + " on 127.0.0.1 " +
            (error == EADDRINUSE ? std::string("is in use by another program")
                                 : "cannot be bound: " + std::string(std::strerror(error)));
    };
    d.startError.clear();
    bind(*d.api, port, d.port);
    bind(*d.pages, pagePort, d.pagePort);
    bind(*d.statics, 0, d.staticPort);
    if (d.port <= 0 || d.pagePort <= 0 || d.staticPort <= 0) {
        d.api.reset();
        d.pages.reset();
        d.statics.reset();
        return false;
    }
    apiBacklog.Widen();
    pageBacklog.Widen();
    {
        std::lock_guard<std::mutex> guard(d.lock);
        if (d.staticDomain.empty()) d.staticDomain = StaticBase() + "/static/";
    }
    d.apiThread = std::thread([&d] { d.api->listen_after_bind(); });
    d.pageThread = std::thread([&d] { d.pages->listen_after_bind(); });
    d.staticThread = std::thread([&d] { d.statics->listen_after_bind(); });
    while (!d.api->is_running() || !d.pages->is_running() || !d.statics->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void StandinService::Stop() {
    Impl& d = *impl_;
    HoldReplies(std::string(), false);
    if (d.api && d.apiThread.joinable()) {
        d.api->stop();
        d.apiThread.join();
    }
    if (d.pages && d.pageThread.joinable()) {
        d.pages->stop();
        d.pageThread.join();
    }
    if (d.statics && d.staticThread.joinable()) {
        d.statics->stop();
        d.staticThread.join();
    }
}

std::string StandinService::StartError() const {
    return impl_->startError;
}

int StandinService::Port() const {
    return impl_->port;
}
int StandinService::PagePort() const {
    return impl_->pagePort;
}
std::string StandinService::ApiBase() const {
    return "https://127.0.0.1:" + std::to_string(impl_->port);
}
std::string StandinService::PageBase() const {
    return "https://127.0.0.1:" + std::to_string(impl_->pagePort);
}
std::string StandinService::StaticBase() const {
    return "http://127.0.0.1:" + std::to_string(impl_->staticPort);
}
std::string StandinService::CaCertPath() const {
    return impl_->folder + "/ca.pem";
}
std::string StandinService::DatabasePath() const {
    return impl_->folder + "/standin.sqlite";
}

std::vector<std::pair<std::string, std::string>> StandinService::ClientEnvironment() const {
    std::vector<std::pair<std::string, std::string>> environment{
        {"TOMEL_SERVICE_API_BASE", ApiBase()},      {"TOMEL_CA_BUNDLE", CaCertPath()},
        {"TOMEL_HOST_TAG", impl_->options.hostTag}, {"TOMEL_TOKEN_TIME", impl_->options.timeText},
        {"TOMEL_TOKEN_SALT", impl_->options.salt},  {"TOMEL_ACCOUNT_BASE", PageBase()},
        {"TOMEL_PRODUCT_SITE", StaticBase()}};
    if (!impl_->options.defaultSite.empty()) {
        environment.emplace_back("TOMEL_DEFAULT_SITE_ID", impl_->options.defaultSite);
    }
    return environment;
}

void StandinService::AddUser(const StandinUser& user) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->store.Query(
        "REPLACE INTO users(id, loginkey, name, regday, onlineday, logintype, avatar)"
        " VALUES(?,?,?,?,?,?,?)",
        {user.id, user.loginKey, user.name, std::to_string(user.regDay),
         std::to_string(user.onlineDay), std::to_string(user.loginType), user.avatarPng});
    if (!user.password.empty()) {
        impl_->store.Query("REPLACE INTO passwords(id, name, password) VALUES(?,?,?)",
                           {user.id, user.name, user.password});
    }
}

void StandinService::SetStaticDomain(const std::string& text) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->staticDomain = text;
}

void StandinService::SetUpdateReply(const std::string& ini) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->updateReply = ini;
}

void StandinService::SetResourcePack(int version, const std::string& packBytes, bool offerAlways,
                                     bool redirect) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->packVersion = version;
    impl_->packBytes = packBytes;
    impl_->packOfferAlways = offerAlways;
    impl_->packRedirect = redirect;
}

void StandinService::SetFixedReply(const std::string& path, int status, const std::string& body) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (status == 0) {
        impl_->fixed.erase(path);
    } else {
        impl_->fixed[path] = {status, body};
    }
}

void StandinService::HoldReplies(const std::string& path, bool hold) {
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        if (hold) {
            impl_->held.insert(path);
        } else if (path.empty()) {
            impl_->held.clear();
            impl_->passes.clear();
        } else {
            impl_->held.erase(path);
            impl_->passes.erase(path);
        }
    }
    impl_->heldChanged.notify_all();
}

void StandinService::PassReplies(const std::string& path, int count) {
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        impl_->passes[path] += count;
    }
    impl_->heldChanged.notify_all();
}

Json::Value StandinService::Categories(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->CategoriesOf(userId);
}
Json::Value StandinService::Shelf(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->ShelfOf(userId);
}
Json::Value StandinService::History(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->HistoryOf(userId);
}
Json::Value StandinService::Settings(const std::string& userId) const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->SettingsOf(userId);
}
Json::Value StandinService::UploadedBooks() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->Rows("SELECT record FROM books ORDER BY seq", {});
}
void StandinService::PutHistoryRecord(const std::string& userId, const Json::Value& record) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->PutHistory(userId, record);
    impl_->SaveAccounts();
}

void StandinService::PutCategory(const std::string& userId, const Json::Value& entry) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->store.Query("REPLACE INTO categories(user, name, data) VALUES(?,?,?)",
                       {userId, entry["name"].asString(), WriteJson(entry)});
    impl_->SaveAccounts();
}

void StandinService::PutUploadedBook(const Json::Value& record) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->PutBook(record);
}

void StandinService::PutShelfEntry(const std::string& userId, const Json::Value& entry) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->store.Query(
        "REPLACE INTO shelf(user, siteid, bookid, data) VALUES(?,?,?,?)",
        {userId, entry["site_id"].asString(), entry["book_id"].asString(), WriteJson(entry)});
    impl_->SaveAccounts();
}

std::string StandinService::KeepAccountsIn(const std::string& path) {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->stateFile.Open(impl_->store.Handle(), path);
}

std::vector<StandinRequest> StandinService::Requests() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->requests;
}
void StandinService::ClearRequests() {
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->requests.clear();
}

}  // namespace Korvane::standin
