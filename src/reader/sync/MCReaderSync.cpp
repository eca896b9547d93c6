#include "reader/sync/MCReaderSync.h"

#include <utility>

#include "base/Strings.h"
#include "base/http/MCWinHttp.h"
#include "database/MCBookDataBase.h"
#include "service/MCJsonBody.h"
#include "service/MCServiceReply.h"
#include "service/ServiceRequests.h"

namespace Korvane {

namespace {

const wchar_t kAddCategory[] = L"AddCategory";
const wchar_t kDelCategory[] = L"DelCategory";
const wchar_t kAddHistory[] = L"AddHistory";
const wchar_t kModifyHistory[] = L"ModifyHistory";
const wchar_t kSettings[] = L"UpdateSettingData";

bool Contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

bool IsCategoryKind(const std::wstring& kind) {
    return kind == kAddCategory || kind == kDelCategory;
}

}  // namespace

bool IsSignedIn(const MCUserRecord& user) {
    return !user.UserID.empty() && !user.LoginKey.empty();
}

MCReaderSync::MCReaderSync(MCBookDataBase& db, IReaderSyncHost& host,
                           std::chrono::milliseconds closeWait)
    : db_(db), host_(host), closeWait_(closeWait) {}

MCReaderSync::~MCReaderSync() {
    MCWinHttp* running = nullptr;
    {
        std::unique_lock<std::mutex> guard(lock_);
        settled_.wait_for(guard, closeWait_, [this] { return !carrying_; });
        running = pending_;
    }
    // A reply in progress ends first and settles the change it answers; no
    // reply comes after.
    if (running) {
        running->Abort();
        delete running;
    }
    std::vector<ReaderSyncRequest> unsent;
    {
        std::lock_guard<std::mutex> guard(lock_);
        pending_ = nullptr;
        carrying_ = false;
        unsent.swap(queue_);
    }
    // What was never answered (the first may have reached the service, but
    // nobody heard it say so) stays in the queue tables for the main program
    // to send; its history row shows it unsynchronised meanwhile instead of
    // "synchronising" for good.
    bool stored = false;
    for (const ReaderSyncRequest& request : unsent) stored |= StoreForLater(request);
    if (stored) host_.OnChangeQueued();
}

void MCReaderSync::SyncHistory(const MCUserRecord& user, bool allowed, const std::wstring& kind,
                               const std::wstring& recordId, const std::wstring& siteId,
                               const std::wstring& storyId) {
    if (siteId.empty() || storyId.empty()) return;
    MCBookRecord book;
    db_.GetBook(siteId, storyId, book);
    if (!IsSignedIn(user)) {
        db_.AddSyncBook(user.UserID, recordId, kind, book);
        return;
    }
    if (!allowed) {
        db_.AddSyncBook(user.UserID, recordId, kind, book);
        host_.OnChangeQueued();
        return;
    }
    ReaderSyncRequest request;
    request.Kind = kind;
    request.Url = AddHistoryUrl(user.UserID, book);
    request.RecordID = recordId;
    request.Book = book;
    request.UserID = user.UserID;
    if (kind == kAddHistory || kind == kModifyHistory) {
        host_.OnHistoryState(kHistorySyncStarted, book.ID);
    }
    Enqueue(std::move(request));
}

void MCReaderSync::SyncShelf(const MCUserRecord& user, const std::wstring& kind,
                             const std::wstring& recordId, const std::wstring& siteId,
                             const std::wstring& storyId) {
    if (siteId.empty() || storyId.empty()) return;
    MCBookRecord book;
    if (!db_.GetBook(siteId, storyId, book) || book.StoryName.empty()) return;
    if (!IsSignedIn(user)) {
        db_.AddSyncBook(user.UserID, recordId, kind, book);
        return;
    }
    ReaderSyncRequest request;
    request.Kind = kind;
    request.Url = AddBookselfUrl(user.UserID, book);
    request.RecordID = recordId;
    request.Book = book;
    request.UserID = user.UserID;
    Enqueue(std::move(request));
}

void MCReaderSync::SyncCategory(const MCUserRecord& user, bool allowed, const std::wstring& kind,
                                const std::wstring& categoryName) {
    if (!IsCategoryKind(kind)) return;
    MCCategoryRecord category;
    db_.GetCategory(categoryName, category);
    category.CategoryName = categoryName;
    const auto store = [&] {
        db_.AddSyncCategory(user.UserID, category.ID, kind, categoryName, category.CategoryIndex);
    };
    if (!IsSignedIn(user)) {
        // A category deleted while nobody is signed in is nobody's to delete.
        if (kind == kAddCategory) store();
        return;
    }
    if (!allowed) {
        store();
        host_.OnChangeQueued();
        return;
    }
    ReaderSyncRequest request;
    request.Kind = kind;
    request.Url = kind == kDelCategory ? DelCategoryUrl(user.UserID, categoryName)
                                       : AddCategoryUrl(user.UserID, category);
    request.CategoryName = categoryName;
    request.CategoryID = category.ID;
    request.CategoryIndex = category.CategoryIndex;
    request.UserID = user.UserID;
    Enqueue(std::move(request));
}

void MCReaderSync::UploadSettings(const MCUserRecord& user) {
    if (!IsSignedIn(user)) return;
    MCReadingSettings settings;
    settings.ColorType = db_.GetColorType();
    settings.FontName = db_.GetFontName();
    settings.FontSize = db_.GetFontSize();
    settings.Speed = db_.GetSpeed();
    settings.ScrollPageWaitTime = db_.GetScrollPageWaitTime();
    ReaderSyncRequest request;
    request.Kind = kSettings;
    request.Url = SaveSettingUrl(user.UserID, settings);
    request.UserID = user.UserID;
    Enqueue(std::move(request));
}

std::vector<ReaderSyncRequest> MCReaderSync::Queued() {
    std::lock_guard<std::mutex> guard(lock_);
    return queue_;
}

bool MCReaderSync::IsSending() {
    std::lock_guard<std::mutex> guard(lock_);
    return carrying_;
}

void MCReaderSync::Enqueue(ReaderSyncRequest request) {
    WriteAhead(request);
    {
        std::lock_guard<std::mutex> guard(lock_);
        queue_.push_back(std::move(request));
    }
    SendNext();
}

void MCReaderSync::SendNext() {
    MCWinHttp* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The running request takes the queue along: each reply starts the
        // next change.
        if (queue_.empty() || carrying_) return;
        old = pending_;
        pending_ = NewServiceRequest(this, kRequestType);
        pending_->SetAutoFinish(false);
        carrying_ = true;
        pending_->Start(queue_.front().Url);
    }
    // The previous request has given its last reply; its thread ends without
    // our lock.
    if (old) {
        old->Abort();
        delete old;
    }
}

