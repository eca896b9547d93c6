#include "sites/ZRStoryDownLoad.h"

#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
#include "sites/BookFiles.h"
#include "sites/BookInformation.h"
#include "sites/MCSiteManager.h"
#include "sites/PendingRequest.h"
#include "sites/SiteDefaults.h"

namespace Korvane {

namespace {

MCBookDataBase& Db() {
    return MCBookDataBase::Instance();
}

enum : int32_t { kListInformation = 0, kListChapters = 1 };

}  // namespace

ZRStoryDownLoad::ZRStoryDownLoad() {
    for (auto& reader : readers_) {
        reader = std::make_unique<ZRStoryReader>();
        reader->SetOwner(this);
    }
}

ZRStoryDownLoad::~ZRStoryDownLoad() {
    {
        ZRAutoLock lock(lock_);
        listener_ = nullptr;
        closing_ = true;  // replies get no further chapter
    }
    FinishPending();
    EndWorker();
    // Every reader detaches its request (a reply in progress finishes first)
    // before any reader goes: a reply of one reader looks through the whole
    // reader list.
    for (auto& reader : readers_) reader->FinishPending();
    for (auto& reader : readers_) reader.reset();
}

void ZRStoryDownLoad::SetListener(IStoryDownLoad* listener) {
    ZRAutoLock lock(lock_);
    listener_ = listener;
}

void ZRStoryDownLoad::FinishPending() {
    DetachPendingRequest(lock_, pending_);
}

void ZRStoryDownLoad::EndWorker() {
    if (!worker_) return;
    stop_.Set();
    worker_->Wait(kZRInfinite);
    ZRThread::Destroy(worker_);
    worker_ = nullptr;
}

void ZRStoryDownLoad::Start(const std::wstring& bookId, const std::wstring& siteId) {
    // The reply of an earlier list request reads the book's ids and the rule.
    FinishPending();
    {
        ZRAutoLock lock(lock_);
        siteId_ = siteId;
        storyId_ = bookId;
    }
    std::vector<MCChapterRecord> chapters;
    Db().GetChapters(siteId, bookId, chapters);
    if (!chapters.empty()) {
        {
            ZRAutoLock lock(lock_);
            chapters_ = std::move(chapters);
        }
        StartThread(siteId, bookId, kReaderNormal, 0);
        return;
    }
    story_.LoadSite(siteId);
    story_.SetArticleID(bookId);
    auto* request = new MCWinHttp(this);
    request->SetHostTag(HostTagForSite(siteId));
    const MCSiteRule* rule = MCSiteManager::Instance().FindSite(siteId);
    const std::wstring templ = rule ? rule->ArticleVolumnURL : std::wstring();
    std::wstring url;
    if (FindNoCase(templ, L"{folderid}") == kNotFound) {
        url = templ;
        ReplaceAllNoCase(url, L"{articleid}", bookId);
        request->SetRequestType(kListChapters);
    } else {
        url = MCSiteManager::Instance().GetBookUrl(siteId, bookId);
        request->SetRequestType(kListInformation);
    }
    {
        ZRAutoLock lock(lock_);
        pending_ = request;
    }
    RequestManager().Start(request, url);
}

std::wstring ZRStoryDownLoad::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    std::wstring next;
    if (failed) {
        // A run on whatever the database holds (with nothing it ends at once).
        StartThread(siteId_, storyId_, kReaderNormal, 0);
    } else {
        try {
            if (request->RequestType() == kListChapters) {
                next = OnChapterListReply(request);
            } else if (request->RequestType() == kListInformation) {
                next = OnInformationReply(request);
            }
        } catch (...) {
            // A broken rule: the list cannot be read.
            next.clear();
            IStoryDownLoad* listener;
            {
                ZRAutoLock lock(lock_);
                listener = listener_;
            }
            if (listener) listener->OnSaveProgress(100, 100);
        }
    }
    if (next.empty()) ReleasePendingRequest(lock_, pending_, request);
    return next;
}

std::wstring ZRStoryDownLoad::OnChapterListReply(MCWinHttp* request) {
    std::vector<MCChapterItem> list;
    {
        ZRRegexBudget budget = PageParseBudget(request);
        const SitePage page(MCSiteManager::Instance().GetCodePage(siteId_), request);
        std::wstring last;
        story_.ParseChapterList(page, last, list);
    }
    IStoryDownLoad* listener;
    {
        ZRAutoLock lock(lock_);
        listener = listener_;
    }
    {
        MCAddChapterTransaction transaction(Db());
        for (size_t i = 0; i < list.size() && !request->IsStopped(); ++i) {
            MCChapterItem& item = list[i];
            Db().SaveChapter(siteId_, storyId_, item.ChapterID, item.SubVolumnsName,
                             item.ChapterName, item.ChapterContent, static_cast<int>(i),
                             &item.HaveRead);
            if (listener) {
                listener->OnSaveProgress(static_cast<int32_t>(i),
                                         static_cast<int32_t>(list.size()));
            }
        }
    }
    if (listener) listener->OnSaveProgress(100, 100);
    return {};
}

std::wstring ZRStoryDownLoad::OnInformationReply(MCWinHttp* request) {
    {
        ZRRegexBudget budget = PageParseBudget(request);
        const SitePage page(MCSiteManager::Instance().GetCodePage(siteId_), request);
        StoreBookInformation(story_, siteId_, storyId_, page);
    }
    request->SetRequestType(kListChapters);
    return story_.GetVolumnUrl();
}

