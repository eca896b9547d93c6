// A stand-in for the product's web service, for tests and demonstrations:
// an HTTPS server on 127.0.0.1 (certificate of a test authority made at run
// time) answering the service's API as the programs expect it, keeping
// users, categories, bookshelf, reading history and reading settings in its
// own SQLite file. It checks the host tag of every API request and the token
// of every signed one, and rejects a wrong one. It also serves the static
// page address, the program-update reply and a resource pack; a second
// HTTPS listener (same test authority) serves the account pages (sign-in,
// registration, avatar, password, profile and book reviews) and a plain
// HTTP one the static pages and the product site.
//
// Use it in-process (Start on port 0, then point the programs at it with
// ClientEnvironment) or through tools/standin-service.
#pragma once

#include <json/value.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Korvane::standin {

struct StandinUser {
    std::string id;
    std::string loginKey;
    std::string name;  // UTF-8
    int regDay = 0;
    int onlineDay = 0;
    int loginType = 0;
    std::string avatarPng;  // bytes; sent as Base64
    std::string password;   // for the account host's login page; empty: no page login
};

struct StandinRequest {
    std::string method;
    std::string path;
    std::string target;  // path and query as received
    std::string host;    // the Host header
    std::string body;
    int status = 0;
};

struct StandinOptions {
    // Folder of the database, the certificates and the packs; empty: a
    // temporary folder removed with the service.
    std::string folder;
    std::string hostTag = "qelvoh";
    std::string timeText = "1365059483";
    std::string salt = "qelvo#Tomel@2013";
    // The programs' default site (a fixture site's id): its books in the
    // lists carry their story ids, and the programs are pointed at it.
    // Empty: no site is the default one.
    std::string defaultSite;
};

class StandinService {
public:
    explicit StandinService(StandinOptions options = StandinOptions());
    ~StandinService();
    StandinService(const StandinService&) = delete;
    StandinService& operator=(const StandinService&) = delete;

    // Listens on 127.0.0.1: the API over HTTPS on `port` (0: any free port)
    // and the pages over HTTPS on `pagePort`. False when a port cannot be
    // bound or the certificates cannot be made.
    bool Start(int port = 0, int pagePort = 0);
    // Why the last Start could not bind its ports ("port 9090 on 127.0.0.1 is
    // in use by another program"); empty when it could.
    std::string StartError() const;
    void Stop();
    int Port() const;
    int PagePort() const;
    std::string ApiBase() const;     // "https://127.0.0.1:<port>"
    std::string PageBase() const;    // "https://127.0.0.1:<page port>": the account pages
    std::string StaticBase() const;  // "http://127.0.0.1:<port>": static pages, product site
    std::string CaCertPath() const;
    std::string DatabasePath() const;
    // Variables that point the programs at this service: the API base, the
    // CA bundle, the host tag, the token's time text and salt, the account
    // pages.
    std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;

    void AddUser(const StandinUser& user);

    // The body of "/pc/static_domain/" (default: StaticBase() + "/static/").
    void SetStaticDomain(const std::string& text);
    // The INI text of the program-update check.
    void SetUpdateReply(const std::string& ini);
    // The resource pack offered by the pack check: its version and bytes.
    // It is offered when the client's version is lower, or always when
    // `offerAlways` is set. Downloads are ZIP archives holding the pack as
    // their only file; with `redirect` the download answers 302 first.
    void SetResourcePack(int version, const std::string& packBytes, bool offerAlways = false,
                         bool redirect = false);
    // Replaces the reply of one path with a fixed body and status (for
    // replies that are not JSON, and the like); status 0 removes it.
    void SetFixedReply(const std::string& path, int status, const std::string& body);
    // Requests of `path` are still handled (their data stored), but their
    // replies wait until the hold is lifted: a client that goes away meanwhile
    // never hears the answer. An empty path with `hold` false lifts every
    // hold; Stop lifts them all.
    void HoldReplies(const std::string& path, bool hold);
    // Lets `count` replies of a held path go (those waiting first, then the
    // next to come) while the hold stays: a service that answers one change
    // at a time, at the test's pace.
    void PassReplies(const std::string& path, int count);

    // Stored data of a user, as the service answers it.
    Json::Value Categories(const std::string& userId) const;  // [{"name", "data"}]
    Json::Value Shelf(const std::string& userId) const;       // [{"site_id", "book_id", "data"}]
    Json::Value History(const std::string& userId) const;     // [history records]
    Json::Value Settings(const std::string& userId) const;    // object or null
    Json::Value UploadedBooks() const;                        // [{form values}]
    // Puts a history record as it is (for records of an older form).
    void PutHistoryRecord(const std::string& userId, const Json::Value& record);
    // Puts a category ({"name", "data": CategoryData}) and a bookshelf entry
    // ({"site_id", "book_id", "data": ShelfRecordData}) as they are.
    void PutCategory(const std::string& userId, const Json::Value& entry);
    void PutShelfEntry(const std::string& userId, const Json::Value& entry);
    // Puts a book as an upload would ({form values}).
    void PutUploadedBook(const Json::Value& record);

    // Keeps the accounts' categories, bookshelf, reading history and reading
    // settings in the file at `path` (AccountState.h), as a service keeps
    // them across its restarts: what the file holds of a user replaces what
    // is held of them now (a list that the file does not hold well stays),
    // and from now on every change is written to it (AccountStateFile.h). A
    // file that could not be used whole is copied beside it first; one that
    // could not be read whole, or not copied, is never written over. The
    // returned note says what was wrong with it, empty when nothing was.
    // Call it after Start.
    std::string KeepAccountsIn(const std::string& path);

    std::vector<StandinRequest> Requests() const;
    void ClearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Korvane::standin