void MCReaderSync::WriteAhead(ReaderSyncRequest& request) {
    if (IsCategoryKind(request.Kind)) {
        db_.AddSyncCategory(request.UserID, request.CategoryID, request.Kind, request.CategoryName,
                            request.CategoryIndex, db_.SyncSender(), &request.RowID);
    } else if (Contains(request.Kind, L"History") || Contains(request.Kind, L"BookShelf")) {
        db_.AddSyncBook(request.UserID, request.RecordID, request.Kind, request.Book,
                        db_.SyncSender(), &request.RowID);
    }
}

bool MCReaderSync::StoreForLater(const ReaderSyncRequest& request) {
    if (IsCategoryKind(request.Kind)) {
        if (request.RowID) {
            db_.MarkSyncCategory(request.RowID, std::wstring());
        } else {
            db_.AddSyncCategory(request.UserID, request.CategoryID, request.Kind,
                                request.CategoryName, request.CategoryIndex);
        }
        return true;
    }
    if (Contains(request.Kind, L"History") || Contains(request.Kind, L"BookShelf")) {
        if (request.RowID) {
            db_.MarkSyncBook(request.RowID, std::wstring());
        } else {
            db_.AddSyncBook(request.UserID, request.RecordID, request.Kind, request.Book);
        }
        if (Contains(request.Kind, L"History")) {
            host_.OnHistoryState(kHistorySyncQueued, request.Book.ID);
        }
        return true;
    }
    // A settings upload that failed is not kept: the next change sends them.
    return false;
}

std::wstring MCReaderSync::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    if (request->RequestType() != kRequestType) return {};
    std::lock_guard<std::mutex> guard(lock_);
    if (request != pending_ || !carrying_ || queue_.empty()) {
        if (request == pending_) {
            carrying_ = false;
            settled_.notify_all();
        }
        return {};
    }
    const ReaderSyncRequest head = std::move(queue_.front());
    queue_.erase(queue_.begin());
    MCServiceReply reply;
    if (failed || !reply.Parse(request->GetBodyText()) || !reply.IsOk()) {
        StoreForLater(head);
    } else {
        // Acknowledged: only now the change leaves the queue tables.
        if (head.RowID) {
            if (IsCategoryKind(head.Kind)) {
                db_.DeleteSyncCategory(head.RowID);
            } else {
                db_.DeleteSyncBook(head.RowID);
            }
        }
        if (Contains(head.Kind, L"History")) host_.OnHistoryState(kHistorySyncDone, head.Book.ID);
    }
    if (queue_.empty()) {
        carrying_ = false;
        settled_.notify_all();
        return {};
    }
    return queue_.front().Url;
}

}  // namespace Korvane
