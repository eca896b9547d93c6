// One write transaction of the book database, under the database semaphore:
// what runs in it is committed together or not at all. The semaphore is held
// from the start to the end, and the thread that runs the transaction takes
// the database's own locked operations meanwhile without waiting again, so a
// local change and the queue row that carries it to the web service are
// written by the same calls as one by one, and committed as one.
//
// A transaction begun on a thread that already runs one on that database is
// a save point inside it: its rollback undoes only its own part, and the
// outermost one commits.
//
// Work that must not run under the semaphore (starting a request, taking a
// lock that others hold while they use the database) is handed to
// AfterCommit: it runs once the outermost transaction has committed and is
// dropped with a rollback.
#pragma once

#include <functional>
#include <vector>

namespace Korvane {

class MCBookDataBase;

class MCBookTransaction {
public:
    explicit MCBookTransaction(MCBookDataBase& db);
    // Rolls back what was not committed.
    ~MCBookTransaction();
    MCBookTransaction(const MCBookTransaction&) = delete;
    MCBookTransaction& operator=(const MCBookTransaction&) = delete;

    // Commits and then runs the work handed to AfterCommit (a save point
    // hands it to the transaction it is part of). False when the commit
    // failed: nothing of the transaction was written.
    bool Commit();

    // Runs `work` after the commit of the transaction this thread runs on
    // `db`, or at once when it runs none.
    static void AfterCommit(MCBookDataBase& db, std::function<void()> work);

private:
    void End(bool commit);

    MCBookDataBase& db_;
    MCBookTransaction* outer_ = nullptr;  // the transaction this one is a save point of
    bool held_ = false;                   // the semaphore was taken by this one
    bool begun_ = false;
    bool ended_ = false;
    bool committed_ = false;
    std::vector<std::function<void()>> afterCommit_;
};

}  // namespace Korvane
