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
        book->SetDownState(kDownRunning);
        if (IBookDLMgr* listener = listener_) {
            listener->OnDownloadStarted(book->GetSiteID(), book->GetStoryID());
        }
        return true;
    }
    book->SetDownState(kDownFailed);
    if (IBookDLMgr* listener = listener_)
        listener->OnDownloadFailed(book->GetSiteID(), book->GetStoryID());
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
                if (record.SiteID == book->GetSiteID() && record.StoryID == book->GetStoryID()) {
                    onShelf = true;
                    break;
                }
            }
            if (onShelf) {
                if (IBookDLMgr* listener = listener_) {
                    switch (book->GetDownState()) {
                        case kDownFailed:
                            listener->OnDownloadFailed(book->GetSiteID(), book->GetStoryID());
                            break;
                        case kDownRunning:
                            listener->OnDownloadStarted(book->GetSiteID(), book->GetStoryID());
                            break;
                        case kDownWaiting:
                            listener->OnDownloadQueued(book->GetSiteID(), book->GetStoryID());
                            break;
                        default:
                            break;
                    }
                }
                continue;
            }
            if (book->IsStarted() && book->GetDownState() == kDownRunning) --running_;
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
        if (book->GetSiteID() == record.SiteID && book->GetStoryID() == record.StoryID) return;
    }
    if (Db().GetDownState(record.SiteID, record.StoryID) == kDownDone) return;
    auto* book = new MCBook;
    book->SetSink(this);
    book->FillFromShelf(record);
    books_.push_back(book);
    if (running_ >= kMaxRunning) {
        book->SetDownState(kDownWaiting);
        if (IBookDLMgr* listener = listener_) {
            listener->OnDownloadQueued(book->GetSiteID(), book->GetStoryID());
        }
        return;
    }
    StartBook(book);
}

bool MCBookDLMgr::IsDownloading() {
    ZRAutoLock lock(lock_);
    for (MCBook* book : books_) {
        if (book->GetDownState() == kDownRunning) return true;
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
        const int32_t before = book->ExchangeDownState(state);
        freed =
            before == kDownRunning && std::find(books_.begin(), books_.end(), book) != books_.end();
        if (freed) --running_;
    }
    Db().SetDownState(book->GetSiteID(), book->GetStoryID(), state);
    if (IBookDLMgr* listener = listener_) {
        if (state == kDownDone) {
            listener->OnDownloadFinished(book, book->GetSiteID(), book->GetStoryID());
        } else {
            listener->OnDownloadFailed(book->GetSiteID(), book->GetStoryID());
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
        listener->OnDownloadProgress(book->GetSiteID(), book->GetStoryID(),
                                     static_cast<float>(index * 100.0 / count));
    }
}

}  // namespace Korvane
