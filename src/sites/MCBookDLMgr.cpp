#include "sites/MCBookDLMgr.h"

#include <algorithm>

#include "database/MCBookDataBase.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

}  // namespace

MCBookDLMgr::MCBookDLMgr(IBookDLMgr* listener) : listener_(listener) {}

MCBookDLMgr::~MCBookDLMgr() {
    std::vector<MCBook*> books;
    {
        ZRAutoLock lock(lock_);
        for (MCBook* book : books_) book->SetSink(nullptr);
        books.swap(books_);
        listener_ = nullptr;
    }
    // Deleting a book waits for its replies in progress, which may wait for
    // this lock: delete after leaving it.
    for (MCBook* book : books) delete book;
}

size_t MCBookDLMgr::BookCount() {
    ZRAutoLock lock(lock_);
    return books_.size();
}

int32_t MCBookDLMgr::RunningCount() {
    ZRAutoLock lock(lock_);
    return running_;
}

bool MCBookDLMgr::StartBook(MCBook* book) {
    if (book->DownloadChapters()) {
        ++running_;
        book->DownState = kDownRunning;
        if (IBookDLMgr* listener = listener_) {
            listener->OnDownloadStarted(book->SiteID, book->StoryID);
        }
        return true;
    }
    book->DownState = kDownFailed;
    if (IBookDLMgr* listener = listener_) listener->OnDownloadFailed(book->SiteID, book->StoryID);
    return false;
}

void MCBookDLMgr::Refill() {
    for (size_t i = 0; i < books_.size() && running_ < kMaxRunning; ++i) {
        MCBook* book = books_[i];
        if (book->IsStarted()) continue;
        if (StartBook(book)) return;
    }
}

void MCBookDLMgr::UpdateBooks(const std::vector<MCShelfBookRecord>& shelf) {
    std::vector<MCBook*> removed;
    {
        ZRAutoLock lock(lock_);
        for (size_t i = books_.size(); i-- > 0;) {
            MCBook* book = books_[i];
            bool onShelf = false;
            for (const MCShelfBookRecord& record : shelf) {
                if (record.SiteID == book->SiteID && record.StoryID == book->StoryID) {
                    onShelf = true;
                    break;
                }
            }
            if (onShelf) {
                if (IBookDLMgr* listener = listener_) {
                    switch (book->DownState.load()) {
                        case kDownFailed:
                            listener->OnDownloadFailed(book->SiteID, book->StoryID);
                            break;
                        case kDownRunning:
                            listener->OnDownloadStarted(book->SiteID, book->StoryID);
                            break;
                        case kDownWaiting:
                            listener->OnDownloadQueued(book->SiteID, book->StoryID);
                            break;
                        default:
                            break;
                    }
                }
                continue;
            }
            if (book->IsStarted() && book->DownState == kDownRunning) --running_;
            // Its replies must not reach the scheduler any more.
            book->SetSink(nullptr);
            books_.erase(books_.begin() + static_cast<std::ptrdiff_t>(i));
            removed.push_back(book);
            if (running_ < kMaxRunning) Refill();
        }
        for (const MCShelfBookRecord& record : shelf) AddBook(record);
    }
    // Deleted after leaving the lock: deleting stops the book's requests and
    // waits for a reply in progress, which may be waiting for this lock.
    for (MCBook* book : removed) delete book;
}

void MCBookDLMgr::AddBook(const MCShelfBookRecord& record) {
    for (MCBook* book : books_) {
        if (book->SiteID == record.SiteID && book->StoryID == record.StoryID) return;
    }
    if (Db().GetDownState(record.SiteID, record.StoryID) == kDownDone) return;
    auto* book = new MCBook;
    book->SetSink(this);
    book->FillFromShelf(record);
    books_.push_back(book);
    if (running_ >= kMaxRunning) {
        book->DownState = kDownWaiting;
        if (IBookDLMgr* listener = listener_) {
            listener->OnDownloadQueued(book->SiteID, book->StoryID);
        }
        return;
    }
    StartBook(book);
}

bool MCBookDLMgr::IsDownloading() {
    ZRAutoLock lock(lock_);
    for (MCBook* book : books_) {
        if (book->DownState == kDownRunning) return true;
    }
    return false;
}

void MCBookDLMgr::EndBook(MCBook* book, int32_t state) {
    bool freed = false;
    {
        // The state changes under the lock, as UpdateBooks reads it there:
        // a book leaving the shelf at this moment frees its slot once, either
        // here or there. A book already removed, or one that was not running
        // (a second failure report), holds no slot.
        ZRAutoLock lock(lock_);
        const int32_t before = book->DownState.exchange(state);
        freed =
            before == kDownRunning && std::find(books_.begin(), books_.end(), book) != books_.end();
        if (freed) --running_;
    }
    Db().SetDownState(book->SiteID, book->StoryID, state);
    if (IBookDLMgr* listener = listener_) {
        if (state == kDownDone) {
            listener->OnDownloadFinished(book, book->SiteID, book->StoryID);
        } else {
            listener->OnDownloadFailed(book->SiteID, book->StoryID);
        }
    }
    if (freed) {
        ZRAutoLock lock(lock_);
        Refill();
    }
}

void MCBookDLMgr::OnInfo(MCBook* book, bool failed) {
    if (failed) EndBook(book, kDownFailed);
}

void MCBookDLMgr::OnChapterList(MCBook* book, MCChapterListOutcome outcome) {
    // A cut list still downloads the chapters the database holds.
    if (outcome == MCChapterListOutcome::kFailed) EndBook(book, kDownFailed);
}

void MCBookDLMgr::OnChaptersDone(MCBook* book, bool failed) {
    EndBook(book, failed ? kDownFailed : kDownDone);
}

void MCBookDLMgr::OnChapterProgress(MCBook* book, int32_t index, int32_t count) {
    IBookDLMgr* listener = listener_;
    if (listener && count > 0 && book->GetSink() == this) {
        listener->OnDownloadProgress(book->SiteID, book->StoryID,
                                     static_cast<float>(index * 100.0 / count));
    }
}

}  // namespace Korvane
