// Downloads every chapter of one book that is not yet in the chapter cache
// with ten book readers in parallel; fetches and stores the chapter list
// first when the database has none.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/ZREvent.h"
#include "base/ZRLock.h"
#include "base/ZRThread.h"
#include "base/http/IWinHttp.h"
#include "database/MCBookRecords.h"
#include "sites/ZRStory.h"
#include "sites/ZRStoryReader.h"

namespace Korvane {

class ZRStoryDownLoad;

// Listener (the export window). Called on the worker and request threads,
// partly under the downloader's lock: it may only store values and post.
class IStoryDownLoad {
public:
    virtual void OnDownloadProgress(ZRStoryDownLoad* downloader, const std::wstring& siteId,
                                    const std::wstring& bookId, int32_t done, int32_t total,
                                    const std::wstring& text) = 0;
    virtual void OnDownloadFinished(ZRStoryDownLoad* downloader, const std::wstring& text) = 0;
    virtual void OnSaveProgress(int32_t done, int32_t total) = 0;

protected:
    ~IStoryDownLoad() = default;
};

class ZRStoryDownLoad : public IStoryReader, public IWinHttp {
public:
    static constexpr int kReaderCount = 10;

    ZRStoryDownLoad();
    ~ZRStoryDownLoad() override;
    ZRStoryDownLoad(const ZRStoryDownLoad&) = delete;
    ZRStoryDownLoad& operator=(const ZRStoryDownLoad&) = delete;

    void SetListener(IStoryDownLoad* listener);

    // With chapters in the database: a run in mode 1 from the first chapter.
    // Otherwise fetches and stores the chapter list (reported through
    // OnSaveProgress); the owner starts the run afterwards.
    void Start(const std::wstring& bookId, const std::wstring& siteId);
    // Starts a run (replacing a running worker).
    void StartThread(const std::wstring& siteId, const std::wstring& bookId, int32_t mode,
                     int32_t firstChapter);

    void OnStoryFailed(const std::wstring&, const std::wstring&, bool) override {}
    std::wstring GetNextChapterUrl(ZRStoryReader* reader, const std::wstring& pagePath) override;

    std::wstring OnHttpComplete(MCWinHttp* request, bool failed, ZRHandle* stopEvent) override;
    void OnHttpProgress(MCWinHttp*, int32_t, double) override {}

    int32_t GetDone();
    int32_t GetTotal();
    ZRStoryReader& Reader(int index) { return *m_readers[index]; }

private:
    static void WorkerProc(void* data);
    void Work();
    bool SelectChapters(int32_t firstChapter);
    // Under the lock: the next chapter to hand out, if any.
    bool TakeNext(MCChapterRecord& chapter);
    void EndWorker();
    std::wstring OnChapterListReply(MCWinHttp* request);
    std::wstring OnInformationReply(MCWinHttp* request);
    void FinishPending();
    int IndexOf(const ZRStoryReader* reader) const;

    ZRThread* m_worker = nullptr;
    std::array<std::unique_ptr<ZRStoryReader>, kReaderCount> m_readers;
    std::vector<MCChapterRecord> m_chapters;
    ZRLock m_lock;
    int32_t m_mode = kReaderNormal;
    std::wstring m_siteId;
    std::wstring m_storyId;
    int32_t m_firstChapter = 0;
    int32_t m_done = 0;
    int32_t m_total = 0;
    int32_t m_next = 0;
    // Runs are numbered; a reader belongs to the run that last gave it a
    // chapter, and a reader of an older run is not counted in the new one.
    int32_t m_run = 0;
    std::array<int32_t, kReaderCount> m_readerRun{};
    IStoryDownLoad* m_listener = nullptr;
    bool m_closing = false;  // set by the destructor, under the lock
    ZREvent m_stop{false, false};
    MCWinHttp* m_pending = nullptr;  // guarded by m_lock
    ZRStory m_story;
};

}  // namespace Korvane
