#include "database/MCBookTransaction.h"

#include <thread>
#include <utility>

#include "database/MCBookDataBase.h"

namespace Korvane {

MCBookTransaction::MCBookTransaction(MCBookDataBase& db) : db_(db) {
    MCDataBaseSemaphore& semaphore = db_.Semaphore();
    if (semaphore.IsKeptByThisThread()) {
        outer_ = db_.transaction_;
        begun_ = db_.Connection().ExecSQL(L"SAVEPOINT BookTransaction") != -1;
    } else {
        held_ = semaphore.Wait();
        semaphore.SetKeeper(std::this_thread::get_id());
        begun_ = db_.Connection().ExecSQL(L"BEGIN IMMEDIATE TRANSACTION") != -1;
    }
    db_.transaction_ = this;
}

MCBookTransaction::~MCBookTransaction() {
    End(false);
}

bool MCBookTransaction::Commit() {
    End(true);
    return committed_;
}

void MCBookTransaction::End(bool commit) {
    if (ended_) return;
    ended_ = true;
    MCSqlite& connection = db_.Connection();
    if (outer_) {
        if (commit) {
            committed_ = !begun_ || connection.ExecSQL(L"RELEASE SAVEPOINT BookTransaction") != -1;
        }
        if (begun_ && !committed_) {
            connection.ExecSQL(
                L"ROLLBACK TRANSACTION TO SAVEPOINT BookTransaction; RELEASE SAVEPOINT "
                L"BookTransaction");
        }
        db_.transaction_ = outer_;
        if (committed_) {
            for (auto& work : afterCommit_) outer_->afterCommit_.push_back(std::move(work));
        }
        return;
    }
    // Without a transaction (BEGIN refused) each statement has been written
    // on its own.
    if (commit) committed_ = !begun_ || connection.ExecSQL(L"COMMIT TRANSACTION") != -1;
    if (begun_ && !committed_ && connection.InTransaction()) {
        connection.ExecSQL(L"ROLLBACK TRANSACTION");
    }
    db_.transaction_ = nullptr;
    db_.Semaphore().SetKeeper(std::thread::id());
    if (held_) db_.Semaphore().Release();
    if (committed_) {
        for (auto& work : afterCommit_) work();
    }
}

void MCBookTransaction::AfterCommit(MCBookDataBase& db, std::function<void()> work) {
    if (db.Semaphore().IsKeptByThisThread() && db.transaction_) {
        db.transaction_->afterCommit_.push_back(std::move(work));
        return;
    }
    work();
}

}  // namespace Korvane
