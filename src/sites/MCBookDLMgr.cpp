#include "sites/MCBookDLMgr.h"

#include <algorithm>

#include "database/MCBookDataBase.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

}  // namespace

MCBookDLMgr::MCBookDLMgr(IBookDLMgr* listener) : m_listener(listener) {}

MCBookDLMgr::~MCBookDLMgr() {
    std::vector<MCBook*> books;
    {
        ZRAutoLock lock(m_lock);
        for (MCBook* book : m_books) book->SetSink(nullptr);
        books.swap(m_books);
        m_listener = nullptr;
    }
    // Deleting a book waits for its replies in progress, which may wait for
    // this lock: delete after leaving it.
    for (MCBook* book : books) delete book;
}

size_t MCBookDLMgr::BookCount() {
    ZRAutoLock lock(m_lock);
    return m_books.size();
}

int32_t MCBookDLMgr::RunningCount() {
    ZRAutoLock lock(m_lock);
    return m_running;
}

bool MCBookDLMgr::StartBook(MCBook* book) {
    if (book->DownloadChapters()) {
        ++m_running;
        book->DownState = kDownRunning;
        if (IBookDLMgr* listener = m_listener)
            listener->OnDownloadStarted(book->SiteID, book->StoryID);
        return true;
    }
    book->DownState = kDownFailed;
    if (IBookDLMgr* listener = m_listener) listener->OnDownloadFailed(book->SiteID, book->StoryID);
    return false;
}

void MCBookDLMgr::Refill() {
    for (size_t i = 0; i < m_books.size() && m_running < kMaxRunning; ++i) {
        MCBook* book = m_books[i];
        if (book->IsStarted()) continue;
        if (StartBook(book)) return;
    }
}

void MCBookDLMgr::UpdateBooks(const std::vector<MCShelfBookRecord>& shelf) {
    std::vector<MCBook*> removed;
    {
        ZRAutoLock lock(m_lock);
        for (size_t i = m_books.size(); i-- > 0;) {
            MCBook* book = m_books[i];
            bool onShelf = false;
            for (const MCShelfBookRecord& record : shelf) {
                if (record.SiteID == book->SiteID && record.StoryID == book->StoryID) {
                    onShelf = true;
                    break;
                }
            }
            if (onShelf) {
                if (IBookDLMgr* listener = m_listener) {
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
            if (book->IsStarted() && book->DownState == kDownRunning) --m_running;
            // Its replies must not reach the scheduler any more.
            book->SetSink(nullptr);
            m_books.erase(m_books.begin() + static_cast<std::ptrdiff_t>(i));
            removed.push_back(book);
            if (m_running < kMaxRunning) Refill();
        }
        for (const MCShelfBookRecord& record : shelf) AddBook(record);
    }
    // Deleted after leaving the lock: deleting stops the book's requests and
    // waits for a reply in progress, which may be waiting for this lock.
    for (MCBook* book : removed) delete book;
}

void MCBookDLMgr::AddBook(const MCShelfBookRecord& record) {
    for (MCBook* book : m_books) {
        if (book->SiteID == record.SiteID && book->StoryID == record.StoryID) return;
    }
    if (Db().GetDownState(record.SiteID, record.StoryID) == kDownDone) return;
    auto* book = new MCBook;
    book->SetSink(this);
    book->SiteID = record.SiteID;
    book->StoryID = record.StoryID;
    book->SiteName = record.SiteName;
    book->StoryName = record.StoryName;
    book->SetAuthor(record.StoryAuthor);
    book->SetLastInfo(record.StoryLastInfo);
    book->SetPic(Db().GetStoryPic(record.SiteID, record.StoryID));
    book->SetVolumnUrl(Db().GetStoryVolumnURLFromHome(record.SiteID, record.StoryID));
    m_books.push_back(book);
    if (m_running >= kMaxRunning) {
        book->DownState = kDownWaiting;
        if (IBookDLMgr* listener = m_listener)
            listener->OnDownloadQueued(book->SiteID, book->StoryID);
        return;
    }
    StartBook(book);
}

bool MCBookDLMgr::IsDownloading() {
    ZRAutoLock lock(m_lock);
    for (MCBook* book : m_books) {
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
        ZRAutoLock lock(m_lock);
        const int32_t before = book->DownState.exchange(state);
        freed = before == kDownRunning &&
                std::find(m_books.begin(), m_books.end(), book) != m_books.end();
        if (freed) --m_running;
    }
    Db().SetDownState(book->SiteID, book->StoryID, state);
    if (IBookDLMgr* listener = m_listener) {
        if (state == kDownDone)
            listener->OnDownloadFinished(book, book->SiteID, book->StoryID);
        else
            listener->OnDownloadFailed(book->SiteID, book->StoryID);
    }
    if (freed) {
        ZRAutoLock lock(m_lock);
        Refill();
    }
}

void MCBookDLMgr::OnInfo(MCBook* book, bool failed) {
    if (failed) EndBook(book, kDownFailed);
}

void MCBookDLMgr::OnChapterList(MCBook* book, bool failed) {
    if (failed) EndBook(book, kDownFailed);
}

void MCBookDLMgr::OnChaptersDone(MCBook* book, bool failed) {
    EndBook(book, failed ? kDownFailed : kDownDone);
}

void MCBookDLMgr::OnChapterProgress(MCBook* book, int32_t index, int32_t count) {
    IBookDLMgr* listener = m_listener;
    if (listener && count > 0 && book->GetSink() == this)
        listener->OnDownloadProgress(book->SiteID, book->StoryID,
                                     static_cast<float>(index * 100.0 / count));
}

}  // namespace Korvane
