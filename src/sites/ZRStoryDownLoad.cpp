#include "sites/ZRStoryDownLoad.h"

#include "base/Strings.h"
#include "base/TemplateFill.h"
#include "base/http/MCWinHttp.h"
#include "base/http/MCWinHttpManager.h"
#include "database/BookPaths.h"
#include "database/MCBookDataBase.h"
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
    for (auto& reader : m_readers) {
        reader = std::make_unique<ZRStoryReader>();
        reader->SetOwner(this);
    }
}

ZRStoryDownLoad::~ZRStoryDownLoad() {
    {
        ZRAutoLock lock(m_lock);
        m_listener = nullptr;
        m_closing = true;  // replies get no further chapter
    }
    FinishPending();
    EndWorker();
    // Every reader detaches its request (a reply in progress finishes first)
    // before any reader goes: a reply of one reader looks through the whole
    // reader list.
    for (auto& reader : m_readers) reader->FinishPending();
    for (auto& reader : m_readers) reader.reset();
}

void ZRStoryDownLoad::SetListener(IStoryDownLoad* listener) {
    ZRAutoLock lock(m_lock);
    m_listener = listener;
}

int32_t ZRStoryDownLoad::GetDone() {
    ZRAutoLock lock(m_lock);
    return m_done;
}

int32_t ZRStoryDownLoad::GetTotal() {
    ZRAutoLock lock(m_lock);
    return m_total;
}

void ZRStoryDownLoad::FinishPending() {
    DetachPendingRequest(m_lock, m_pending);
}

void ZRStoryDownLoad::EndWorker() {
    if (!m_worker) return;
    m_stop.Set();
    m_worker->Wait(kZRInfinite);
    ZRThread::Destroy(m_worker);
    m_worker = nullptr;
}

void ZRStoryDownLoad::Start(const std::wstring& bookId, const std::wstring& siteId) {
    // The reply of an earlier list request reads the book's ids and the rule.
    FinishPending();
    {
        ZRAutoLock lock(m_lock);
        m_siteId = siteId;
        m_storyId = bookId;
    }
    std::vector<MCChapterRecord> chapters;
    Db().GetChapters(siteId, bookId, chapters);
    if (!chapters.empty()) {
        {
            ZRAutoLock lock(m_lock);
            m_chapters = std::move(chapters);
        }
        StartThread(siteId, bookId, kReaderNormal, 0);
        return;
    }
    m_story.LoadSite(siteId);
    m_story.SetArticleID(bookId);
    auto* request = new MCWinHttp(this);
    request->HostTag = HostTagForSite(siteId);
    const MCSiteRule* rule = MCSiteManager::Instance().FindSite(siteId);
    const std::wstring templ = rule ? rule->ArticleVolumnURL : std::wstring();
    std::wstring url;
    if (FindNoCase(templ, L"{folderid}") == kNotFound) {
        url = templ;
        ReplaceAllNoCase(url, L"{articleid}", bookId);
        request->RequestType = kListChapters;
    } else {
        url = MCSiteManager::Instance().GetBookUrl(siteId, bookId);
        request->RequestType = kListInformation;
    }
    {
        ZRAutoLock lock(m_lock);
        m_pending = request;
    }
    RequestManager().Start(request, url);
}

std::wstring ZRStoryDownLoad::OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle*) {
    std::wstring next;
    if (failed) {
        // A run on whatever the database holds (with nothing it ends at once).
        StartThread(m_siteId, m_storyId, kReaderNormal, 0);
    } else {
        try {
            if (request->RequestType == kListChapters)
                next = OnChapterListReply(request);
            else if (request->RequestType == kListInformation)
                next = OnInformationReply(request);
        } catch (...) {
            // A broken rule: the list cannot be read.
            next.clear();
            IStoryDownLoad* listener;
            {
                ZRAutoLock lock(m_lock);
                listener = m_listener;
            }
            if (listener) listener->OnSaveProgress(100, 100);
        }
    }
    if (next.empty()) ReleasePendingRequest(m_lock, m_pending, request);
    return next;
}

std::wstring ZRStoryDownLoad::OnChapterListReply(MCWinHttp* request) {
    const std::wstring page =
        DecodeByCharset(MCSiteManager::Instance().GetCodePage(m_siteId), request->GetBodyText());
    std::vector<MCChapterItem> list;
    std::wstring last;
    m_story.ParseChapterList(page, last, list);
    IStoryDownLoad* listener;
    {
        ZRAutoLock lock(m_lock);
        listener = m_listener;
    }
    {
        MCAddChapterTransaction transaction(Db());
        for (size_t i = 0; i < list.size() && !request->IsStopped(); ++i) {
            MCChapterItem& item = list[i];
            Db().SaveChapter(m_siteId, m_storyId, item.ChapterID, item.SubVolumnsName,
                             item.ChapterName, item.ChapterContent, static_cast<int>(i),
                             &item.HaveRead);
            if (listener)
                listener->OnSaveProgress(static_cast<int32_t>(i),
                                         static_cast<int32_t>(list.size()));
        }
    }
    if (listener) listener->OnSaveProgress(100, 100);
    return {};
}

std::wstring ZRStoryDownLoad::OnInformationReply(MCWinHttp* request) {
    const std::wstring page =
        DecodeByCharset(MCSiteManager::Instance().GetCodePage(m_siteId), request->GetBodyText());
    StoreBookInformation(m_story, m_siteId, m_storyId, page);
    request->RequestType = kListChapters;
    return m_story.GetVolumnUrl();
}

