// Queue rows on their way to the service: the sender marks of SyncBook and
// SyncCategory.
#include <set>

#include "database/MCBookDataBase.h"
#include "database/StatementHelpers.h"

namespace Korvane {

namespace {

bool MarkRow(MCSqlite& db, const wchar_t* table, int id, const std::wstring& sender,
             const std::wstring& userId) {
    MCSqliteStmt stmt;
    const std::wstring sql = std::wstring(L"UPDATE ") + table + L" SET Sender=:Sender" +
                             (userId.empty() ? L"" : L", UserID=:UserID") + L" WHERE ID=:ID;";
    if (!stmt.prepare(db.DataBase(), sql) || !stmt.bind_text(L":Sender", sender) ||
        !stmt.bind_int(L":ID", id) || (!userId.empty() && !stmt.bind_text(L":UserID", userId))) {
        return false;
    }
    return stmt.step();
}

}  // namespace

std::wstring MCBookDataBase::SyncSender() {
    MCSemaphoreHold hold(&semaphore_);
    if (sender_.Held() || path_.empty()) return sender_.Name();
    // Rows still marked with the name are an earlier holder's, who died
    // before they were answered.
    if (sender_.Take(path_)) RequeueSenderUnlocked(sender_.Name());
    return sender_.Name();
}

bool MCBookDataBase::IsSyncSenderLive(const std::wstring& sender) {
    MCSemaphoreHold hold(&semaphore_);
    return IsSenderLiveUnlocked(sender);
}

bool MCBookDataBase::IsSenderLiveUnlocked(const std::wstring& sender) {
    if (sender.empty()) return false;
    if (sender_.Held() && sender == sender_.Name()) return true;
    return sender_.IsHeldElsewhere(path_, sender);
}

bool MCBookDataBase::RequeueSenderUnlocked(const std::wstring& sender) {
    bool ok = true;
    for (const wchar_t* table : {L"SyncBook", L"SyncCategory"}) {
        MCSqliteStmt stmt;
        ok = stmt.prepare(db_.DataBase(), std::wstring(L"UPDATE ") + table +
                                              L" SET Sender='' WHERE Sender=:Sender;") &&
             stmt.bind_text(L":Sender", sender) && stmt.step() && ok;
    }
    return ok;
}

void MCBookDataBase::RequeueRowsOfGoneSenders() {
    // Under the semaphore throughout: a sender that takes a name requeues
    // its rows under it too, so no row it marks afterwards is taken for one
    // of the dead.
    MCSemaphoreHold hold(&semaphore_);
    std::set<std::wstring> senders;
    for (const wchar_t* table : {L"SyncBook", L"SyncCategory"}) {
        MCSqlite3Query query;
        if (!dbstmt::Select(
                db_, std::wstring(L"SELECT DISTINCT Sender FROM ") + table + L" WHERE Sender<>'';",
                {}, query)) {
            continue;
        }
        for (std::size_t row = 0; row < query.RowCount(); ++row) {
            std::wstring sender;
            if (query.FieldValue(row, 0, sender)) senders.insert(sender);
        }
    }
    for (const std::wstring& sender : senders) {
        if (!IsSenderLiveUnlocked(sender)) RequeueSenderUnlocked(sender);
    }
}

bool MCBookDataBase::MarkSyncBook(int id, const std::wstring& sender, const std::wstring& userId) {
    MCSemaphoreHold hold(&semaphore_);
    return MarkRow(db_, L"SyncBook", id, sender, userId);
}

bool MCBookDataBase::MarkSyncCategory(int id, const std::wstring& sender,
                                      const std::wstring& userId) {
    MCSemaphoreHold hold(&semaphore_);
    return MarkRow(db_, L"SyncCategory", id, sender, userId);
}

}  // namespace Korvane