void ZRStoryDownLoad::StartThread(const std::wstring& siteId, const std::wstring& bookId,
                                  int32_t mode, int32_t firstChapter) {
    {
        ZRAutoLock lock(lock_);
        // A failed list reply during the destructor starts no new worker.
        if (closing_) return;
        mode_ = mode;
        siteId_ = siteId;
        storyId_ = bookId;
        firstChapter_ = firstChapter;
        done_ = total_ = next_ = 0;
        ++run_;
    }
    EndWorker();
    // A signal meant for the old worker never ends the new one.
    stop_.Reset();
    worker_ = new ZRThread(&ZRStoryDownLoad::WorkerProc, this);
    if (!worker_->Start()) {
        ZRThread::Destroy(worker_);
        worker_ = nullptr;
    }
}

void ZRStoryDownLoad::WorkerProc(void* data) {
    static_cast<ZRStoryDownLoad*>(data)->Work();
}

void ZRStoryDownLoad::Work() {
    if (stop_.Wait(0) == kZRWaitObject0) return;
    std::wstring siteId, bookId;
    int32_t first, mode, run;
    {
        ZRAutoLock lock(lock_);
        siteId = siteId_;
        bookId = storyId_;
        first = firstChapter_;
        mode = mode_;
        run = run_;
    }
    if (!SelectChapters(first)) {
        ZRAutoLock lock(lock_);
        if (listener_ && stop_.Wait(0) != kZRWaitObject0) {
            listener_->OnDownloadFinished(this, L"");
        }
        return;
    }
    for (int i = 0; i < kReaderCount; ++i) {
        auto& reader = readers_[i];
        MCChapterRecord chapter;
        {
            ZRAutoLock lock(lock_);
            // Once a newer run has begun (its StartThread waits for this
            // worker, and has already emptied the counters) this worker hands
            // out nothing more: it would start the old list over again.
            if (run_ != run || !TakeNext(chapter)) break;
        }
        // Without the lock: detaching waits for the reader's reply in
        // progress, which may be waiting for the lock in GetNextChapterUrl.
        // The reader joins this run only once a chain of an older run is
        // over, so that such a reply is neither counted here nor handed a
        // chapter of this run that its detached request would never fetch.
        reader->FinishPending();
        {
            ZRAutoLock lock(lock_);
            readerRun_[i] = run;
        }
        reader->DownloadChapter(siteId, bookId, chapter.ChapterID, mode);
        ZRAutoLock lock(lock_);
        if (listener_) {
            listener_->OnDownloadProgress(this, siteId, bookId, done_, total_, chapter.ChapterName);
        }
    }
}

bool ZRStoryDownLoad::SelectChapters(int32_t firstChapter) {
    std::wstring siteId, bookId;
    {
        ZRAutoLock lock(lock_);
        siteId = siteId_;
        bookId = storyId_;
    }
    std::vector<MCChapterRecord> chapters;
    Db().GetChapters(siteId, bookId, chapters);
    // The book's folder once for the whole pass, not from the settings again
    // for each of its chapters (the readers still ask for it per chapter).
    const std::wstring folder = BookFolderOf(MakeBookKey(siteId, bookId));
    // Temporary files of chapters whose download was killed before its rename.
    RemoveWriteLeftovers(folder);
    std::vector<MCChapterRecord> left;
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (stop_.Wait(0) == kZRWaitObject0) {
            stop_.Set();  // the worker ends; keep the signal for its checks
            return false;
        }
        if (static_cast<int32_t>(i) < firstChapter) continue;
        if (!folder.empty() &&
            IsCachedPageComplete(folder + ChapterFileName(chapters[i].ChapterID))) {
            continue;
        }
        left.push_back(chapters[i]);
    }
    ZRAutoLock lock(lock_);
    chapters_ = std::move(left);
    total_ = static_cast<int32_t>(chapters_.size());
    next_ = 0;
    return total_ > 0;
}

bool ZRStoryDownLoad::TakeNext(MCChapterRecord& chapter) {
    ZRAutoLock lock(lock_);
    if (next_ >= static_cast<int32_t>(chapters_.size())) return false;
    chapter = chapters_[next_++];
    return true;
}

int ZRStoryDownLoad::IndexOf(const ZRStoryReader* reader) const {
    for (int i = 0; i < kReaderCount; ++i) {
        if (readers_[i].get() == reader) return i;
    }
    return -1;
}

std::wstring ZRStoryDownLoad::GetNextChapterUrl(ZRStoryReader* reader, const std::wstring&) {
    MCChapterRecord chapter;
    std::wstring siteId, storyId;
    int32_t mode = 0;
    {
        ZRAutoLock lock(lock_);
        if (closing_) return {};
        const int index = IndexOf(reader);
        if (index < 0 || readerRun_[index] != run_) {
            return {};  // a chapter of an older run: the new run does not count it
        }
        ++done_;
        if (listener_) {
            listener_->OnDownloadProgress(this, siteId_, storyId_, done_, total_, L"");
        }
        if (done_ >= total_) {
            if (listener_) listener_->OnDownloadFinished(this, L"");
            return {};
        }
        if (!TakeNext(chapter)) return {};
        if (listener_) {
            listener_->OnDownloadProgress(this, siteId_, storyId_, done_, total_,
                                          chapter.ChapterName);
        }
        siteId = siteId_;
        storyId = storyId_;
        mode = mode_;
    }
    // The chapter is this reader's now. Preparing it reads the database and
    // touches only the reader, so the other readers need not wait for it.
    return reader->PrepareChapter(siteId, storyId, chapter.ChapterID, mode);
}

}  // namespace Korvane
