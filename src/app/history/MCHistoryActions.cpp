#include "app/history/MCHistoryActions.h"

#include <optional>

#include "app/history/MCHistoryList.h"
#include "app/shelf/MCBookSlug.h"
#include "app/sync/LeftHistorySync.h"
#include "base/Files.h"
#include "base/Strings.h"
#include "base/ZRThread.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "database/MCBookTransaction.h"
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
    // The change and its queue row commit together.
    MCBookTransaction transaction(db_);
    db_.RemoveFromHistory(record.SiteID, record.StoryID);
    MCBookRecord book;
    db_.GetBook(record.SiteID, record.StoryID, book);
    SyncLeftHistory(db_, queue_, userId, book);
    transaction.Commit();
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
    if (strip_) strip_->RemoveBook(record.SiteID, record.StoryID);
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
        if (strip_) strip_->RemoveBook(record.SiteID, record.StoryID);
    }
    StartFolderDelete(std::move(records));
}

bool MCHistoryActions::SendAgain(const MCHistoryItemRecord& record) {
    MCBookRecord book;
    db_.GetBook(record.SiteID, record.StoryID, book);
    std::optional<MCSyncBookRecord> queued;
    queue_.WithLock([&] {
        std::vector<MCSyncBookRecord> rows;
        db_.GetSyncBooks(rows);
        for (const MCSyncBookRecord& row : rows) {
            if (row.Book.ID != record.ID || !IsHistoryWrite(row.SyncType)) continue;
            // On its way (here or in the reader): its sender settles it.
            if (db_.IsSyncSenderLive(row.Sender)) continue;
            db_.DeleteSyncBook(row.ID);
            queued = row;
            return;
        }
        // A change of the same record still waiting in flight is replaced.
        queue_.DropInFlightModify(book.ID);
    });
    if (queued) {
        return queue_.SyncBook(queued->RecordID, std::wstring(), SyncTypeFromName(queued->SyncType),
                               queued->Book);
    }
    return queue_.SyncBook(book.ID, std::wstring(), kSyncModifyHistory, book);
}

void MCHistoryActions::ResyncCheckedHistory() {
    if (!list_) return;
    std::vector<MCHistoryListItem*> rows;
    list_->GetCheckedItems(rows);
    for (MCHistoryListItem* row : rows) {
        row->SetSyncState(kHistorySyncRunning);
        if (!SendAgain(row->GetRecord())) row->SetSyncState(kHistorySyncFailed);
    }
}

void MCHistoryActions::ResyncHistoryItem(MCHistoryListItem* row) {
    if (!row) return;
    row->SetSyncState(SendAgain(row->GetRecord()) ? kHistorySyncRunning : kHistorySyncFailed);
}

bool MCHistoryActions::ClearHistory(const std::function<bool()>& confirm) {
    if (!user_.IsLogin() || !confirm()) return false;
    const std::wstring userId = user_.UserID();
    {
        MCBookTransaction transaction(db_);
        std::vector<MCShelfBookRecord> shelf;
        db_.GetShelfBooks(shelf);
        std::vector<MCBookRecord> books;
        if (!shelf.empty()) db_.GetHistoryBookRecords(books);
        db_.RemoveFromHistory(std::wstring(), std::wstring());
        if (shelf.empty()) {
            queue_.SyncBook(std::wstring(), userId, kSyncClrHistory, MCBookRecord());
        } else {
            for (MCBookRecord& book : books) SyncLeftHistory(db_, queue_, userId, book);
        }
        transaction.Commit();
    }
    if (list_) list_->SetBooks({});
    return true;
}

}  // namespace Korvane
