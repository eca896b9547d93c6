#include "reader/ZRBookPreLoadReader.h"

#include "base/TemplateFill.h"
#include "database/BookPaths.h"
#include "reader/ChapterFileClaims.h"

namespace Korvane {

namespace {

MCChapterFileClaims& Claims() {
    return MCChapterFileClaims::Instance();
}

}  // namespace

ZRBookPreLoadReader::ZRBookPreLoadReader() {
    Reader.SetOwner(this);
}

ZRBookPreLoadReader::~ZRBookPreLoadReader() {
    Stop();
}

void ZRBookPreLoadReader::Stop() {
    stopping_ = true;
    ++generation_;
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // No reply reaches this preloader once the pending request is retired;
    // only then may its files go.
    Reader.FinishPending();
    Claims().ReleaseAll(this);
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        quit_ = false;
        scanWanted_ = false;
    }
    ZRAutoLock lock(Lock);
    claimedPath_.clear();
    SiteID.clear();
    StoryID.clear();
    stopping_ = false;
}

std::wstring ZRBookPreLoadReader::PathOf(const Book& book, size_t i) {
    const MCChapterRecord& c = (*book.chapters)[i];
    return ChapterTextPath(c.SiteID.empty() ? book.siteId : c.SiteID,
                           c.ArticleID.empty() ? book.storyId : c.ArticleID, c.ChapterID);
}

bool ZRBookPreLoadReader::Current(const Book& book) {
    return !stopping_ && generation_ == book.generation;
}

long ZRBookPreLoadReader::FindAndClaimMissing(const Book& book, size_t from) {
    const size_t count = book.chapters ? book.chapters->size() : 0;
    for (size_t i = from; i < count; ++i) {
        if (!Current(book)) return -1;
        const std::wstring path = PathOf(book, i);
        if (path.empty() || IsCachedPageComplete(path)) continue;
        ZRAutoLock lock(Lock);
        if (!Current(book)) return -1;
        // Another owner is fetching it.
        if (!Claims().TryClaim(path, this)) continue;
        // Written by another owner between the test and the claim.
        if (IsCachedPageComplete(path)) {
            Claims().Release(path, this);
            continue;
        }
        claimedPath_ = path;
        NextIndex = static_cast<unsigned>(i);
        return static_cast<long>(i);
    }
    return -1;
}

void ZRBookPreLoadReader::Start(const std::wstring& siteId, const std::wstring& storyId,
                                const std::wstring& chapterId,
                                const std::vector<MCChapterRecord>& chapters) {
    if (siteId.empty() || storyId.empty() || chapters.empty()) return;
    {
        ZRAutoLock lock(Lock);
        if (siteId == SiteID && storyId == StoryID) return;
        SiteID = siteId;
        StoryID = storyId;
        Chapters = std::make_shared<const std::vector<MCChapterRecord>>(chapters);
        chapterFailed_ = false;
        NextIndex = 0;
        if (!chapterId.empty()) {
            for (size_t i = 0; i < chapters.size(); ++i) {
                if (chapters[i].ChapterID == chapterId) {
                    NextIndex = static_cast<unsigned>(i);
                    break;
                }
            }
        }
        // A scan of the book before ends at its next chapter.
        ++generation_;
    }
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        scanWanted_ = true;
        if (!worker_.joinable()) worker_ = std::thread(&ZRBookPreLoadReader::WorkerLoop, this);
    }
    wake_.notify_one();
}

void ZRBookPreLoadReader::WorkerLoop() {
    std::unique_lock<std::mutex> lock(wakeMutex_);
    for (;;) {
        wake_.wait(lock, [this] { return scanWanted_ || quit_; });
        if (quit_) return;
        scanWanted_ = false;
        scanning_ = true;
        lock.unlock();
        Preload();
        lock.lock();
        scanning_ = false;
    }
}

void ZRBookPreLoadReader::Preload() {
    // A chain of the previous book ends here; its file claims go with it.
    Reader.FinishPending();
    Book book;
    size_t from = 0;
    {
        ZRAutoLock lock(Lock);
        if (!claimedPath_.empty()) {
            Claims().Release(claimedPath_, this);
            claimedPath_.clear();
        }
        book = {generation_, SiteID, StoryID, Chapters};
        from = NextIndex;
    }
    const long found = FindAndClaimMissing(book, from);
    if (found < 0) return;
    {
        ZRAutoLock lock(Lock);
        // Stopped or given another book between the claim and here.
        if (!Current(book)) {
            if (!claimedPath_.empty()) Claims().Release(claimedPath_, this);
            claimedPath_.clear();
            return;
        }
    }
    Reader.DownloadChapter(book.siteId, book.storyId,
                           (*book.chapters)[static_cast<size_t>(found)].ChapterID, kReaderMode0);
}

std::wstring ZRBookPreLoadReader::GetNextChapterUrl(ZRStoryReader* reader,
                                                    const std::wstring& pagePath) {
    Book book;
    size_t from = 0;
    {
        ZRAutoLock lock(Lock);
        // No page: the chapter could not be fetched (the site may be down).
        if (pagePath.empty()) chapterFailed_ = true;
        // The chapter fetched is written (or given up): its file is free again.
        if (!claimedPath_.empty()) {
            Claims().Release(claimedPath_, this);
            claimedPath_.clear();
        }
        book = {generation_, SiteID, StoryID, Chapters};
        from = static_cast<size_t>(NextIndex) + 1;
    }
    const long found = FindAndClaimMissing(book, from);
    if (found < 0) return {};
    return reader->PrepareChapter(book.siteId, book.storyId,
                                  (*book.chapters)[static_cast<size_t>(found)].ChapterID,
                                  kReaderMode0);
}

void ZRBookPreLoadReader::OnChainEnded() {
    ZRAutoLock lock(Lock);
    // A chain with a failed chapter leaves the book unmarked, so that the
    // next Start for it fetches what is still missing.
    if (chapterFailed_) {
        SiteID.clear();
        StoryID.clear();
    }
    if (!claimedPath_.empty()) {
        Claims().Release(claimedPath_, this);
        claimedPath_.clear();
    }
}

bool ZRBookPreLoadReader::IsBusy() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        if (scanWanted_ || scanning_) return true;
    }
    return Reader.IsBusy();
}

}  // namespace Korvane
