#include "service/MCSyncQueue.h"

#include <utility>

#include "base/http/MCWinHttp.h"
#include "database/MCBookDataBase.h"
#include "database/MCBookTransaction.h"
#include "service/MCServiceReply.h"
#include "service/MCSyncFlags.h"
#include "service/MCUser.h"
#include "service/ServiceRequests.h"

namespace Korvane {
namespace {

constexpr std::int32_t kSyncRequestType = 7;

bool IsHistoryWrite(std::int32_t operation) {
    return operation == kSyncAddHistory || operation == kSyncModifyHistory;
}

bool SameBook(const MCBookRecord& a, const MCBookRecord& b) {
    return a.SiteID == b.SiteID && a.StoryID == b.StoryID;
}

}  // namespace

MCSyncQueue::MCSyncQueue(MCUser& user, MCSyncFlags& flags, MCBookDataBase& db, ISyncQueueHost& host)
    : user_(user), flags_(flags), db_(db), host_(host) {}

MCSyncQueue::~MCSyncQueue() {
    StoreUnsent();
}

std::wstring MCSyncQueue::BuildUrl(std::int32_t operation, const std::wstring& userId,
                                   const MCCategoryRecord* category, const MCBookRecord* book) {
    switch (operation) {
        case kSyncAddCategory:
            return AddCategoryUrl(userId, *category);
        case kSyncDelCategory:
            return DelCategoryUrl(userId, category->CategoryName);
        case kSyncClrHistory:
            return TruncateHistoryUrl(userId);
        case kSyncDelHistory:
            return DelHistoryUrl(userId, *book);
        case kSyncAddHistory:
        case kSyncModifyHistory:
        case kSyncAddBookShelf:
        case kSyncDelBookShelf:
        case kSyncModifyBookShelf:
            return AddHistoryUrl(userId, *book);
        default:
            return {};
    }
}

void MCSyncQueue::SyncCategory(const std::wstring& userId, std::int32_t operation,
                               const MCCategoryRecord& category, int queuedRow) {
    if (!IsCategoryOperation(operation)) return;
    const MCUserRecord signedIn = user_.Record();
    const bool loggedIn = user_.IsLogin();
    if (!loggedIn && operation == kSyncDelCategory) {
        // Only what was queued while signed out: other users' rows stay theirs.
        std::vector<MCSyncCategoryRecord> rows;
        db_.GetSyncCategories(rows);
        for (const MCSyncCategoryRecord& row : rows) {
            if (row.UserID.empty() && row.CategoryName == category.CategoryName) {
                db_.DeleteSyncCategory(row.ID);
            }
        }
        return;
    }
    if (!userId.empty() && userId != signedIn.UserID) return;
    const std::wstring owner = signedIn.UserID;
    if (loggedIn) {
        if (flags_.CategoriesSynced()) {
            MCSyncRequest request;
            request.Type = operation;
            request.URL = BuildUrl(operation, owner, &category, nullptr);
            request.Category = category;
            request.UserID = owner;
            request.RowID = queuedRow;
            Send(std::move(request));
        } else {
            if (!queuedRow) {
                db_.AddSyncCategory(owner, category.ID, SyncTypeName(operation),
                                    category.CategoryName, category.CategoryIndex);
            }
            RestartChainAfterCommit();
        }
        return;
    }
    if (operation == kSyncAddCategory && !queuedRow) {
        db_.AddSyncCategory(std::wstring(), category.ID, SyncTypeName(operation),
                            category.CategoryName, category.CategoryIndex);
    }
}

bool MCSyncQueue::SyncBook(const std::wstring& previousId, const std::wstring& userId,
                           std::int32_t operation, const MCBookRecord& book, int queuedRow) {
    if (!IsBookOperation(operation)) return false;
    const bool loggedIn = user_.IsLogin();
    if (!loggedIn && (operation == kSyncDelHistory || operation == kSyncDelBookShelf)) {
        std::vector<MCSyncBookRecord> rows;
        db_.GetSyncBooks(rows);
        for (const MCSyncBookRecord& row : rows) {
            if (!row.UserID.empty() || !SameBook(row.Book, book)) continue;
            const std::int32_t queued = SyncTypeFromName(row.SyncType);
            const bool drop = operation == kSyncDelHistory
                                  ? (queued == kSyncAddHistory || queued == kSyncModifyHistory ||
                                     queued == kSyncAddBookShelf)
                                  : (queued == kSyncAddBookShelf || queued == kSyncModifyBookShelf);
            if (drop) db_.DeleteSyncBook(row.ID);
        }
        return true;
    }
    const std::wstring owner = user_.UserID();
    if (!userId.empty() && userId != owner) return false;
    if (operation != kSyncClrHistory &&
        (book.SiteID.empty() || book.StoryID.empty() || book.StoryName.empty())) {
        return false;
    }
    if (loggedIn) {
        if (flags_.HistorySynced()) {
            MCSyncRequest request;
            request.Type = operation;
            request.URL = BuildUrl(operation, owner, nullptr, &book);
            request.Guid = previousId;
            request.Book = book;
            request.UserID = owner;
            request.RowID = queuedRow;
            Send(std::move(request));
        } else {
            if (!queuedRow) db_.AddSyncBook(owner, previousId, SyncTypeName(operation), book);
            if (IsHistoryWrite(operation)) {
                const std::wstring id = book.ID;
                MCBookTransaction::AfterCommit(db_, [this, id] {
                    host_.OnHistoryRecordSync(ISyncQueueHost::kHistoryRecordQueued, id);
                });
            }
            RestartChainAfterCommit();
        }
        return true;
    }
    if (!queuedRow && (operation == kSyncAddHistory || operation == kSyncModifyHistory ||
                       operation == kSyncAddBookShelf || operation == kSyncModifyBookShelf)) {
        db_.AddSyncBook(std::wstring(), previousId, SyncTypeName(operation), book);
    }
    return true;
}

void MCSyncQueue::RestartChainAfterCommit() {
    MCBookTransaction::AfterCommit(db_, [this] { host_.RestartAccountChain(); });
}

void MCSyncQueue::Send(MCSyncRequest request) {
    const bool report = IsHistoryWrite(request.Type);
    const std::wstring id = request.Book.ID;
    AddSyncRequest(request);
    if (report) {
        MCBookTransaction::AfterCommit(
            db_, [this, id] { host_.OnHistoryRecordSync(ISyncQueueHost::kHistoryRecordSent, id); });
    }
    SendNextSyncRequest();
}

void MCSyncQueue::AddSyncRequest(const MCSyncRequest& request) {
    MCSyncRequest entry = request;
    // On disk before it can go out: a kill from here on leaves the row for
    // the next merge. Inside a transaction the row commits with the change
    // that made it, and only then does the operation join the list.
    WriteAhead(entry);
    MCBookTransaction::AfterCommit(db_, [this, entry = std::move(entry)]() mutable {
        ZRAutoLock guard(SyncRequestLock);
        inFlight_.push_back(std::move(entry));
    });
}

void MCSyncQueue::WriteAhead(MCSyncRequest& request) {
    const std::wstring sender = db_.SyncSender();
    if (request.RowID) {
        if (IsCategoryOperation(request.Type)) {
            db_.MarkSyncCategory(request.RowID, sender, request.UserID);
        } else {
            db_.MarkSyncBook(request.RowID, sender, request.UserID);
        }
        return;
    }
    if (IsCategoryOperation(request.Type)) {
        db_.AddSyncCategory(request.UserID, request.Category.ID, SyncTypeName(request.Type),
                            request.Category.CategoryName, request.Category.CategoryIndex, sender,
                            &request.RowID);
    } else if (IsBookOperation(request.Type)) {
        db_.AddSyncBook(request.UserID, request.Guid, SyncTypeName(request.Type), request.Book,
                        sender, &request.RowID);
    }
}

void MCSyncQueue::DeleteRow(const MCSyncRequest& request) {
    if (!request.RowID) return;
    if (IsCategoryOperation(request.Type)) {
        db_.DeleteSyncCategory(request.RowID);
    } else {
        db_.DeleteSyncBook(request.RowID);
    }
}

void MCSyncQueue::SendNextSyncRequest() {
    // Never under a transaction's hold of the database semaphore: a reply
    // holds SyncRequestLock while it writes the queue tables.
    MCBookTransaction::AfterCommit(db_, [this] { StartSending(); });
}

void MCSyncQueue::StartSending() {
    MCWinHttp* old = nullptr;
    {
        ZRAutoLock guard(SyncRequestLock);
        if (inFlight_.empty() || carrying_) return;
        // The previous request has returned its last reply; its thread ends
        // without our lock.
        old = request_;
        request_ = NewServiceRequest(this, kSyncRequestType);
        request_->SetAutoFinish(false);
        SetCarrying(true);
        followUps_ = 0;
        const MCSyncRequest& first = inFlight_.front();
        request_->Start(IsBookOperation(first.Type) || IsCategoryOperation(first.Type)
                            ? first.URL
                            : std::wstring());
    }
    delete old;
}

void MCSyncQueue::StoreUnsent() {
    MCWinHttp* running = nullptr;
    {
        ZRAutoLock guard(SyncRequestLock);
        std::swap(running, request_);
        SetCarrying(false);
    }
    // A reply in progress finishes first (it may confirm or requeue the
    // first operation); none starts after.
    if (running) {
        running->Abort();
        delete running;
    }
    ZRAutoLock guard(SyncRequestLock);
    for (const MCSyncRequest& request : inFlight_) Requeue(request);
    inFlight_.clear();
}

void MCSyncQueue::Requeue(const MCSyncRequest& request) {
    if (request.RowID) {
        if (IsCategoryOperation(request.Type)) {
            db_.MarkSyncCategory(request.RowID, std::wstring());
            return;
        }
        if (IsHistoryWrite(request.Type)) {
            host_.OnHistoryRecordSync(ISyncQueueHost::kHistoryRecordQueued, request.Book.ID);
        }
        db_.MarkSyncBook(request.RowID, std::wstring());
        return;
    }
    if (IsCategoryOperation(request.Type)) {
        db_.AddSyncCategory(request.UserID, request.Category.ID, SyncTypeName(request.Type),
                            request.Category.CategoryName, request.Category.CategoryIndex);
        return;
    }
    if (!IsBookOperation(request.Type)) return;
    if (IsHistoryWrite(request.Type)) {
        host_.OnHistoryRecordSync(ISyncQueueHost::kHistoryRecordQueued, request.Book.ID);
    }
    db_.AddSyncBook(request.UserID, request.Guid, SyncTypeName(request.Type), request.Book);
}

std::vector<MCSyncRequest> MCSyncQueue::InFlight() {
    ZRAutoLock guard(SyncRequestLock);
    return inFlight_;
}

bool MCSyncQueue::IsHistoryWritePending(const std::wstring& recordId) {
    ZRAutoLock guard(SyncRequestLock);
    for (const MCSyncRequest& request : inFlight_) {
        if (request.Book.ID == recordId && IsHistoryWrite(request.Type)) return true;
    }
    return false;
}

void MCSyncQueue::WithLock(const std::function<void()>& work) {
    ZRAutoLock guard(SyncRequestLock);
    work();
}

bool MCSyncQueue::DropInFlightModify(const std::wstring& recordId) {
    ZRAutoLock guard(SyncRequestLock);
    // The first entry may be on the wire: its reply owns it.
    const std::size_t first = carrying_ ? 1 : 0;
    for (std::size_t i = inFlight_.size(); i-- > first;) {
        const MCSyncRequest& request = inFlight_[i];
        if (request.Type == kSyncModifyHistory && request.Guid == recordId &&
            request.Book.ID == recordId) {
            DeleteRow(request);
            inFlight_.erase(inFlight_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool MCSyncQueue::IsSending() {
    ZRAutoLock guard(SyncRequestLock);
    return carrying_;
}

bool MCSyncQueue::WaitSettled(std::uint32_t timeoutMs) {
    return WaitForObject(settled_, timeoutMs) == kZRWaitObject0;
}

void MCSyncQueue::SetCarrying(bool carrying) {
    carrying_ = carrying;
    if (carrying) {
        ResetEventHandle(settled_);
    } else {
        SetEventHandle(settled_);
    }
}

std::wstring MCSyncQueue::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    ZRAutoLock guard(SyncRequestLock);
    // A request that was stopped, or a list emptied by a logout while the
    // reply was on its way: nothing to confirm or requeue.
    if (request != request_ || !carrying_ || inFlight_.empty()) {
        if (request == request_) SetCarrying(false);
        return {};
    }
    const MCSyncRequest done = inFlight_.front();
    inFlight_.erase(inFlight_.begin());
    MCServiceReply reply;
    const bool ok = !failed && reply.Parse(request->GetBodyText()) && reply.IsOk();
    if (ok) {
        DeleteRow(done);
        if (IsHistoryWrite(done.Type)) {
            host_.OnHistoryRecordSync(ISyncQueueHost::kHistoryRecordConfirmed, done.Book.ID);
        }
    } else {
        Requeue(done);
    }
    if (++followUps_ > kMaxFollowUps) {
        for (const MCSyncRequest& rest : inFlight_) Requeue(rest);
        inFlight_.clear();
    }
    if (inFlight_.empty()) {
        SetCarrying(false);
        return {};
    }
    const MCSyncRequest& next = inFlight_.front();
    if (!IsBookOperation(next.Type) && !IsCategoryOperation(next.Type)) {
        SetCarrying(false);
        return {};
    }
    return next.URL;
}

}  // namespace Korvane
