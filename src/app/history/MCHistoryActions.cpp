#include "app/history/MCHistoryActions.h"

#include "app/history/MCHistoryList.h"
#include "base/Files.h"
#include "base/Strings.h"
#include "base/ZRThread.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "platform/core/FileSystem.h"
#include "service/MCSyncFlags.h"
#include "service/MCSyncQueue.h"
#include "service/MCUser.h"
#include "service/SyncOperations.h"

namespace Korvane {
namespace {

bool IsHistoryWrite(const std::wstring& syncType) {
    return syncType == L"AddHistory" || syncType == L"ModifyHistory";
}

// The job of one folder-delete worker.
struct FolderDeleteJob {
    std::vector<MCHistoryItemRecord> records;
    MCBookDataBase* db = nullptr;
};

void DeleteUnshelvedBookFolders(void* data) {
    std::unique_ptr<FolderDeleteJob> job(static_cast<FolderDeleteJob*>(data));
    for (const MCHistoryItemRecord& r : job->records) {
        if (!job->db->IsInShelf(r.SiteID, r.StoryID)) {
            MCHistoryActions::DeleteBookCacheFolder(r.SiteID, r.StoryID);
        }
    }
}

}  // namespace

MCHistoryActions::MCHistoryActions(MCUser& user, MCSyncQueue& queue, MCSyncFlags& flags,
                                   MCBookDataBase& db)
    : user_(user), queue_(queue), flags_(flags), db_(db) {}

MCHistoryActions::~MCHistoryActions() {
    WaitForFolderDeletes();
}

void MCHistoryActions::WaitForFolderDeletes() {
    for (auto& thread : FolderDeleteThreads) thread->Join();
    FolderDeleteThreads.clear();
}

void MCHistoryActions::DeleteBookCacheFolder(const std::wstring& siteId,
                                             const std::wstring& storyId) {
    // The key is 32 hexadecimal digits: never a separator or "..".
    const std::wstring folder = BookFolderPath(siteId, storyId);
    if (folder.empty() || !platform::PathExists(folder)) return;
    DeleteFolder(folder);
}

void MCHistoryActions::ReloadHistory() {
    if (!list_) return;
    std::vector<MCHistoryBookRecord> books;
    db_.GetHistoryBooks(books);
    list_->SetBooks(books);
}

void MCHistoryActions::SetAllHistorySyncStates(std::int32_t state) {
    if (!list_) return;
    for (int i = 0; i < list_->GetCount(); ++i) {
        if (MCHistoryListItem* row = list_->Row(i)) row->SetSyncState(state);
    }
}

void MCHistoryActions::RefreshHistorySyncStates() {
    if (!list_) return;
    if (!flags_.HistorySynced()) {
        SetAllHistorySyncStates(kHistorySyncFailed);
        return;
    }
    std::vector<MCHistoryItemRecord> records;
    list_->GetAllRecords(records);
    for (const MCHistoryItemRecord& r : records) {
        const bool pending = queue_.IsHistoryWritePending(r.ID);
        list_->SetSyncState(r.SiteID, r.StoryID, pending ? kHistorySyncRunning : kHistorySyncOk);
    }
}

void MCHistoryActions::OnHistorySyncReport(std::uintptr_t kind, const std::wstring& recordId) {
    if (!list_) return;
    const std::int32_t state = kind == 0   ? kHistorySyncRunning
                               : kind == 1 ? kHistorySyncFailed
                               : kind == 2 ? kHistorySyncOk
                                           : -1;
    if (state >= 0) list_->SetSyncStateById(recordId, state);
}

void MCHistoryActions::RemoveFromHistory(const MCHistoryItemRecord& record,
                                         const std::wstring& userId) {
    db_.RemoveFromHistory(record.SiteID, record.StoryID);
    MCBookRecord book;
    db_.GetBook(record.SiteID, record.StoryID, book);
    const std::wstring previous = book.ID;
    std::int32_t operation = kSyncDelHistory;
    if (book.InShelf) {
        book.ID = NewGuidString();
        db_.SetBookID(book.SiteID, book.StoryID, book.ID);
        operation = kSyncModifyHistory;
    }
    queue_.SyncBook(previous, userId, operation, book);
}

void MCHistoryActions::StartFolderDelete(std::vector<MCHistoryItemRecord> records) {
    auto* job = new FolderDeleteJob{std::move(records), &db_};
    auto thread = std::make_unique<ZRThread>(DeleteUnshelvedBookFolders, job);
    if (!thread->Start()) {
        delete job;
        return;
    }
    FolderDeleteThreads.push_back(std::move(thread));
}

void MCHistoryActions::RemoveHistoryItem(MCHistoryListItem* row) {
    if (!row) return;
    const MCHistoryItemRecord record = row->GetRecord();
    if (list_) list_->RemoveBook(record.SiteID, record.StoryID);
    RemoveFromHistory(record, user_.UserID());
    StartFolderDelete({record});
}

void MCHistoryActions::DeleteCheckedHistory() {
    if (!list_) return;
    std::vector<MCHistoryItemRecord> records;
    list_->GetCheckedRecords(records);
    if (records.empty()) return;
    for (const MCHistoryItemRecord& record : records) {
        RemoveFromHistory(record, std::wstring());
        list_->RemoveBook(record.SiteID, record.StoryID);
    }
    StartFolderDelete(std::move(records));
}

void MCHistoryActions::ResyncCheckedHistory() {
    if (!list_) return;
    std::vector<MCHistoryListItem*> rows;
    list_->GetCheckedItems(rows);
    std::vector<MCSyncBookRecord> queued;
    db_.GetSyncBooks(queued);
    for (MCHistoryListItem* row : rows) {
        row->SetSyncState(kHistorySyncRunning);
        const MCHistoryItemRecord record = row->GetRecord();
        MCBookRecord book;
        db_.GetBook(record.SiteID, record.StoryID, book);
        bool found = false;
        for (auto it = queued.begin(); it != queued.end(); ++it) {
            if (it->Book.ID != record.ID || !IsHistoryWrite(it->SyncType)) continue;
            found = true;
            const MCSyncBookRecord again = *it;
            queued.erase(it);
            db_.DeleteSyncBook(again.ID);
            if (!queue_.SyncBook(again.RecordID, std::wstring(), SyncTypeFromName(again.SyncType),
                                 again.Book)) {
                row->SetSyncState(kHistorySyncFailed);
            }
            break;
        }
        if (found) continue;
        // A change of the same record still waiting in flight is replaced.
        queue_.DropInFlightModify(book.ID);
        if (!queue_.SyncBook(book.ID, std::wstring(), kSyncModifyHistory, book)) {
            row->SetSyncState(kHistorySyncFailed);
        }
    }
}

void MCHistoryActions::ResyncHistoryItem(MCHistoryListItem* row) {
    if (!row) return;
    const MCHistoryItemRecord record = row->GetRecord();
    std::vector<MCSyncBookRecord> queued;
    db_.GetSyncBooks(queued);
    for (const MCSyncBookRecord& q : queued) {
        if (q.Book.ID != record.ID || !IsHistoryWrite(q.SyncType)) continue;
        db_.DeleteSyncBook(q.ID);
        const bool sent =
            queue_.SyncBook(q.RecordID, std::wstring(), SyncTypeFromName(q.SyncType), q.Book);
        row->SetSyncState(sent ? kHistorySyncRunning : kHistorySyncFailed);
        return;
    }
    MCBookRecord book;
    db_.GetBook(record.SiteID, record.StoryID, book);
    if (!queue_.SyncBook(book.ID, std::wstring(), kSyncModifyHistory, book)) {
        row->SetSyncState(kHistorySyncFailed);
    }
}

}  // namespace Korvane