void ZRStoryDownLoad::StartThread(const std::wstring& siteId, const std::wstring& bookId,
                                  int32_t mode, int32_t firstChapter) {
    {
        ZRAutoLock lock(m_lock);
        // A failed list reply during the destructor starts no new worker.
        if (m_closing) return;
        m_mode = mode;
        m_siteId = siteId;
        m_storyId = bookId;
        m_firstChapter = firstChapter;
        m_done = m_total = m_next = 0;
        ++m_run;
    }
    EndWorker();
    // A signal meant for the old worker never ends the new one.
    m_stop.Reset();
    m_worker = new ZRThread(&ZRStoryDownLoad::WorkerProc, this);
    if (!m_worker->Start()) {
        ZRThread::Destroy(m_worker);
        m_worker = nullptr;
    }
}

void ZRStoryDownLoad::WorkerProc(void* data) {
    static_cast<ZRStoryDownLoad*>(data)->Work();
}

void ZRStoryDownLoad::Work() {
    if (m_stop.Wait(0) == kZRWaitObject0) return;
    std::wstring siteId, bookId;
    int32_t first, mode, run;
    {
        ZRAutoLock lock(m_lock);
        siteId = m_siteId;
        bookId = m_storyId;
        first = m_firstChapter;
        mode = m_mode;
        run = m_run;
    }
    if (!SelectChapters(first)) {
        ZRAutoLock lock(m_lock);
        if (m_listener && m_stop.Wait(0) != kZRWaitObject0)
            m_listener->OnDownloadFinished(this, L"");
        return;
    }
    for (int i = 0; i < kReaderCount; ++i) {
        auto& reader = m_readers[i];
        MCChapterRecord chapter;
        {
            ZRAutoLock lock(m_lock);
            // Once a newer run has begun (its StartThread waits for this
            // worker, and has already emptied the counters) this worker hands
            // out nothing more: it would start the old list over again.
            if (m_run != run || !TakeNext(chapter)) break;
        }
        // Without the lock: detaching waits for the reader's reply in
        // progress, which may be waiting for the lock in GetNextChapterUrl.
        // The reader joins this run only once a chain of an older run is
        // over, so that such a reply is neither counted here nor handed a
        // chapter of this run that its detached request would never fetch.
        reader->FinishPending();
        {
            ZRAutoLock lock(m_lock);
            m_readerRun[i] = run;
        }
        reader->DownloadChapter(siteId, bookId, chapter.ChapterID, mode);
        ZRAutoLock lock(m_lock);
        if (m_listener)
            m_listener->OnDownloadProgress(this, siteId, bookId, m_done, m_total,
                                           chapter.ChapterName);
    }
}

bool ZRStoryDownLoad::SelectChapters(int32_t firstChapter) {
    std::wstring siteId, bookId;
    {
        ZRAutoLock lock(m_lock);
        siteId = m_siteId;
        bookId = m_storyId;
    }
    std::vector<MCChapterRecord> chapters;
    Db().GetChapters(siteId, bookId, chapters);
    // The book's folder once for the whole pass, not from the settings again
    // for each of its chapters (the readers still ask for it per chapter).
    const std::wstring folder = BookFolderOf(MakeBookKey(siteId, bookId));
    std::vector<MCChapterRecord> left;
    for (size_t i = 0; i < chapters.size(); ++i) {
        if (m_stop.Wait(0) == kZRWaitObject0) {
            m_stop.Set();  // the worker ends; keep the signal for its checks
            return false;
        }
        if (static_cast<int32_t>(i) < firstChapter) continue;
        if (!folder.empty() &&
            IsCachedPageComplete(folder + ChapterFileName(chapters[i].ChapterID)))
            continue;
        left.push_back(chapters[i]);
    }
    ZRAutoLock lock(m_lock);
    m_chapters = std::move(left);
    m_total = static_cast<int32_t>(m_chapters.size());
    m_next = 0;
    return m_total > 0;
}

bool ZRStoryDownLoad::TakeNext(MCChapterRecord& chapter) {
    ZRAutoLock lock(m_lock);
    if (m_next >= static_cast<int32_t>(m_chapters.size())) return false;
    chapter = m_chapters[m_next++];
    return true;
}

int ZRStoryDownLoad::IndexOf(const ZRStoryReader* reader) const {
    for (int i = 0; i < kReaderCount; ++i) {
        if (m_readers[i].get() == reader) return i;
    }
    return -1;
}

std::wstring ZRStoryDownLoad::GetNextChapterUrl(ZRStoryReader* reader, const std::wstring&) {
    MCChapterRecord chapter;
    std::wstring siteId, storyId;
    int32_t mode = 0;
    {
        ZRAutoLock lock(m_lock);
        if (m_closing) return {};
        const int index = IndexOf(reader);
        if (index < 0 || m_readerRun[index] != m_run)
            return {};  // a chapter of an older run: the new run does not count it
        ++m_done;
        if (m_listener)
            m_listener->OnDownloadProgress(this, m_siteId, m_storyId, m_done, m_total, L"");
        if (m_done >= m_total) {
            if (m_listener) m_listener->OnDownloadFinished(this, L"");
            return {};
        }
        if (!TakeNext(chapter)) return {};
        if (m_listener)
            m_listener->OnDownloadProgress(this, m_siteId, m_storyId, m_done, m_total,
                                           chapter.ChapterName);
        siteId = m_siteId;
        storyId = m_storyId;
        mode = m_mode;
    }
    // The chapter is this reader's now. Preparing it reads the database and
    // touches only the reader, so the other readers need not wait for it.
    return reader->PrepareChapter(siteId, storyId, chapter.ChapterID, mode);
}

}  // namespace Korvane
