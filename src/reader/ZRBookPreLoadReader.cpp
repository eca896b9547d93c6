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

ZRBookPreLoadReader::ZRBookPreLoadReader() : StopEvent(CreateEventHandle(false, false)) {
    Reader.SetOwner(this);
}

ZRBookPreLoadReader::~ZRBookPreLoadReader() {
    Stop();
}

void ZRBookPreLoadReader::Stop() {
    StopEvent.SetEvent();
    if (worker_) {
        worker_->Join();
        ZRThread::Destroy(worker_);
        worker_ = nullptr;
    }
    // No reply reaches this preloader once the pending request is retired;
    // only then may its files go.
    Reader.FinishPending();
    Claims().ReleaseAll(this);
    StopEvent.ResetEvent();
    ZRAutoLock lock(Lock);
    claimedPath_.clear();
    SiteID.clear();
    StoryID.clear();
}

std::wstring ZRBookPreLoadReader::PathOf(size_t i) const {
    const MCChapterRecord& c = Chapters[i];
    return ChapterTextPath(c.SiteID.empty() ? SiteID : c.SiteID,
                           c.ArticleID.empty() ? StoryID : c.ArticleID, c.ChapterID);
}

bool ZRBookPreLoadReader::SkipOrClaim(size_t i) {
    const std::wstring path = PathOf(i);
    if (path.empty() || IsCachedPageComplete(path)) return true;
    if (!Claims().TryClaim(path, this)) return true;
    // Written by another owner between the test and the claim.
    if (IsCachedPageComplete(path)) {
        Claims().Release(path, this);
        return true;
    }
    claimedPath_ = path;
    return false;
}

void ZRBookPreLoadReader::Start(const std::wstring& siteId, const std::wstring& storyId,
                                const std::wstring& chapterId,
                                const std::vector<MCChapterRecord>& chapters) {
    if (siteId.empty() || storyId.empty() || chapters.empty()) return;
    {
        ZRAutoLock lock(Lock);
        if (siteId == SiteID && storyId == StoryID) return;
    }
    if (worker_) {
        StopEvent.SetEvent();
        worker_->Join();
        ZRThread::Destroy(worker_);
        worker_ = nullptr;
        StopEvent.ResetEvent();
    }
    ZRAutoLock lock(Lock);
    SiteID = siteId;
    StoryID = storyId;
    Chapters = chapters;
    chapterFailed_ = false;
    NextIndex = 0;
    if (!chapterId.empty()) {
        for (size_t i = 0; i < Chapters.size(); ++i) {
            if (Chapters[i].ChapterID == chapterId) {
                NextIndex = static_cast<unsigned>(i);
                break;
            }
        }
    }
    worker_ = new ZRThread(&ZRBookPreLoadReader::PreloadProc, this);
    if (!worker_->Start()) {
        ZRThread::Destroy(worker_);
        worker_ = nullptr;
    }
}

void ZRBookPreLoadReader::PreloadProc(void* self) {
    static_cast<ZRBookPreLoadReader*>(self)->Preload();
}

void ZRBookPreLoadReader::Preload() {
    // A chain of the previous book ends here; its file claims go with it.
    Reader.FinishPending();
    std::wstring siteId, storyId, chapterId;
    {
        ZRAutoLock lock(Lock);
        if (!claimedPath_.empty()) {
            Claims().Release(claimedPath_, this);
            claimedPath_.clear();
        }
        size_t i = NextIndex;
        while (i < Chapters.size() && WaitForObject(StopEvent.Get(), 0) != kZRWaitObject0) {
            if (!SkipOrClaim(i)) break;
            ++i;
        }
        NextIndex = static_cast<unsigned>(i);
        if (i >= Chapters.size() || claimedPath_.empty()) return;
        if (WaitForObject(StopEvent.Get(), 0) == kZRWaitObject0) {
            Claims().Release(claimedPath_, this);
            claimedPath_.clear();
            return;
        }
        siteId = SiteID;
        storyId = StoryID;
        chapterId = Chapters[i].ChapterID;
    }
    Reader.DownloadChapter(siteId, storyId, chapterId, kReaderMode0);
}

std::wstring ZRBookPreLoadReader::GetNextChapterUrl(ZRStoryReader* reader,
                                                    const std::wstring& pagePath) {
    ZRAutoLock lock(Lock);
    // No page: the chapter could not be fetched (the site may be down).
    if (pagePath.empty()) chapterFailed_ = true;
    // The chapter fetched is written (or given up): its file is free again.
    if (!claimedPath_.empty()) {
        Claims().Release(claimedPath_, this);
        claimedPath_.clear();
    }
    for (size_t i = static_cast<size_t>(NextIndex) + 1; i < Chapters.size(); ++i) {
        if (SkipOrClaim(i)) continue;
        NextIndex = static_cast<unsigned>(i);
        return reader->PrepareChapter(SiteID, StoryID, Chapters[i].ChapterID, kReaderMode0);
    }
    return {};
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
    if (worker_ && worker_->IsRunning()) return true;
    return Reader.IsBusy();
}

}  // namespace Korvane
